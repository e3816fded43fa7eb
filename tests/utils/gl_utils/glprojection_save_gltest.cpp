/*
 * Checks that GLProjectionSave loads a projection for the length of a block, then gives back the
 * old projection, stack depth and matrix mode. The one test repeats this from three starting
 * modes, since the mode found must return whichever it was.
 */
#include "utils/gl_utils/glprojection_save.hpp"

#include "support/gl_test_env.hpp"

#include <array>

#include <gtest/gtest.h>

namespace {

GLint get_int(GLenum e)
{
    // Starts at -1, which a failed query would leave in place.
    GLint v = -1;
    glGetIntegerv(e, &v);
    return v;
}

std::array<GLfloat, 16> projection()
{
    std::array<GLfloat, 16> m{};
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
}

const std::array<GLfloat, 16> k_before = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
const std::array<GLfloat, 16> k_loaded = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -2, 0};

TEST(GLProjectionSave, loads_the_projection_for_a_block_then_puts_everything_back)
{
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
        SCOPED_TRACE(mode);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(k_before.data());
        glMatrixMode(mode);
        const GLint depth = get_int(GL_PROJECTION_STACK_DEPTH);
        {
            // The saver needs a name: an unnamed temporary would restore at the end of this
            // statement.
            const GLProjectionSave saved(k_loaded.data());
            EXPECT_EQ(projection(), k_loaded);
            EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
            EXPECT_EQ(get_int(GL_PROJECTION_STACK_DEPTH), depth + 1);
            // What the block does to the matrix mode is undone too.
            glMatrixMode(GL_TEXTURE);
        }
        EXPECT_EQ(projection(), k_before);
        EXPECT_EQ(get_int(GL_MATRIX_MODE), GLint(mode));
        EXPECT_EQ(get_int(GL_PROJECTION_STACK_DEPTH), depth);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
