#pragma once

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glassert.hpp"

/// Loads a projection for the length of a block: records the matrix mode, pushes the
/// projection stack, loads `projection` (column-major, as OpenGL reads it) and makes the
/// model-view stack current. When it goes, the projection is popped and the recorded matrix
/// mode is current again. The pickers draw with it: what the last frame left in the
/// projection need not be the camera of the pick.
class GLProjectionSave
{
public:
    explicit GLProjectionSave(const GLfloat* projection)
    {
        glAssert(glGetIntegerv(GL_MATRIX_MODE, &_matrix_mode));
        glAssert(glMatrixMode(GL_PROJECTION));
        glAssert(glPushMatrix());
        glAssert(glLoadMatrixf(projection));
        glAssert(glMatrixMode(GL_MODELVIEW));
    }

    ~GLProjectionSave()
    {
        glAssert(glMatrixMode(GL_PROJECTION));
        glAssert(glPopMatrix());
        glAssert(glMatrixMode(GLenum(_matrix_mode)));
    }

    GLProjectionSave(const GLProjectionSave&) = delete;
    GLProjectionSave& operator=(const GLProjectionSave&) = delete;

private:
    GLint _matrix_mode = GL_MODELVIEW;
};
