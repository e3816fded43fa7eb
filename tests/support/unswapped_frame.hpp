#pragma once

// The picture a GL widget draws now, read back before the buffers are swapped: after a swap the
// back buffer holds nothing defined.

#include "utils/gl_utils/gl_includes.hpp"

#include <QGLWidget>
#include <QImage>

inline QImage unswapped_frame(QGLWidget* w)
{
    // setAutoBufferSwap is protected: reached through a derived class's member pointer.
    struct Access : QGLWidget
    {
        static void set_auto_swap(QGLWidget* w, bool on)
        {
            void (QGLWidget::*set)(bool) = &Access::setAutoBufferSwap;
            (w->*set)(on);
        }
    };
    Access::set_auto_swap(w, false);
    w->updateGL();
    const QImage img = w->grabFrameBuffer();
    Access::set_auto_swap(w, true);
    return img;
}
