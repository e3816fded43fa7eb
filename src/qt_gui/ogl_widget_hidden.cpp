/*
 * Creates a context in the viewports' own format and starts GLEW before building the global
 * resources.
 */
#include "qt_gui/ogl_widget_hidden.hpp"

#include "qt_gui/ogl_widget.hpp"
#include "rendering/opengl_stuff.hpp"

OGL_widget_hidden::OGL_widget_hidden(QWidget* parent)
    : QGLWidget(OGL_widget::viewport_format(), parent)
{
}

void OGL_widget_hidden::initializeGL()
{
    OGL_widget::init_glew();
    init_opengl();
}
