/*
 * Hands out Qt's context pointer as an opaque value for comparison.
 */
#include "utils/gl_utils/gl_context.hpp"

#include <QOpenGLContext>

const void* current_gl_context()
{
    return QOpenGLContext::currentContext();
}
