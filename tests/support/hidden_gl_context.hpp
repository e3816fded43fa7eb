#pragma once

// A current OpenGL context on a hidden widget, with GLEW initialised: what the GL
// test programs, the benchmarks and the fuzz targets that build meshes need. No
// GoogleTest here, so that programs with their own main can use it.

#include "utils/gl_utils/gl_includes.hpp"

#include <QApplication>
#include <QGLWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace Hidden_gl_context {

/// A widget that is never shown, for its context (sharing the objects of 'share' when given).
/// glInit() is protected, and a hidden widget never gets its initializeGL through updateGL()
/// on Qt 5: init() runs it.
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

namespace detail {

struct Owners
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<Hidden_gl_widget> widget;
};

/// Never destroyed: only close() releases what it holds. A process that ends through exit()
/// (a death test's child, code that ends the program on an error) runs static destructors in
/// reverse order of registration, and Qt registers its own (the thread storage that a
/// context's destruction reads) after these owners come into being; a widget deleted there
/// reaches freed storage and the process dies by signal 11 instead of with its status. Left
/// alone, the objects go with the process and stay reachable for the leak check.
inline Owners& owners()
{
    static Owners* const o = new Owners;
    return *o;
}

} // namespace detail

/// Sets what the context needs where the environment does not say otherwise: GLEW here speaks
/// GLX only, and fewer llvmpipe threads suit many programs run at once.
inline void default_environment()
{
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
    setenv("LP_NUM_THREADS", "2", 0);
}

/// Creates the application (from argc and argv, which must outlive it) and the hidden widget,
/// makes its context current and initialises GLEW. False, with the reason in 'error', when there
/// is no context (no display) or GLEW fails.
inline bool open(int& argc, char** argv, std::string& error)
{
    detail::Owners& o = detail::owners();
    o.app.reset(new QApplication(argc, argv));
    o.widget.reset(new Hidden_gl_widget());
    o.widget->init();
    o.widget->makeCurrent();
    if (!o.widget->isValid()) {
        error = "no OpenGL context (is a display available?)";
        return false;
    }
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    if (err != GLEW_OK) {
        error = reinterpret_cast<const char*>(glewGetErrorString(err));
        return false;
    }
    // glewInit may leave a harmless GL_INVALID_ENUM behind; guarded calls must not see it.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

/// Deletes the widget (and its context), then the application.
inline void close()
{
    detail::owners().widget.reset();
    detail::owners().app.reset();
}

/// The hidden widget that owns the context, or null before open().
inline QGLWidget* widget()
{
    return detail::owners().widget.get();
}

/// Address-sanitizer settings for a program with a GL context.
///
/// intercept_tls_get_addr=0: this runtime guesses the size of a dynamic TLS block
/// (the thread-locals of a dlopen'ed library, such as the LLVM inside the GL
/// driver) from the two words before it whenever the block starts 16 bytes into a
/// page, where C libraries before 2.25 kept a header. Debian 12's C library takes
/// the block from malloc, so those words are the allocator's chunk header: a leak
/// check then scans a made-up range and its tracer dies on signal 11, whenever the
/// heap layout happens to put the block there. The blocks are still scanned
/// without the interception: what the dynamic linker allocates is a root.
inline const char* asan_options()
{
    return "detect_leaks=1:intercept_tls_get_addr=0";
}

/// Leak-checker suppressions for a program with a GL context: leaks inside the GL driver, the
/// window system and Qt are not the program's.
inline const char* leak_suppressions()
{
    return "leak:libGLX_mesa\n"
           "leak:libGLX.so\n"
           "leak:libGL.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libQt5\n"
           "leak:libfontconfig\n"
           "leak:libxcb\n"
           "leak:libX11\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libgobject\n";
}

} // namespace Hidden_gl_context
