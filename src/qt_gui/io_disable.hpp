#pragma once

#include "qt_gui/io_interface.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

/// The inactive controller a viewport has until its OpenGL set-up has run: every event is
/// ignored and passed on, so that key presses still reach the main window.
class IO_disable : public IO_interface
{
public:
    explicit IO_disable(OGL_widget* gl_widget) : IO_interface(gl_widget) {}

    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->ignore(); }
};
