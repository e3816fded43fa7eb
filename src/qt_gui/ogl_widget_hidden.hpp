#pragma once

// GLEW before any Qt OpenGL header.
#include "utils/gl_utils/gl_includes.hpp"

#include <QGLWidget>

/// The invisible widget whose context every viewport shares. Its one-time OpenGL set-up starts
/// GLEW, checks the features the program needs and builds the process-wide GL resources.
class OGL_widget_hidden : public QGLWidget
{
public:
    explicit OGL_widget_hidden(QWidget* parent);

protected:
    void initializeGL() override;
};
