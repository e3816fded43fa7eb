/*
 * Checks GLPick, which finds the object under a window position with OpenGL selection mode.
 * Between begin and end the drawn objects leave hit records, each with a name and a nearest depth;
 * end picks the smallest depth and returns its name, or -1 for no hit. It also sets _depth and
 * _point, the hit as a window depth and as a position. With the identity matrices used in the
 * depth checks, window depth is (z + 1) / 2.
 */
#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/glpick.hpp"

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

namespace {

const GLfloat g_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A quad over the whole viewport at normalised depth z.
void named_quad(GLuint name, float z)
{
    // The name must be loaded outside glBegin and glEnd, and in selection mode the name stack must
    // already hold an entry to replace, so call this between begin and end of a pick.
    glLoadName(name);
    glBegin(GL_QUADS);
    glVertex3f(-1.f, -1.f, z);
    glVertex3f(1.f, -1.f, z);
    glVertex3f(1.f, 1.f, z);
    glVertex3f(-1.f, 1.f, z);
    glEnd();
}

class GLPick_test : public testing::Test
{
protected:
    void SetUp() override
    {
        glGetIntegerv(GL_VIEWPORT, _view);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        // A render mode still at GL_SELECT would make later tests draw nothing.
        GLint mode = 0;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        EXPECT_EQ(mode, GL_RENDER);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    float cx() const { return _view[2] / 2.f; }
    float cy() const { return _view[3] / 2.f; }
    GLint _view[4] = {0, 0, 0, 0};
};

TEST_F(GLPick_test, starts_idle_with_zeroed_records)
{
    GLPick pick;
    EXPECT_EQ(pick._pick_size, 3.f);
    EXPECT_FALSE(pick._is_pick_init);
    ASSERT_EQ(pick._hit_buffer.size(), 4u);
    EXPECT_EQ(pick._hit_buffer[3]._name, 0u);
}

TEST_F(GLPick_test, no_geometry_gives_minus_one_and_zero_depth)
{
    GLPick pick;
    pick.begin(g_identity, cx(), cy());
    EXPECT_TRUE(pick._is_pick_init);
    // Geometry away from the pick square is not hit.
    glLoadName(5);
    glBegin(GL_TRIANGLES);
    // The triangle takes up a corner a twentieth of the viewport wide, far from the centre where
    // the pick is.
    glVertex3f(-1.f, -1.f, 0.f);
    glVertex3f(-0.9f, -1.f, 0.f);
    glVertex3f(-1.f, -0.9f, 0.f);
    glEnd();
    EXPECT_EQ(pick.end(), -1);
    EXPECT_FALSE(pick._is_pick_init);
    EXPECT_EQ(pick._depth, 0.f);
}

TEST_F(GLPick_test, nearest_name_and_its_depth)
{
    GLPick pick;
    pick.begin(g_identity, cx(), cy());
    // The nearest quad is drawn second, so taking the first or the last record would fail. The
    // window depths are 0.8, 0.25 and 0.5.
    named_quad(10, 0.6f);
    named_quad(11, -0.5f); // window depth 0.25, the nearest
    named_quad(12, 0.f);
    EXPECT_EQ(pick.end(), 11);
    EXPECT_NEAR(pick._depth, 0.25f, 1e-4f);
    // With identity matrices the point goes back to z = 2 * 0.25 - 1 = -0.5.
    EXPECT_NEAR(pick._point.z, -0.5f, 1e-3f);
}

TEST_F(GLPick_test, a_moved_picker_picks_with_its_records)
{
    static_assert(is_move_only_v<GLPick>, "OpenGL writes into the records of one picker");
    // Two quads fill the two records exactly, which is not an overflow.
    GLPick from(3.f, 2);
    GLPick pick(std::move(from));
    EXPECT_EQ(pick._hit_buffer.size(), 2u);
    pick.begin(g_identity, cx(), cy());
    named_quad(10, 0.6f);
    named_quad(11, -0.5f);
    EXPECT_EQ(pick.end(), 11);
}

TEST_F(GLPick_test, equal_depths_keep_the_first_record)
{
    GLPick pick;
    pick.begin(g_identity, cx(), cy());
    named_quad(3, 0.2f);
    named_quad(4, 0.2f);
    // A later record must be strictly nearer to replace the one kept.
    EXPECT_EQ(pick.end(), 3);
}

TEST_F(GLPick_test, depths_compare_as_unsigned)
{
    GLPick pick;
    pick.begin(g_identity, cx(), cy());
    named_quad(1, 0.8f);  // window depth 0.9: above 2^31 in fixed point
    named_quad(2, 0.5f);  // 0.75, also above 2^31, nearer
    named_quad(3, 0.95f); // farther
    EXPECT_EQ(pick.end(), 2);
    // 0.9 of the 32 bit range is about 3.87e9, above 2^31 = 2147483648. Taken as signed, the 0.75
    // of the winner would turn into a negative depth.
    EXPECT_GT(pick._hit_buffer[0]._depth_min, 0x80000000u);
    EXPECT_NEAR(pick._depth, 0.75f, 1e-4f);
}

TEST_F(GLPick_test, overflowing_records_give_no_hit)
{
    GLPick pick(3.f, 2);
    pick.begin(g_identity, cx(), cy());
    // Three hits do not fit in two records. OpenGL then reports -1 in place of a count, and the
    // pick gives no hit although the first two fit.
    named_quad(1, 0.1f);
    named_quad(2, 0.2f);
    named_quad(3, 0.3f);
    EXPECT_EQ(pick.end(), -1);
    EXPECT_EQ(pick._depth, 0.f);
}

TEST_F(GLPick_test, matrices_are_back_after_end)
{
    const GLfloat proj[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(proj);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.1f, 0.f, 0.f);

    GLPick pick;
    pick.begin(proj, cx(), cy());
    // If this move outlived end, m[12] of the modelview would read 5.1 below instead of 0.1.
    glTranslatef(5.f, 0.f, 0.f); // the caller's drawing may move the modelview
    named_quad(1, 0.f);
    pick.end();

    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0], 2.f);
    EXPECT_EQ(m[12], 0.f);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.1f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The fixture resets the matrices in SetUp but not in TearDown, so this test clears what it
    // loaded itself.
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(GLPick_test, point_is_exact_away_from_the_centre)
{
    // Near the viewport edge the pick-square projection would shift the point
    // by about half the pick size.
    const float x = _view[2] - 4.f, y = 6.f;
    GLPick pick;
    pick.begin(g_identity, x, y);
    named_quad(0, 0.f);
    EXPECT_EQ(pick.end(), 0);
    // y counts from the bottom here, as in OpenGL windows: row 6 of a viewport 100 high gives 2 *
    // 6 / 100 - 1 = -0.88.
    EXPECT_NEAR(pick._point.x, 2.f * x / _view[2] - 1.f, 1e-4f);
    EXPECT_NEAR(pick._point.y, 2.f * y / _view[3] - 1.f, 1e-4f);
    EXPECT_NEAR(pick._point.z, 0.f, 1e-3f);
}

void begin_twice()
{
    GLPick pick;
    pick.begin(g_identity, 1.f, 1.f);
    pick.begin(g_identity, 1.f, 1.f);
}

void end_without_begin()
{
    GLPick pick;
    pick.end();
}

TEST(GLPick_death, misuse_stops)
{
    // The flag _is_pick_init turns each misuse into an abort: begin needs it false and end needs
    // it true.
    EXPECT_DEATH(begin_twice(), "Assertion `!_is_pick_init' failed");
    EXPECT_DEATH(end_without_begin(), "Assertion `_is_pick_init' failed");
}

} // namespace
