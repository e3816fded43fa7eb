#include "qt_gui/manip_transforms.hpp"

#include "qt_gui/axis_constraint.hpp"
#include "support/expect_transfo.hpp"
#include "support/geometry_near.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace Manip_transforms;
using namespace EIO_Selection;

namespace {

const float g_pi = 3.14159265f;

Camera camera_at(const Vec3_cu& pos, const Vec3_cu& target, int w = 600, int h = 400)
{
    Camera c;
    c.set_viewport(0, 0, w, h);
    c.set_pos(pos);
    c.lookat(target);
    return c;
}

/// Distance from p to the line through o along the unit direction a.
float distance_to_line(const Point_cu& p, const Point_cu& o, const Vec3_cu& a)
{
    const Vec3_cu v = p - o;
    return (v - a * v.dot(a)).norm();
}

/// A frame turned by 30 degrees about z, with axes of lengths 2, 1 and 3, at (1, 2, 3).
Transfo skewed_frame()
{
    return Transfo::translate(Vec3_cu(1.f, 2.f, 3.f)) *
           Transfo::rotate(Vec3_cu::unit_z(), g_pi / 6.f) * Transfo::scale(Vec3_cu(2.f, 1.f, 3.f));
}

} // namespace

TEST(Manip_transforms, grab_offset_is_the_cursor_minus_the_projected_pivot)
{
    // Pivot projected at (100.7, 299.2) in a 400-high window: pixel (100, 100) from the top.
    EXPECT_EQ(grab_offset(Vec2i_cu(130, 90), Point_cu(100.7f, 299.2f, 0.5f), 400),
              Vec2i_cu(30, -11));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(grab_offset(Vec2i_cu(130, 90), Point_cu(inf, -inf, 0.5f), 400), Vec2i_cu(130, -310));
}

TEST(Manip_transforms, axis_point_stays_on_the_axis_and_follows_the_cursor)
{
    const Point_cu org(1.f, 2.f, 0.f);
    struct Case
    {
        const char* name;
        Camera cam;
        Vec3_cu axis;
    };
    Camera ortho = camera_at(Vec3_cu(-6.f, -8.f, 5.f), Vec3_cu(1.f, 2.f, 0.f));
    ortho.set_ortho(true);
    ortho.set_ortho_zoom(20.f);
    const Case cases[] = {
        {"oblique x axis", camera_at(Vec3_cu(-6.f, -8.f, 5.f), Vec3_cu(1.f, 2.f, 0.f)),
         Vec3_cu::unit_x()},
        {"oblique local axis", camera_at(Vec3_cu(-6.f, -8.f, 5.f), Vec3_cu(1.f, 2.f, 0.f)),
         Vec3_cu(1.f, 1.f, 1.f).normalized()},
        {"orthographic", ortho, Vec3_cu::unit_y()},
        // Along the view: the plane through the axis and the camera's up is used.
        {"axis along the view", camera_at(Vec3_cu(1.f, -8.f, 0.f), Vec3_cu(1.f, 2.f, 0.f)),
         Vec3_cu::unit_y()},
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> px(0, 599), py(0, 399);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A point of the axis comes back from its own pixel (exactly, for its projection).
        const Point_cu on_axis = org + c.axis * 1.5f;
        const Point_cu w = c.cam.project(on_axis);
        Point_cu got;
        const Vec2i_cu pixel(int(std::lround(w.x)), int(std::lround(400.f - w.y)));
        if (std::string(c.name) != "axis along the view") {
            ASSERT_TRUE(axis_point_under(c.cam, pixel, c.axis, org, got));
            EXPECT_LT((got - on_axis).norm(), 0.05f);
        }
        // However far the cursor jumps, the point lies on the line.
        for (int i = 0; i < 200; ++i) {
            if (axis_point_under(c.cam, Vec2i_cu(px(rng), py(rng)), c.axis, org, got))
                EXPECT_LT(distance_to_line(got, org, c.axis), 1e-3f * (1.f + (got - org).norm()));
        }
    }
}

TEST(Manip_transforms, axis_point_refuses_a_ray_parallel_to_the_plane)
{
    // The axis along the view uses the plane spanned by it and the up vector; the rays of the
    // middle column of pixels lie in that plane.
    const Camera cam = camera_at(Vec3_cu(1.f, -8.f, 0.f), Vec3_cu(1.f, 2.f, 0.f));
    Point_cu got(9.f, 9.f, 9.f);
    EXPECT_FALSE(
        axis_point_under(cam, Vec2i_cu(300, 120), Vec3_cu::unit_y(), Point_cu(1.f, 2.f, 0.f), got));
    EXPECT_EQ(got, Point_cu(9.f, 9.f, 9.f));
}

TEST(Manip_transforms, view_plane_point_is_under_the_pixel_at_the_depth)
{
    const Camera cam = camera_at(Vec3_cu(-6.f, -8.f, 5.f), Vec3_cu(0.f, 0.f, 0.f));
    const Point_cu p(0.5f, 1.f, -0.5f);
    const Point_cu w = cam.project(p);
    Point_cu got;
    ASSERT_TRUE(view_plane_point(cam, Vec2i_cu(int(w.x), int(400.f - w.y)), w.z, got));
    EXPECT_NEAR(cam.project(got).z, w.z, 1e-5f);
    EXPECT_NEAR(cam.project(got).x, float(int(w.x)), 1e-2f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(view_plane_point(cam, Vec2i_cu(10, 10), nan, got));
}

TEST(Manip_transforms, cursor_turn_angle_and_sign)
{
    // Projected pivot at pixel (200, 100) from the top of a 300-high window.
    const Point_cu c(200.f, 200.f, 0.5f);
    struct Case
    {
        const char* name;
        float ref_x, ref_y;
        Vec2i_cu p;
        bool turns;
        float angle;
    };
    const Case cases[] = {
        // y downwards: from right of the pivot to below it is clockwise on screen.
        {"quarter clockwise", 250.f, 100.f, {200, 150}, true, g_pi / 2.f},
        {"quarter anticlockwise", 250.f, 100.f, {200, 50}, true, -g_pi / 2.f},
        {"half turn", 250.f, 100.f, {150, 100}, true, -g_pi},
        {"no motion", 250.f, 100.f, {250, 100}, false, 0.f},
        {"below 1e-4", 100000.f, 100.f, {100000, 101}, false, 0.f},
        {"cursor on the pivot", 250.f, 100.f, {200, 100}, false, 0.f},
        {"reference on the pivot", 200.f, 100.f, {250, 100}, false, 0.f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float angle = 42.f;
        EXPECT_EQ(cursor_turn(c, 300, k.ref_x, k.ref_y, k.p, angle), k.turns);
        EXPECT_NEAR(angle, k.turns ? k.angle : 42.f, 1e-4f);
    }
    EXPECT_EQ(away_from_viewer(Vec3_cu(0.f, 0.f, 1.f), Vec3_cu(0.f, 0.f, -1.f)),
              Vec3_cu(0.f, 0.f, -1.f));
    EXPECT_EQ(away_from_viewer(Vec3_cu(0.f, 1.f, 0.f), Vec3_cu(0.f, 0.5f, 0.5f)),
              Vec3_cu(0.f, 1.f, 0.f));
}

TEST(Manip_transforms, scale_factor_is_the_distance_ratio_since_the_start)
{
    const Point_cu c(100.f, 200.f, 0.5f); // pixel (100, 100) in a 300-high window
    EXPECT_FLOAT_EQ(distance_to_pivot(130.f, 140.f, c, 300), 50.f);
    // With the pivot in place, d_ref is the starting distance: the factor is d / d_ref.
    EXPECT_FLOAT_EQ(scale_factor(50.f, 50.f, 50.f), 1.f);
    EXPECT_FLOAT_EQ(scale_factor(50.f, 100.f, 50.f), 2.f);
    EXPECT_FLOAT_EQ(scale_factor(50.f, 0.f, 50.f), 0.f);
    EXPECT_FLOAT_EQ(scale_factor(50.f, 25.f, 50.f), 0.5f);
}

TEST(Manip_transforms, scale_along_world_or_frame_axes_about_the_pivot)
{
    const Transfo f = skewed_frame();
    const Point_cu o = f.get_org();
    const Vec3_cu fx = f.x().normalized();
    struct Case
    {
        Axis_t mode;
        Vec3_cu stretched; // the direction scaled by 2
        Vec3_cu kept;      // a direction left alone
    };
    const Case cases[] = {
        {GX, Vec3_cu::unit_x(), Vec3_cu::unit_y()},
        {GZ, Vec3_cu::unit_z(), Vec3_cu::unit_x()},
        {LX, fx, f.y().normalized()},
        {LY, f.y().normalized(), fx},
        {LZ, f.z().normalized(), fx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Transfo t;
        ASSERT_TRUE(scale_about_frame(c.mode, f, 2.f, t));
        EXPECT_TRUE(near(t * o, o, 1e-5f));
        EXPECT_TRUE(near(t * c.stretched, c.stretched * 2.f, 1e-5f));
        EXPECT_TRUE(near(t * c.kept, c.kept, 1e-5f));
    }
    Transfo u;
    ASSERT_TRUE(scale_about_frame(VIEW_PLANE, f, 0.25f, u));
    expect_near(u,
                Transfo::translate(o.to_vec3()) * Transfo::scale(0.25f) *
                    Transfo::translate(-o.to_vec3()),
                1e-6f);
}

TEST(Manip_transforms, scale_along_a_flat_frame_is_refused)
{
    // A frame scaled to 0 along one axis has no inverse: scaling along its axes would give NaN.
    const Transfo flat = skewed_frame() * Transfo::scale(Vec3_cu(0.f, 1.f, 1.f));
    Transfo t = Transfo::translate(Vec3_cu(5.f, 5.f, 5.f));
    for (Axis_t m : {LX, LY, LZ})
        EXPECT_FALSE(scale_about_frame(m, flat, 2.f, t));
    EXPECT_EQ(t, Transfo::translate(Vec3_cu(5.f, 5.f, 5.f)));
    // About world axes a flat frame is only a pivot.
    EXPECT_TRUE(scale_about_frame(GX, flat, 2.f, t));
    // A factor of 0 is a flat result, but a finite one.
    EXPECT_TRUE(scale_about_frame(LX, skewed_frame(), 0.f, t));
    EXPECT_TRUE(t.is_finite());
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(scale_about_frame(GX, skewed_frame(), inf, t));
}

TEST(Manip_transforms, slide_transfo_scales_then_rotates_about_the_origin_then_translates)
{
    const Point_cu o(1.f, 2.f, 3.f);
    TRS trs;
    trs._axis = Vec3_cu(0.f, 0.f, 5.f); // normalised by the consumer
    trs._angle = g_pi / 2.f;
    trs._scale = Vec3_cu(2.f, 1.f, 1.f);
    trs._translation = Vec3_cu(0.f, 0.f, 10.f);
    const Transfo t = slide_transfo(trs, o);
    EXPECT_TRUE(near(t * o, o + trs._translation, 1e-5f));
    // (o + x) scaled to o + 2x, turned to o + 2y, moved up by 10.
    EXPECT_TRUE(near(t * (o + Vec3_cu::unit_x()), o + Vec3_cu(0.f, 2.f, 10.f), 1e-5f));
    EXPECT_EQ(slide_transfo(TRS(), o), Transfo());
}

TEST(Axis_constraint, directions_and_colours)
{
    const Transfo f = skewed_frame();
    const Vec3_cu view(0.f, 0.6f, 0.8f);
    struct Case
    {
        Axis_t mode;
        Vec3_cu dir;
        Color color;
        bool local;
    };
    const Color red(0.82f, 0.4f, 0.4f, 1.f), green(0.4f, 0.82f, 0.4f, 1.f),
        blue(0.4f, 0.4f, 0.82f, 1.f);
    const Case cases[] = {
        {GX, Vec3_cu::unit_x(), red, false},
        {LX, f.x().normalized(), red, true},
        {GY, Vec3_cu::unit_y(), green, false},
        {LY, f.y().normalized(), green, true},
        {GZ, Vec3_cu::unit_z(), blue, false},
        {LZ, f.z().normalized(), blue, true},
        {VIEW_PLANE, view, Color(0.f, 0.f, 0.f, 1.f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_TRUE(near(Axis_constraint::direction(c.mode, f, view), c.dir, 1e-6f));
        EXPECT_EQ(Axis_constraint::color(c.mode), c.color);
        EXPECT_EQ(Axis_constraint::is_local(c.mode), c.local);
    }
    // A local axis scaled to nothing falls back on its world axis rather than NaN.
    const Transfo flat = f * Transfo::scale(Vec3_cu(1.f, 0.f, 1.f));
    EXPECT_EQ(Axis_constraint::direction(LY, flat, view), Vec3_cu::unit_y());
}
