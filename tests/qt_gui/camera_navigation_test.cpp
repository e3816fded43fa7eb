#include "qt_gui/camera_navigation.hpp"

#include "support/geometry_near.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Camera_navigation;

namespace {

const float g_speed = 1.2f;
const double g_pi = 3.14159265358979323846;

/// A camera at pos looking at target, world z up, viewport w by h.
Camera camera_at(const Vec3_cu& pos, const Vec3_cu& target = Vec3_cu(), int w = 400, int h = 400)
{
    Camera c;
    c.set_viewport(0, 0, w, h);
    c.set_pos(pos);
    const Vec3_cu d = (target - pos).normalized();
    c.set_dir_and_up(d, d.cross(Vec3_cu::unit_z()).cross(d).normalized());
    return c;
}

float distance(const Camera& c, const Vec3_cu& p)
{
    return (c.get_pos() - p).norm();
}

} // namespace

TEST(Camera_navigation, step_is_a_tenth_of_the_distance_with_a_floor)
{
    const Vec3_cu pivot(1.f, 2.f, 3.f);
    EXPECT_NEAR(step(camera_at(pivot + Vec3_cu(10.f, 0.f, 0.f), pivot), pivot, g_speed), 1.2f,
                1e-6f);
    EXPECT_FLOAT_EQ(step(camera_at(pivot + Vec3_cu(0.005f, 0.f, 0.f), pivot), pivot, g_speed),
                    0.1f);
    Camera nan_cam = camera_at(Vec3_cu(1.f, 0.f, 0.f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(step(nan_cam, Vec3_cu(nan, 0.f, 0.f), g_speed), 0.1f);
}

TEST(Camera_navigation, wheel_steps_in_perspective_and_orthographic)
{
    struct Case
    {
        bool ortho;
        float distance; // perspective: from the pivot; orthographic: the view width
        int delta;
        float expected; // the camera's y (it looks along +y at the pivot), or the width
    };
    const Case cases[] = {
        {false, 10.f, 120, -8.8f},    // towards the pivot by one step of 1.2
        {false, 10.f, -120, -11.2f},  // away from it
        {false, 10.f, 1, -8.8f},      // any positive delta is one notch
        {false, 0.005f, 120, 0.095f}, // below the floor the step is 0.1: through the pivot
        {true, 10.f, 120, 8.8f},      // width × 0.88
        {true, 10.f, -120, 11.2f},    // width × 1.12
        {true, 0.11f, 120, 0.1f},     // clamped
        {true, 0.1f, 120, 0.1f},      // and stays there
    };
    const Vec3_cu pivot(0.f, 0.f, 0.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ortho " << c.ortho << " from " << c.distance << " delta " << c.delta);
        Camera cam = camera_at(Vec3_cu(0.f, -(c.ortho ? 10.f : c.distance), 0.f), pivot);
        cam.set_ortho(c.ortho);
        if (c.ortho) cam.set_ortho_zoom(c.distance);
        EXPECT_TRUE(wheel_zoom(cam, pivot, c.delta, g_speed));
        if (c.ortho) {
            EXPECT_NEAR(cam.get_ortho_zoom(), c.expected, 1e-5f);
            EXPECT_TRUE(near(cam.get_pos(), Vec3_cu(0.f, -10.f, 0.f), 0.f)); // does not move
        } else {
            EXPECT_NEAR(cam.get_pos().y, c.expected, 1e-5f);
        }
    }
}

TEST(Camera_navigation, horizontal_scroll_changes_nothing)
{
    for (bool ortho : {false, true}) {
        Camera cam = camera_at(Vec3_cu(0.f, -10.f, 0.f));
        cam.set_ortho(ortho);
        const Camera before = cam;
        EXPECT_FALSE(wheel_zoom(cam, Vec3_cu(), 0, g_speed));
        EXPECT_EQ(cam.get_pos(), before.get_pos());
        EXPECT_EQ(cam.get_ortho_zoom(), before.get_ortho_zoom());
    }
}

TEST(Camera_navigation, up_and_down_move_two_steps_in_either_projection)
{
    for (bool ortho : {false, true}) {
        Camera cam = camera_at(Vec3_cu(0.f, -10.f, 0.f));
        cam.set_ortho(ortho);
        const float width = cam.get_ortho_zoom();
        key_move(cam, Vec3_cu(), true, g_speed);
        EXPECT_NEAR(cam.get_pos().y, -7.6f, 1e-5f);
        key_move(cam, Vec3_cu(), false, g_speed);
        // The step is measured from the new distance, 7.6.
        EXPECT_NEAR(cam.get_pos().y, -7.6f - 2.f * 0.76f * 1.2f, 1e-5f);
        EXPECT_EQ(cam.get_ortho_zoom(), width);
    }
}

TEST(Camera_navigation, axis_views_keep_the_distance_and_name_the_view)
{
    struct Case
    {
        ECamera_view::View_t view;
        const char* name;
        Vec3_cu pos, dir, up;
    };
    // Pivot (1, 1, 1), camera 5 units away.
    const Case cases[] = {
        {ECamera_view::FRONT, "front", {1, -4, 1}, {0, 1, 0}, {0, 0, 1}},
        {ECamera_view::REAR, "rear", {1, 6, 1}, {0, -1, 0}, {0, 0, 1}},
        {ECamera_view::RIGHT, "right", {6, 1, 1}, {-1, 0, 0}, {0, 0, 1}},
        {ECamera_view::LEFT, "left", {-4, 1, 1}, {1, 0, 0}, {0, 0, 1}},
        {ECamera_view::TOP, "top", {1, 1, 6}, {0, 0, -1}, {0, 1, 0}},
        {ECamera_view::BOTTOM, "bottom", {1, 1, -4}, {0, 0, 1}, {0, 1, 0}},
    };
    const Vec3_cu pivot(1.f, 1.f, 1.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera cam = camera_at(pivot + Vec3_cu(3.f, -4.f, 0.f), pivot);
        cam.set_ortho(true);
        cam.set_ortho_zoom(7.f);
        EXPECT_TRUE(axis_view(cam, pivot, c.view));
        EXPECT_STREQ(view_name(c.view), c.name);
        EXPECT_TRUE(near(cam.get_pos(), c.pos, 1e-5f));
        EXPECT_EQ(cam.get_dir(), c.dir);
        EXPECT_EQ(cam.get_y(), c.up);
        EXPECT_TRUE(cam.is_ortho());
        EXPECT_EQ(cam.get_ortho_zoom(), 7.f);
    }
}

TEST(Camera_navigation, orthographic_round_trip_returns_to_the_distance)
{
    // A 2:1 viewport came back at 7.83 (or behind the pivot past aspect × fov / 2 = π/2) while
    // the tangent's argument carried the aspect ratio.
    struct Case
    {
        int w, h;
        float fov_deg;
    };
    const Case cases[] = {{400, 400, 50.f}, {800, 400, 50.f}, {400, 800, 50.f}, {800, 400, 100.f}};
    const Vec3_cu pivot(2.f, 3.f, -1.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fov " << c.fov_deg);
        Camera cam = camera_at(pivot + Vec3_cu(6.f, 0.f, 8.f), pivot, c.w, c.h);
        cam.set_fov_deg(c.fov_deg);
        cam.set_near(0.5f);
        const Vec3_cu start = cam.get_pos();
        float saved_near = 1.f;
        EXPECT_TRUE(to_orthographic(cam, pivot, saved_near));
        EXPECT_TRUE(cam.is_ortho());
        EXPECT_EQ(cam.get_near(), -10.f);
        EXPECT_EQ(saved_near, 0.5f);
        const float half_fov = float(double(c.fov_deg) * g_pi / 360.0);
        EXPECT_NEAR(cam.get_ortho_zoom(), 2.f * std::tan(half_fov) * 10.f * c.w / c.h, 1e-4f);
        // Moved away meanwhile: the way back is along the view line through the pivot.
        cam.set_pos(pivot + Vec3_cu(6.f, 0.f, 8.f) * 3.f);
        EXPECT_TRUE(to_perspective(cam, pivot, saved_near, g_speed));
        EXPECT_FALSE(cam.is_ortho());
        EXPECT_EQ(cam.get_near(), 0.5f);
        EXPECT_NEAR(distance(cam, pivot), 10.f, 1e-4f);
        EXPECT_TRUE(near(cam.get_pos(), start, 1e-4f));
    }
}

TEST(Camera_navigation, back_to_perspective_within_one_step_stays_but_restores_the_near_plane)
{
    const Vec3_cu pivot;
    Camera cam = camera_at(Vec3_cu(0.f, -10.f, 0.f), pivot);
    float saved_near = 0.f;
    to_orthographic(cam, pivot, saved_near);
    // Target 10 from the pivot; the camera 11.1 away is 1.1 from it, less than its step 1.332.
    cam.set_pos(Vec3_cu(0.f, -11.1f, 0.f));
    to_perspective(cam, pivot, saved_near, g_speed);
    EXPECT_EQ(cam.get_pos(), Vec3_cu(0.f, -11.1f, 0.f));
    EXPECT_EQ(cam.get_near(), 1.f);
    EXPECT_FALSE(cam.is_ortho());
}

TEST(Camera_navigation, orthographic_width_from_a_camera_on_the_pivot_uses_distance_point_one)
{
    Camera cam = camera_at(Vec3_cu(0.f, -1.f, 0.f));
    cam.set_pos(Vec3_cu());
    float saved_near = 0.f;
    EXPECT_TRUE(to_orthographic(cam, Vec3_cu(), saved_near));
    EXPECT_NEAR(cam.get_ortho_zoom(), 2.f * std::tan(cam.get_fov() / 2.f) * 0.1f, 1e-6f);
}

TEST(Camera_navigation, turntable_turns_about_the_world_z_axis_through_the_pivot)
{
    const Vec3_cu pivot(1.f, 2.f, 0.5f);
    Camera cam = camera_at(pivot + Vec3_cu(0.f, -10.f, 3.f), pivot);
    const float sign = turntable_sign(cam);
    EXPECT_EQ(sign, -1.f);
    const Vec3_cu before = cam.get_pos() - pivot;
    EXPECT_TRUE(turntable(cam, pivot, 10, 0, 0.015f, sign));
    const Vec3_cu after = cam.get_pos() - pivot;
    // -10 pixels after the sign: a turn of -10 × 0.015 / π about +Z.
    const float a = float(-10.0 * double(0.015f) / g_pi);
    EXPECT_TRUE(near(after, Transfo::rotate(Vec3_cu::unit_z(), a) * before, 1e-5f));
    EXPECT_NEAR(after.norm(), before.norm(), 1e-5f);
    EXPECT_NEAR(after.z, before.z, 1e-5f);

    // Upside down the sign flips.
    Camera flipped = cam;
    flipped.set_dir_and_up(cam.get_dir(), -cam.get_y());
    EXPECT_EQ(turntable_sign(flipped), 1.f);
}

TEST(Camera_navigation, vertical_turntable_drag_tilts_about_the_camera_x_axis)
{
    const Vec3_cu pivot;
    Camera cam = camera_at(Vec3_cu(0.f, -10.f, 0.f), pivot);
    const Vec3_cu x = cam.get_x();
    EXPECT_TRUE(turntable(cam, pivot, 0, 20, 0.015f, -1.f));
    const float a = float(-20.0 * double(0.015f) / g_pi);
    EXPECT_TRUE(near(cam.get_pos(), Transfo::rotate(x, a) * Vec3_cu(0.f, -10.f, 0.f), 1e-5f));
    EXPECT_TRUE(near(cam.get_dir(), (pivot - cam.get_pos()).normalized(), 1e-5f));
    // Moving the mouse up (dy > 0) takes the camera below the pivot.
    EXPECT_LT(cam.get_pos().z, 0.f);
}

TEST(Camera_navigation, pan_keeps_the_point_under_the_cursor)
{
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        const Vec3_cu pivot(1.f, 0.f, 0.5f);
        Camera cam = camera_at(Vec3_cu(-6.f, -8.f, 3.f), pivot, 600, 400);
        cam.set_ortho(ortho);
        const float z = cam.project(Point_cu(pivot)).z;
        const float old_x = 250.f, old_y = 180.f; // y from the bottom
        const Point_cu grabbed = cam.un_project(Point_cu(old_x, old_y, z));
        Vec3_cu new_pivot;
        const Vec3_cu cam_before = cam.get_pos();
        EXPECT_TRUE(pan(cam, pivot, old_x, old_y, 290, 150, new_pivot));
        const Point_cu seen = cam.project(grabbed);
        EXPECT_NEAR(seen.x, 290.f, 1e-2f);
        EXPECT_NEAR(seen.y, 400.f - 150.f, 1e-2f);
        // Camera and pivot move by the same vector; the pivot stays under its pixel.
        EXPECT_TRUE(near(new_pivot - pivot, cam.get_pos() - cam_before, 1e-4f));
        EXPECT_EQ(cam.get_dir(), camera_at(Vec3_cu(-6.f, -8.f, 3.f), pivot).get_dir());
    }
}

TEST(Camera_navigation, degenerate_moves_are_skipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3_cu pivot;
    // Camera on the pivot and pivot in the eye plane: the pivot has no window depth.
    Camera on_pivot = camera_at(Vec3_cu(0.f, -1.f, 0.f));
    on_pivot.set_pos(pivot);
    Camera eye_plane = camera_at(Vec3_cu(0.f, -5.f, 0.f), Vec3_cu(0.f, 0.f, 0.f));
    eye_plane.set_pos(Vec3_cu(-3.f, 0.f, 0.f)); // looks along +y, pivot beside it
    for (Camera* c : {&on_pivot, &eye_plane}) {
        const Camera before = *c;
        Vec3_cu new_pivot(7.f, 7.f, 7.f);
        EXPECT_FALSE(pan(*c, pivot, 10.f, 10.f, 30, 40, new_pivot));
        EXPECT_EQ(c->get_pos(), before.get_pos());
        EXPECT_EQ(new_pivot, Vec3_cu(7.f, 7.f, 7.f));
    }
    // A pivot that is not a number spoils every move around it.
    const Vec3_cu bad(nan, 0.f, 0.f);
    Camera cam = camera_at(Vec3_cu(0.f, -10.f, 0.f));
    const Camera before = cam;
    Vec3_cu np;
    EXPECT_FALSE(turntable(cam, bad, 10, 10, 0.015f, -1.f));
    EXPECT_FALSE(axis_view(cam, bad, ECamera_view::TOP));
    EXPECT_FALSE(pan(cam, bad, 1.f, 1.f, 5, 5, np));
    EXPECT_TRUE(key_move(cam, bad, true, g_speed)); // the floored step is still usable
    cam = before;
    float saved_near = 3.f;
    EXPECT_TRUE(to_orthographic(cam, bad, saved_near)); // width from the floor 0.1
    EXPECT_TRUE(to_perspective(cam, bad, saved_near, g_speed));
    EXPECT_EQ(cam.get_pos(), before.get_pos()); // no target to go to
    EXPECT_EQ(cam.get_near(), before.get_near());
    EXPECT_TRUE(cam._pos.is_finite() && cam._dir.is_finite());
}

TEST(Camera_navigation, a_field_of_view_that_gives_no_width_keeps_the_perspective)
{
    Camera cam = camera_at(Vec3_cu(0.f, -10.f, 0.f));
    cam.set_fov_deg(0.f);
    float saved_near = 9.f;
    EXPECT_FALSE(to_orthographic(cam, Vec3_cu(), saved_near));
    EXPECT_FALSE(cam.is_ortho());
    EXPECT_EQ(saved_near, 9.f);
}
