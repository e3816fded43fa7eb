#include "rendering/viewport_guides.hpp"

#include "global.hpp"
#include "meshes/mesh_gl_fixture.hpp"
#include "rendering/camera.hpp"
#include "support/gl_offscreen.hpp"
#include "support/gl_test_env.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

using Mesh_gl_fixture::get_int;

namespace {

const int k_size = 64;
// Seen from +z through this projection, grid line k (of 17, every 1.875 units from
// -15) falls on the centre of pixel column (and row) 4k, and the axes on column and row 32.
const double k_left = -15.0 - 0.5 * 1.875 / 4.0;

const std::array<int, 4> k_black = {0, 0, 0, 255};
const std::array<int, 4> k_grey = {77, 77, 77, 255};
const std::array<int, 4> k_red = {102, 38, 38, 255};
const std::array<int, 4> k_green = {26, 128, 26, 255};

bool lit_near(const Gl_offscreen& target, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (target.pixel(x + dx, y + dy)[0] > 0) return true;
    return false;
}

/// Modelview and projection matrices, line width, enables and matrix mode.
struct Gl_state
{
    Gl_state()
    {
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_LINE_WIDTH, &line_width);
        texture = glIsEnabled(GL_TEXTURE_2D);
        lighting = glIsEnabled(GL_LIGHTING);
        mode = get_int(GL_MATRIX_MODE);
    }
    void expect_same(const Gl_state& o, bool same_mode = true) const
    {
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(modelview[i], o.modelview[i]) << i;
            EXPECT_EQ(projection[i], o.projection[i]) << i;
        }
        EXPECT_EQ(line_width, o.line_width);
        EXPECT_EQ(texture, o.texture);
        EXPECT_EQ(lighting, o.lighting);
        if (same_mode) EXPECT_EQ(mode, o.mode);
    }
    float modelview[16], projection[16], line_width;
    GLboolean texture, lighting;
    GLint mode;
};

class Viewport_guides : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_grid_vbo = g_primitive_printer.init_grid(1.f, 1.f, 16, 16);
        g_circle_vbo = g_primitive_printer.init_circle(1.f, 50, float(2.0 * M_PI));
    }
    void SetUp() override
    {
        // Viewport contexts draw aliased lines.
        glDisable(GL_LINE_SMOOTH);
        _target = std::make_unique<Gl_offscreen>(k_size);
        _target->clear(0.f, 0.f, 0.f, 1.f);
    }
    void TearDown() override
    {
        _target.reset();
        glLineWidth(1.f);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    /// Looks down -z at the grid plane (or up +z when from_below).
    static void look_at_the_grid(bool from_below)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(k_left, k_left + 30.0, k_left, k_left + 30.0, -100.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (from_below) glRotatef(180.f, 0.f, 1.f, 0.f);
    }

    std::unique_ptr<Gl_offscreen> _target;
};

TEST_F(Viewport_guides, grid_and_axes_show_their_colours_and_the_state_comes_back)
{
    look_at_the_grid(false);
    glLineWidth(2.5f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    Camera cam;
    cam.set_pos(Vec3_cu(0.f, 0.f, 10.f));
    cam.set_dir_and_up(Vec3_cu(0.f, 0.f, -1.f), Vec3_cu(0.f, 1.f, 0.f));
    const Gl_state before;
    draw_grid_lines(&cam);
    Gl_state().expect_same(before);
    _target->shoot("viewport_guides_grid");

    expect_pixel(_target->pixel(4, 10), k_grey, 1);  // a line parallel to y
    expect_pixel(_target->pixel(10, 60), k_grey, 1); // a line parallel to x
    expect_pixel(_target->pixel(0, 10), k_grey, 1);  // the outer lines
    expect_pixel(_target->pixel(10, 0), k_grey, 1);
    expect_pixel(_target->pixel(10, 10), k_black, 0);
    expect_pixel(_target->pixel(10, 32), k_red, 1);
    expect_pixel(_target->pixel(32, 10), k_green, 1);
    expect_pixel(_target->pixel(32, 32), k_green, 1); // drawn last
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.1f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.1f);
}

// With depth testing, the axes win over the grid lines under them only when
// lifted towards the camera.
TEST_F(Viewport_guides, axes_are_lifted_to_the_camera_side)
{
    struct Case
    {
        float cam_z;
        bool from_below;
        std::array<int, 4> on_x_axis;
    };
    const Case cases[] = {
        {10.f, false, k_red}, {-10.f, true, k_red}, {0.f, false, k_grey}, // z = 0 counts as below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cam_z);
        _target->clear(0.f, 0.f, 0.f, 1.f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        look_at_the_grid(c.from_below);
        Camera cam;
        cam.set_pos(Vec3_cu(0.f, 0.f, c.cam_z));
        draw_grid_lines(&cam);
        glDisable(GL_DEPTH_TEST);
        expect_pixel(_target->pixel(c.from_below ? 53 : 10, 32), c.on_x_axis, 1);
    }
}

// An orthographic view along x or y turns the grid into the plane it would be
// seen edge-on in; seen from +z it then covers only one column or row.
TEST_F(Viewport_guides, orthographic_axis_views_turn_the_grid)
{
    struct Case
    {
        const char* name;
        bool ortho;
        Vec3_cu dir, up;
        bool turned;
    };
    const float t = 0.002f; // a tilt that leaves the largest component below 0.999999
    const Case cases[] = {
        {"perspective along x", false, Vec3_cu(1, 0, 0), Vec3_cu(0, 1, 0), false},
        {"orthographic along x", true, Vec3_cu(-1, 0, 0), Vec3_cu(0, 1, 0), true},
        {"orthographic along y", true, Vec3_cu(0, 1, 0), Vec3_cu(0, 0, 1), true},
        {"orthographic along z", true, Vec3_cu(0, 0, -1), Vec3_cu(0, 1, 0), false},
        {"orthographic, tilted off x", true, Vec3_cu(std::sqrt(1.f - t * t), t, 0),
         Vec3_cu(-t, std::sqrt(1.f - t * t), 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _target->clear(0.f, 0.f, 0.f, 1.f);
        look_at_the_grid(false);
        Camera cam;
        cam.set_ortho(c.ortho);
        cam.set_dir_and_up(c.dir, c.up);
        draw_grid_lines(&cam);
        expect_pixel(_target->pixel(4, 10), c.turned ? k_black : k_grey, 1);
    }
}

TEST_F(Viewport_guides, circle_is_centred_on_the_pixel_counted_from_the_top)
{
    struct Case
    {
        int y;    ///< as given, from the top
        int gl_y; ///< the centre's row from the bottom
    };
    const Case cases[] = {{16, 48}, {0, 64}, {64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        _target->clear(0.f, 0.f, 0.f, 1.f);
        glLineWidth(3.f);
        glEnable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        const Gl_state before;
        glColor3f(1.f, 1.f, 1.f);
        draw_circle(k_size, k_size, 32, c.y, 10.f);
        _target->shoot("viewport_guides_circle_" + std::to_string(c.y));
        const Gl_state after;
        after.expect_same(before, false);
        EXPECT_EQ(after.mode, GL_MODELVIEW);

        // Points of the circle inside the target are drawn; its centre is not.
        for (int dy : {-10, 10})
            if (c.gl_y + dy >= 1 && c.gl_y + dy < k_size - 1)
                EXPECT_TRUE(lit_near(*_target, 32, c.gl_y + dy)) << dy;
        if (c.gl_y > 8 && c.gl_y < k_size - 8) {
            EXPECT_TRUE(lit_near(*_target, 42, c.gl_y));
            EXPECT_TRUE(lit_near(*_target, 22, c.gl_y));
            EXPECT_FALSE(lit_near(*_target, 32, c.gl_y));
        }
        // Where it would be with y counted from the bottom, nothing.
        EXPECT_FALSE(lit_near(*_target, 42, std::min(std::max(k_size - c.gl_y, 1), k_size - 2)));
    }
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(Viewport_guides, quad_covers_the_viewport_in_white)
{
    look_at_the_grid(false);
    const Gl_state before;
    draw_quad();
    Gl_state().expect_same(before);
    for (auto xy : {std::make_pair(0, 0), std::make_pair(63, 63), std::make_pair(31, 7)})
        expect_pixel(_target->pixel(xy.first, xy.second), {255, 255, 255, 255}, 0);
}

} // namespace
