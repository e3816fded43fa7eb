/*
 * Ties the life of the one context in Hidden_gl_context to the GoogleTest run: SetUp opens it,
 * TearDown closes it.
 */
#include "gl_test_env.hpp"

#include "hidden_gl_context.hpp"

#include <memory>
#include <string>

void Gl_test_env::SetUp()
{
    std::string error;
    ASSERT_TRUE(Hidden_gl_context::open(_argc, _argv, error)) << error;
}

void Gl_test_env::TearDown()
{
    Hidden_gl_context::close();
}

QGLWidget* Gl_test_env::widget()
{
    return Hidden_gl_context::widget();
}

void Gl_test_env::make_current()
{
    // Without an open context there is no widget, and the call does nothing.
    if (Hidden_gl_context::widget()) Hidden_gl_context::widget()->makeCurrent();
}

std::unique_ptr<QGLWidget> Gl_test_env::new_shared_widget()
{
    auto w = std::make_unique<Hidden_gl_context::Hidden_gl_widget>(Hidden_gl_context::widget());
    w->init();
    w->makeCurrent();
    // Not an ASSERT, which cannot return a value: the widget is returned even on failure.
    EXPECT_TRUE(w->isValid() && w->isSharing()) << "no second context sharing the test context";
    return w;
}
