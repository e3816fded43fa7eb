#include "qt_gui/common/gizmo/gizmo_rot.hpp"
#include "support/gizmo_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace Gizmo_fixture;

namespace {

/// A rotation gizmo at the origin with the circle about `axis` grabbed at p, as
/// select_constraint leaves it.
Gizmo_rot grabbed(const Camera& cam, Gizmo_rot::Axis_t code, const Vec3_cu& axis, const Point_cu& p)
{
    Gizmo_rot g;
    g._show = true;
    g._old_frame = g._frame;
    g._old_mouse = mouse_at(cam, p);
    g._constraint = code;
    g._axis = axis;
    g._picked_point = p;
    g._tangent = (p - g._frame.get_org()).cross(axis).normalized();
    return g;
}

/// Unit screen direction (y up) in which the grabbed point moves for a small positive turn.
Vec3_cu screen_dir_of_turn(const Camera& cam, const Gizmo_rot& g)
{
    const Point_cu a = cam.project(g._picked_point);
    const Point_cu b = cam.project(g._picked_point - g._tangent * 1e-3f);
    Vec3_cu d = b - a;
    d.z = 0.f;
    return d.normalized();
}

} // namespace

TEST(Gizmo_rot, starts_ungrabbed_with_its_constants)
{
    Gizmo_rot g;
    EXPECT_EQ(g._radius, 6.5f);
    EXPECT_EQ(g._line_width, 2.f);
    EXPECT_EQ(g._ortho_factor, 1.f);
    EXPECT_EQ(g._constraint, Gizmo_rot::NOAXIS);
    EXPECT_EQ(g._picker._pick_size, 3.f);
    EXPECT_EQ(g._picker._hit_buffer.size(), 4u);
}

TEST(Gizmo_rot, fifty_pixels_along_the_tangent_make_one_radian)
{
    // Seen from +z: world x to the right, y up. The Z circle grabbed on its right: the tangent
    // guide runs vertically and moving up turns it positively about z.
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 10.f), Vec3_cu());
    const float r = 0.75f * 6.5f * 10.f / 50.f;
    Gizmo_rot g = grabbed(cam, Gizmo_rot::Z, Vec3_cu(0.f, 0.f, 1.f), Point_cu(r, 0.f, 0.f));
    const Vec2i_cu m = g._old_mouse;
    struct Case
    {
        int dx, dy; ///< mouse move, y down
        float angle;
    };
    const Case cases[] = {
        {0, -50, 1.f},                               // up
        {0, 50, -1.f},                               // down
        {50, 0, 0.f},                                // across the tangent
        {0, -500, float(std::fmod(10.0, 2 * M_PI))}, // reduced below a full turn
        {0, 500, -float(std::fmod(10.0, 2 * M_PI))},
        {0, 0, 0.f}, // no move
    };
    for (const Case& c : cases) {
        const TRS t = g.slide(cam, m.x + c.dx, m.y + c.dy);
        EXPECT_NEAR(t._angle, c.angle, 1e-4f) << c.dx << ", " << c.dy;
        EXPECT_EQ(t._scale, Vec3_cu(1.f, 1.f, 1.f));
        EXPECT_EQ(t._translation, Vec3_cu(0.f, 0.f, 0.f));
        if (c.angle != 0.f) EXPECT_EQ(t._axis, Vec3_cu(0.f, 0.f, 1.f));
    }
}

TEST(Gizmo_rot, a_close_camera_turns_the_right_way)
{
    // Two units away the circle about X grabbed half-way up has a tangent with a large
    // component along the view: probes three units out along it would lie behind the eye.
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 2.f), Vec3_cu());
    const float r = 0.75f * 6.5f * 2.f / 50.f;
    const float h = r * float(M_SQRT1_2);
    Gizmo_rot g = grabbed(cam, Gizmo_rot::X, Vec3_cu(1.f, 0.f, 0.f), Point_cu(0.f, h, h));
    const Vec3_cu d = screen_dir_of_turn(cam, g);
    ASSERT_TRUE(d.is_finite());
    // 30 pixels along it (y down for the mouse).
    const TRS t = g.slide(cam, g._old_mouse.x + int(std::lround(30.f * d.x)),
                          g._old_mouse.y - int(std::lround(30.f * d.y)));
    ASSERT_TRUE(t.is_usable());
    EXPECT_NEAR(t._angle, 30.f / 50.f, 0.05f);
    // The same move in orthographic projection, where size is the view width.
    const Camera ortho = ortho_camera(Vec3_cu(0.f, 0.f, 2.f), Vec3_cu(), 1.f);
    Gizmo_rot o = grabbed(ortho, Gizmo_rot::X, Vec3_cu(1.f, 0.f, 0.f), Point_cu(0.f, h, h));
    const Vec3_cu od = screen_dir_of_turn(ortho, o);
    const TRS ot = o.slide(ortho, o._old_mouse.x + int(std::lround(30.f * od.x)),
                           o._old_mouse.y - int(std::lround(30.f * od.y)));
    EXPECT_NEAR(ot._angle, 30.f / 50.f, 0.05f);
}

TEST(Gizmo_rot, the_silhouette_and_no_grab_rotate_nothing)
{
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 10.f), Vec3_cu());
    Gizmo_rot g = grabbed(cam, Gizmo_rot::NOAXIS, Vec3_cu(0.f, 0.f, 1.f), Point_cu(1.f, 0.f, 0.f));
    const TRS t = g.slide(cam, g._old_mouse.x, g._old_mouse.y - 50);
    EXPECT_EQ(t._angle, 0.f);
    EXPECT_EQ(t._axis, Vec3_cu(1.f, 0.f, 0.f));
}
