#include "qt_gui/common/gizmo/gizmo_trans.hpp"

#include "support/gizmo_fixture.hpp"
#include "support/gl_offscreen.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

using namespace Gizmo_fixture;

namespace {

const int g_w = 400, g_h = 300;

class Gizmo_trans_gl : public testing::Test
{
protected:
    Gizmo_trans_gl() : _target(g_w, g_h), _pick(g_w, g_h), _gizmo(&_pick)
    {
        _gizmo._show = true;
        // Oblique, so that the six parts lie apart on screen.
        set_camera(camera(Vec3_cu(6.f, 5.f, 8.f), Vec3_cu()));
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    void set_camera(const Camera& cam)
    {
        _cam = cam;
        load_camera(_cam);
    }

    /// Presses at the world point p; the pick leaves the window frame buffer bound.
    bool press_at(const Point_cu& p)
    {
        const Vec2i_cu m = mouse_at(_cam, p);
        const bool hit = _gizmo.select_constraint(_cam, m.x, m.y);
        _target.bind();
        return hit;
    }

    /// A point on part `code`, in world units (the gizmo stands at the origin, unrotated).
    Point_cu on_part(int code) const
    {
        const float size = Gizmo::size_unit(_cam, Point_cu(), 1.f);
        const float along = 0.13f * size * 0.6f;   // on the shaft
        const float inside = 0.13f * size * 0.12f; // in the middle of a square
        switch (code) {
        case 0:
            return Point_cu(along, 0.f, 0.f);
        case 1:
            return Point_cu(0.f, along, 0.f);
        case 2:
            return Point_cu(0.f, 0.f, along);
        case 3:
            return Point_cu(inside, inside, 0.f);
        case 4:
            return Point_cu(inside, 0.f, inside);
        default:
            return Point_cu(0.f, inside, inside);
        }
    }

    bool colour_near(const Point_cu& p, std::array<int, 3> rgb) const
    {
        return Gizmo_fixture::colour_near(_target, _cam, p, rgb);
    }

    Gl_offscreen _target;
    GlPick_FBO _pick;
    Gizmo_trans _gizmo;
    Camera _cam;
};

} // namespace

TEST_F(Gizmo_trans_gl, picks_each_part_by_its_id)
{
    for (int code = 0; code < 6; ++code) {
        SCOPED_TRACE(code);
        const Point_cu p = on_part(code);
        ASSERT_TRUE(press_at(p));
        EXPECT_EQ(_gizmo._constraint, code);
        // The axis, or the plane's normal, of the frame.
        const Vec3_cu dirs[6] = {_gizmo._frame.x(), _gizmo._frame.y(), _gizmo._frame.z(),
                                 _gizmo._frame.z(), _gizmo._frame.y(), _gizmo._frame.x()};
        EXPECT_EQ(_gizmo._constraint_dir, dirs[code]);
        EXPECT_EQ(_gizmo._old_mouse, mouse_at(_cam, p));
        _gizmo.reset_constraint();
    }
}

TEST_F(Gizmo_trans_gl, a_press_on_empty_space_grabs_nothing_but_records_the_press)
{
    _gizmo.set_frame(Transfo::translate(0.2f, 0.f, 0.f));
    _gizmo._constraint = 1;
    _gizmo._old_frame = Transfo::translate(9.f, 9.f, 9.f);
    EXPECT_FALSE(_gizmo.select_constraint(_cam, 20, 20));
    _target.bind();
    EXPECT_EQ(_gizmo._constraint, 6);
    EXPECT_EQ(_gizmo._old_frame, _gizmo._frame);
    EXPECT_EQ(_gizmo._old_mouse, Vec2i_cu(20, 20));
    // From the press to the projected origin.
    const Point_cu o = _cam.project(Point_cu(0.2f, 0.f, 0.f));
    EXPECT_EQ(_gizmo._pick_offset, Vec2i_cu(int(o.x - 20.f), int(float(g_h) - o.y - 20.f)));
}

TEST_F(Gizmo_trans_gl, a_square_over_an_arrow_wins)
{
    // Square 5 (YZ plane) lies within the wide pick lines of the Y and Z arrows.
    ASSERT_TRUE(press_at(on_part(5)));
    EXPECT_EQ(_gizmo._constraint, 5);
}

TEST_F(Gizmo_trans_gl, the_grabbed_part_turns_yellow)
{
    // Blended over black: a square at alpha 0.5 shows half its colour.
    const std::array<int, 3> red = {255, 0, 0}, green = {0, 255, 0}, yellow = {255, 255, 0};
    const std::array<int, 3> grey = {51, 51, 51}, half_yellow = {128, 128, 0};
    _gizmo.draw(_cam);
    EXPECT_TRUE(colour_near(on_part(0), red));
    EXPECT_TRUE(colour_near(on_part(1), green));
    EXPECT_TRUE(colour_near(on_part(3), grey));
    EXPECT_FALSE(colour_near(on_part(0), yellow));
    _target.shoot("gizmo_trans", 3);

    ASSERT_TRUE(press_at(on_part(0)));
    _target.clear();
    _gizmo.draw(_cam);
    EXPECT_TRUE(colour_near(on_part(0), yellow));
    EXPECT_FALSE(colour_near(on_part(0), red));
    EXPECT_TRUE(colour_near(on_part(1), green));
    _target.shoot("gizmo_trans_x_grabbed", 3);

    ASSERT_TRUE(press_at(on_part(3)));
    _target.clear();
    _gizmo.draw(_cam);
    EXPECT_TRUE(colour_near(on_part(3), half_yellow));
    EXPECT_TRUE(colour_near(on_part(0), red));
    _target.shoot("gizmo_trans_xy_grabbed", 3);
}

TEST_F(Gizmo_trans_gl, drawing_and_picking_leave_the_state_as_they_found_it)
{
    glLineWidth(3.f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "draw" : "pick");
        if (pass == 0)
            _gizmo.draw(_cam);
        else
            press_at(on_part(0));
        GLfloat width = 0.f;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.f);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        GLint src = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        EXPECT_EQ(src, GL_ONE);
        GLfloat now[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, now);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(now[i], mv[i]);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.f);
}

TEST_F(Gizmo_trans_gl, the_arrows_keep_their_length_on_screen)
{
    // Length in pixels of the X arrow: the rightmost red pixel on the origin's row, seen from
    // +z where world x runs to the right.
    auto arrow_pixels = [&](const Camera& cam) {
        set_camera(cam);
        _target.clear();
        _gizmo.draw(cam);
        const Point_cu o = cam.project(Point_cu());
        int last = -1;
        for (int row = int(o.y) - 2; row <= int(o.y) + 2; ++row)
            for (int x = int(o.x); x < g_w; ++x)
                if (_target.pixel(x, row)[0] > 128 && _target.pixel(x, row)[1] < 64)
                    last = std::max(last, x);
        return float(last) - o.x;
    };
    const float near_len = arrow_pixels(camera(Vec3_cu(0.f, 0.f, 4.f), Vec3_cu()));
    const float far_len = arrow_pixels(camera(Vec3_cu(0.f, 0.f, 40.f), Vec3_cu()));
    EXPECT_GT(near_len, 30.f);
    EXPECT_NEAR(near_len, far_len, 2.f);
    // 0.13 of the view width in orthographic projection (the cone's last pixels are too thin
    // to be drawn).
    const float ortho_len = arrow_pixels(ortho_camera(Vec3_cu(0.f, 0.f, 40.f), Vec3_cu(), 10.f));
    EXPECT_NEAR(ortho_len, 0.13f * g_w, 4.f);
    EXPECT_NEAR(ortho_len, near_len * 0.13f * g_w / (0.13f * 150.f / std::tan(0.4363323f)), 4.f);
}

TEST_F(Gizmo_trans_gl, a_drag_from_a_real_grab_follows_the_arrow)
{
    ASSERT_TRUE(press_at(on_part(0)));
    const Vec2i_cu to = mouse_at(_cam, on_part(0) + Vec3_cu(1.f, 0.f, 0.f));
    const TRS t = _gizmo.slide(_cam, to.x, to.y);
    // Within two pixels' worth of the axis' image (the rounding of the press and the target).
    const float px_per_unit =
        (_cam.project(Point_cu(1.f, 0.f, 0.f)) - _cam.project(Point_cu())).norm();
    EXPECT_NEAR(t._translation.x, 1.f, 2.f / px_per_unit);
    EXPECT_EQ(t._translation.y, 0.f);
    EXPECT_EQ(t._translation.z, 0.f);
}
