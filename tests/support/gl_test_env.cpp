#include "gl_test_env.hpp"

#include <QApplication>
#include <QGLWidget>

#include <cstdio>

namespace {

// glInit() is protected; a hidden widget never gets its initializeGL through updateGL() on Qt 5.
class Hidden_gl_widget : public QGLWidget
{
public:
    explicit Hidden_gl_widget(const QGLWidget* share = nullptr)
        : QGLWidget(QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::Rgba), nullptr, share)
    {
        resize(64, 64);
    }
    void init() { glInit(); }

protected:
    void initializeGL() override {}
};

QApplication* g_test_app = nullptr;
Hidden_gl_widget* g_test_widget = nullptr;

} // namespace

void Gl_test_env::SetUp()
{
    g_test_app = new QApplication(_argc, _argv);
    g_test_widget = new Hidden_gl_widget();
    g_test_widget->init();
    g_test_widget->makeCurrent();
    ASSERT_TRUE(g_test_widget->isValid()) << "no OpenGL context (is a display available?)";
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    ASSERT_EQ(err, static_cast<GLenum>(GLEW_OK)) << glewGetErrorString(err);
    // glewInit may leave a harmless GL_INVALID_ENUM behind; guarded calls must not see it.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void Gl_test_env::TearDown()
{
    delete g_test_widget;
    g_test_widget = nullptr;
    delete g_test_app;
    g_test_app = nullptr;
}

QGLWidget* Gl_test_env::widget()
{
    return g_test_widget;
}

void Gl_test_env::make_current()
{
    if (g_test_widget) g_test_widget->makeCurrent();
}

std::unique_ptr<QGLWidget> Gl_test_env::new_shared_widget()
{
    auto w = std::make_unique<Hidden_gl_widget>(g_test_widget);
    w->init();
    w->makeCurrent();
    EXPECT_TRUE(w->isValid() && w->isSharing()) << "no second context sharing the test context";
    return w;
}

// Keep shared objects mapped until exit, so that leak reports from inside the GL
// driver name their library and the suppressions can match them.
extern "C" int dlclose(void*)
{
    return 0;
}
