#include "qt_gui/draw_once.hpp"

#include "utils/gl_utils/gl_includes.hpp"

#include <QGLWidget>

namespace {

// glInit() is protected; a pointer to it formed in a derived class may be called on any widget.
struct Gl_init_access : QGLWidget
{
    static void gl_init(QGLWidget* w)
    {
        void (QGLWidget::*init)() = &Gl_init_access::glInit;
        (w->*init)();
    }
};

} // namespace

void draw_once(QGLWidget* w)
{
    if (w->testAttribute(Qt::WA_Mapped))
        w->updateGL();
    else
        Gl_init_access::gl_init(w);
}
