/*
 * Checks, in both projection modes, that the matrices the camera puts on the OpenGL stacks match
 * the transforms it returns to C++ code. Each stack is pushed and reset to identity first, so the
 * matrix read back is the camera's alone, and popped afterwards.
 */
#include "rendering/camera.hpp"

#include "support/gl_test_env.hpp"

#include <gtest/gtest.h>

namespace {

void expect_gl_matrix(GLenum which, const Transfo& expected)
{
    float m[16];
    glGetFloatv(which, m);
    const Transfo col = expected.transpose(); // OpenGL reads column-major
    // The tolerance grows with the entry: 1e-4 for an expected 0, 1e-3 for an expected 9.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], col.m[i], 1e-4f * (1.f + std::abs(col.m[i]))) << "element " << i;
}

} // namespace

TEST(Camera_gl, loaded_matrices_equal_transposed_transfos)
{
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "ortho" : "perspective");
        Camera c;
        c.set_viewport(0, 0, 320, 200);
        c.set_pos(Vec3_cu(2, -1, 5));
        c.lookat(Vec3_cu(0, 0.5f, -1));
        c.set_near(0.5f);
        c.set_far(200.f);
        c.set_ortho(ortho);

        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        c.gl_mult_projection();
        expect_gl_matrix(GL_PROJECTION_MATRIX, c.get_proj_transfo());
        glPopMatrix();

        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        c.lookat();
        expect_gl_matrix(GL_MODELVIEW_MATRIX, c.get_eye_transfo());
        glPopMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
