/*
 * Checks that a GlPick_FBO reports which named object and which primitive lie under a pixel. A
 * pick runs begin with a pixel and a matrix, set_name before each drawn object, then end, which
 * returns both ids, or -1 for both when nothing was hit. The tests draw fixed quads with identity
 * matrices, so the expected pixel can be worked out by hand. They also cover sizes, moves and the
 * shader program that the pickers share through a count in Shader_picking. Misuse is tested with
 * calls that must stop on an assertion.
 */
#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/glfbo.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"
#include "utils/gl_utils/shader_picking.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Quads in normalised device coordinates, drawn with identity matrices.
void quad(float x0, float y0, float x1, float y1, float z)
{
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
}

void draw_quad(float x0, float y0, float x1, float y1, float z)
{
    glBegin(GL_QUADS);
    quad(x0, y0, x1, y1, z);
    glEnd();
}

// TearDown checks that the pick left no frame buffer or program bound and no OpenGL error pending,
// so a leak fails the test that caused it.
class GlPick_FBO_test : public testing::Test
{
protected:
    void SetUp() override
    {
        glGetIntegerv(GL_VIEWPORT, _viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Multiples of 5 are 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix, which gives the
        // identity.
        for (int i = 0; i < 16; ++i)
            _mvp[i] = (i % 5 == 0) ? 1.f : 0.f;
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        glViewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]);
        EXPECT_EQ(GlFbo::currently_bound(), 0u);
        EXPECT_EQ(Shader_prog::currently_used(), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Runs a whole pick with name 0, so a hit gives 0 and a miss -1. In a buffer 16 high, rows 0
    // to 7 hit and rows 8 to 15 miss.
    GlPick_FBO::Ids pick_quad_at(GlPick_FBO& pick, int x, int y)
    {
        pick.begin(x, y, _mvp);
        pick.set_name(0);
        draw_quad(-1.f, 0.f, 1.f, 1.f, 0.f); // the top half of the buffer
        return pick.end();
    }

    GLint _viewport[4] = {0, 0, 0, 0};
    GLfloat _mvp[16];
};

TEST_F(GlPick_FBO_test, background_gives_no_hit)
{
    GlPick_FBO pick(16, 16);
    EXPECT_FALSE(pick._is_pick_init);
    pick.begin(8, 8, _mvp);
    EXPECT_TRUE(pick._is_pick_init);
    // A name alone is not a hit: nothing is drawn after it, so end must give -1 and not 3.
    pick.set_name(3);
    const GlPick_FBO::Ids ids = pick.end();
    EXPECT_FALSE(pick._is_pick_init);
    EXPECT_EQ(ids._name_id, -1);
    EXPECT_EQ(ids._prim_id, -1);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.f);
    EXPECT_EQ(clear[3], 0.f);
}

TEST_F(GlPick_FBO_test, y_counts_from_the_top_row)
{
    GlPick_FBO pick(16, 16);
    const GlPick_FBO::Ids top = pick_quad_at(pick, 5, 0);
    EXPECT_EQ(top._name_id, 0);
    EXPECT_EQ(top._prim_id, 0);
    const GlPick_FBO::Ids bottom = pick_quad_at(pick, 5, 15);
    EXPECT_EQ(bottom._name_id, -1);
    EXPECT_EQ(bottom._prim_id, -1);
}

TEST_F(GlPick_FBO_test, second_quad_of_one_draw_is_primitive_one)
{
    GlPick_FBO pick(16, 16);
    // Pixel 12 of 16 has its centre at 2 * 12.5 / 16 - 1 = 0.5625, inside the right quad.
    pick.begin(12, 8, _mvp);
    pick.set_name(7);
    glBegin(GL_QUADS);
    quad(-1.f, -1.f, 0.f, 1.f, 0.f);
    quad(0.f, -1.f, 1.f, 1.f, 0.f);
    glEnd();
    const GlPick_FBO::Ids ids = pick.end();
    EXPECT_EQ(ids._name_id, 7);
    EXPECT_EQ(ids._prim_id, 1);
}

TEST_F(GlPick_FBO_test, nearest_object_wins_with_depth_test)
{
    GlPick_FBO pick(16, 16);
    // This pixel is next to the centre, so all three quads cover it and depth alone decides:
    // window depths 0.75, 0.25 and 0.95.
    pick.begin(8, 8, _mvp);
    pick.set_name(0);
    draw_quad(-1.f, -1.f, 1.f, 1.f, 0.5f);
    pick.set_name(1);
    draw_quad(-0.5f, -0.5f, 0.5f, 0.5f, -0.5f); // nearer, covers the centre
    pick.set_name(2);
    draw_quad(-1.f, -1.f, 1.f, 1.f, 0.9f); // farther, drawn last
    const GlPick_FBO::Ids ids = pick.end();
    EXPECT_EQ(ids._name_id, 1);
    EXPECT_EQ(ids._prim_id, 0);
}

TEST_F(GlPick_FBO_test, pick_outside_the_buffer_gives_no_hit)
{
    GlPick_FBO pick(16, 16);
    // Valid pixels run from 0 to 15 on both axes, so -1 and 16 are the first values past each
    // edge. The quad fills the buffer, so a coordinate clamped to the edge would give a hit.
    const int outside[][2] = {{-1, 4}, {16, 4}, {4, -1}, {4, 16}, {100, 100}};
    for (const auto& p : outside) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        pick.begin(p[0], p[1], _mvp);
        pick.set_name(0);
        draw_quad(-1.f, -1.f, 1.f, 1.f, 0.f); // the whole buffer
        const GlPick_FBO::Ids ids = pick.end();
        EXPECT_EQ(ids._name_id, -1);
        EXPECT_EQ(ids._prim_id, -1);
    }
}

TEST_F(GlPick_FBO_test, resize_keeps_the_buffer_complete)
{
    GlPick_FBO pick(8, 8);
    pick.resize(32, 20);
    // Column 30 exists only since the resize. With 20 rows, row 2 is in the top half and row 18 in
    // the bottom.
    EXPECT_EQ(pick_quad_at(pick, 30, 2)._name_id, 0);
    EXPECT_EQ(pick_quad_at(pick, 30, 18)._name_id, -1);

    // Empty sizes are taken as one pixel.
    pick.resize(0, 0);
    const GlPick_FBO::Ids ids = pick_quad_at(pick, 0, 0);
    EXPECT_EQ(ids._name_id, 0);
    EXPECT_EQ(pick_quad_at(pick, 1, 0)._name_id, -1);
}

TEST_F(GlPick_FBO_test, empty_size_at_construction)
{
    // Only the width is zero, and it comes through the constructor instead of resize.
    GlPick_FBO pick(0, 5);
    EXPECT_EQ(pick_quad_at(pick, 0, 0)._name_id, 0);
}

TEST_F(GlPick_FBO_test, program_lives_with_the_pickers)
{
    {
        GlPick_FBO a(4, 4);
        EXPECT_TRUE(Shader_picking::is_shaders_init);
        Shader_prog* first = Shader_picking::g_shader;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->get_status(), 1);
        {
            GlPick_FBO b(4, 4);
            EXPECT_EQ(Shader_picking::nb_inst, 2);
            EXPECT_EQ(Shader_picking::g_shader, first);
        }
        // The end of b drops the count to one, which must leave the program alive for a.
        EXPECT_TRUE(Shader_picking::is_shaders_init);
    }
    EXPECT_EQ(Shader_picking::nb_inst, 0);
    EXPECT_FALSE(Shader_picking::is_shaders_init);
    EXPECT_EQ(Shader_picking::g_shader, nullptr);

    // A picker made after the count fell to zero has to build the program again.
    GlPick_FBO c(4, 4);
    EXPECT_TRUE(Shader_picking::is_shaders_init);
    EXPECT_EQ(pick_quad_at(c, 1, 0)._name_id, 0);
}

TEST_F(GlPick_FBO_test, a_moved_picker_picks_and_holds_the_program_once)
{
    static_assert(is_move_only_v<GlPick_FBO>, "one owner per frame buffer and texture");
    auto from = std::make_unique<GlPick_FBO>(8, 6);
    ASSERT_EQ(Shader_picking::nb_inst, 1);
    GlPick_FBO to(std::move(*from));
    EXPECT_EQ(Shader_picking::nb_inst, 1);
    from.reset(); // holds nothing: the program stays
    EXPECT_EQ(Shader_picking::nb_inst, 1);
    ASSERT_NE(Shader_picking::g_shader, nullptr);
    EXPECT_EQ(pick_quad_at(to, 7, 0)._name_id, 0);
    EXPECT_EQ(pick_quad_at(to, 7, 5)._name_id, -1);

    // An assignment deletes what it replaces; the use of the program goes with the picker.
    GlPick_FBO other(2, 2);
    EXPECT_EQ(Shader_picking::nb_inst, 2);
    other = std::move(to);
    EXPECT_EQ(Shader_picking::nb_inst, 1);
    // Column 7 is outside the 2 by 2 buffer that other began with, so a hit shows that the size
    // moved along with the buffer.
    EXPECT_EQ(pick_quad_at(other, 7, 0)._name_id, 0);
    {
        GlPick_FBO gone(std::move(other));
    }
    // The program is deleted with gone although to and other still exist, as moved-from pickers
    // hold no use of it.
    EXPECT_EQ(Shader_picking::nb_inst, 0);
    EXPECT_EQ(Shader_picking::g_shader, nullptr);
}

void set_name_before_begin()
{
    GlPick_FBO pick(4, 4);
    pick.set_name(0);
}

void end_without_begin()
{
    GlPick_FBO pick(4, 4);
    pick.end();
}

TEST(GlPick_FBO_death, calls_outside_a_pick_stop)
{
    // EXPECT_DEATH runs the call in a child process, so the abort does not end the test run. The
    // text is the one assert prints, so these tests need a build with assertions on.
    EXPECT_DEATH(set_name_before_begin(), "Assertion `_is_pick_init' failed");
    EXPECT_DEATH(end_without_begin(), "Assertion `_is_pick_init' failed");
}

} // namespace
