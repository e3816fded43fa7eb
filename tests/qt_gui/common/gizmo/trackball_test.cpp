#include "qt_gui/common/gizmo/gizmo_trackball.hpp"
#include "qt_gui/common/gizmo/trackball.hpp"
#include "support/gizmo_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace Gizmo_fixture;

TEST(TrackBall, roll_table)
{
    struct Case
    {
        const char* what;
        float x1, y1, x2, y2;
        float axis[3];
        float angle;
    };
    const float z = std::sqrt(0.25f - 0.01f);
    const Case cases[] = {
        // The axis is left as it was: the sentinel 7s stay.
        {"same point", 0.3f, 0.2f, 0.3f, 0.2f, {7.f, 7.f, 7.f}, 0.f},
        // From the pole (0, 0, 0.5) to (0.1, 0, z): about y by 2 asin(|p1 - p2| / 1).
        {"centre to (0.1, 0)",
         0.f,
         0.f,
         0.1f,
         0.f,
         {0.f, 0.05f, 0.f},
         float(2.0 * std::asin(std::sqrt(0.01 + (0.5 - z) * (0.5 - z))))},
        // On the hyperbolic sheet z = 0.125 / d: mostly about the view axis, clamped to pi.
        {"far outside", 5.f, 0.f, 0.f, 5.f, {-0.125f, -0.125f, 25.f}, float(M_PI)},
    };
    for (const Case& c : cases) {
        float axis[3] = {7.f, 7.f, 7.f};
        float angle = -1.f;
        TrackBall::roll(axis, angle, 0.5f, c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(angle, c.angle, 1e-5f) << c.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(axis[k], c.axis[k], 1e-5f) << c.what << " axis " << k;
    }
}

TEST(TrackBall, pixels_are_taken_about_the_ball_centre)
{
    // Centre at (100, 50) of a 400 by 200 viewport: normalised (-0.5, -0.5). One pixel is 0.005
    // across and 0.01 up, so from the centre to (120, 50) is the table's (0.1, 0).
    const TrackBall ball{400, 200, 100.f, 50.f, 100.f, 50.f, 0.5f};
    float axis[3] = {0.f, 0.f, 0.f}, angle = 0.f;
    ball.roll(axis, angle, 120.f, 50.f);
    EXPECT_NEAR(axis[1], 0.05f, 1e-5f);
    EXPECT_NEAR(angle, 0.2013579f, 1e-5f);
    // Vertically the same normalised step takes half the pixels.
    float axis2[3] = {0.f, 0.f, 0.f}, angle2 = 0.f;
    ball.roll(axis2, angle2, 100.f, 60.f);
    EXPECT_NEAR(axis2[0], -0.05f, 1e-5f);
    EXPECT_NEAR(angle2, angle, 1e-5f);
}

TEST(Gizmo_trackball, any_press_grabs_while_shown)
{
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 10.f), Vec3_cu(), 400, 400);
    Gizmo_trackball g;
    EXPECT_EQ(g._radius, 6.5f);
    EXPECT_EQ(g._line_width, 1.f);
    EXPECT_TRUE(g._no_constraint);
    g._show = true;
    g.set_frame(Transfo::translate(1.f, 0.f, 0.f));
    for (const Vec2i_cu p : {Vec2i_cu(200, 200), Vec2i_cu(0, 0), Vec2i_cu(399, 10)}) {
        EXPECT_TRUE(g.select_constraint(cam, p.x, p.y));
        EXPECT_FALSE(g._no_constraint);
        EXPECT_EQ(g._old_mouse, p);
        EXPECT_EQ(g._old_frame, g._frame);
    }
    g.reset_constraint();
    EXPECT_TRUE(g._no_constraint);
    EXPECT_EQ(g.slide(cam, 300, 300)._angle, 0.f);
}

TEST(Gizmo_trackball, a_drag_turns_the_ball_under_the_cursor)
{
    // Seen from +z with world y up; the gizmo origin projects to the viewport centre.
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 10.f), Vec3_cu(), 400, 400);
    Gizmo_trackball g;
    g._show = true;

    // Rightwards through the centre: about world +y, its front moving right with the cursor.
    ASSERT_TRUE(g.select_constraint(cam, 190, 200));
    TRS t = g.slide(cam, 210, 200);
    ASSERT_TRUE(t.is_usable());
    const Vec3_cu a = t._axis.normalized();
    EXPECT_NEAR(a.y, 1.f, 1e-5f);
    EXPECT_GT(t._angle, 0.f);
    EXPECT_EQ(t._scale, Vec3_cu(1.f, 1.f, 1.f));
    EXPECT_EQ(t._translation, Vec3_cu(0.f, 0.f, 0.f));

    // Around the centre far outside the ball: mostly about the view axis.
    ASSERT_TRUE(g.select_constraint(cam, 395, 200));
    t = g.slide(cam, 395, 190);
    const Vec3_cu b = t._axis.normalized();
    EXPECT_GT(std::fabs(b.z), 0.95f);
    EXPECT_LE(t._angle, float(M_PI));

    // No movement, no rotation.
    ASSERT_TRUE(g.select_constraint(cam, 250, 120));
    t = g.slide(cam, 250, 120);
    EXPECT_EQ(t._angle, 0.f);
    EXPECT_EQ(t._axis, Vec3_cu(1.f, 0.f, 0.f));
}

TEST(Gizmo_trackball, an_origin_on_the_eye_plane_gives_the_identity)
{
    // Beside the eye, in its plane: the origin projects to infinity.
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 10.f), Vec3_cu(), 400, 400);
    Gizmo_trackball g;
    g._show = true;
    g.set_frame(Transfo::translate(3.f, 0.f, 10.f));
    ASSERT_TRUE(g.select_constraint(cam, 100, 100));
    const TRS t = g.slide(cam, 140, 130);
    EXPECT_EQ(t._angle, 0.f);
    EXPECT_EQ(t._axis, Vec3_cu(1.f, 0.f, 0.f));
}
