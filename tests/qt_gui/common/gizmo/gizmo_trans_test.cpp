#include "qt_gui/common/gizmo/gizmo_trans.hpp"
#include "support/gizmo_fixture.hpp"

#include <gtest/gtest.h>

using namespace Gizmo_fixture;

namespace {

/// A translation gizmo at org, with the part `code` grabbed at the pixel of the origin, as
/// select_constraint leaves it (the pick itself is the GL test's business).
Gizmo_trans grabbed(const Camera& cam, const Point_cu& org, int code, const Vec3_cu& dir)
{
    Gizmo_trans g(nullptr);
    g._show = true;
    g.set_frame(Transfo::translate(org.to_vec3()));
    g._old_frame = g._frame;
    g._old_mouse = mouse_at(cam, org);
    const Point_cu o = cam.project(org);
    g._pick_offset = Vec2i_cu(int(o.x - float(g._old_mouse.x)),
                              int(float(cam.height()) - o.y - float(g._old_mouse.y)));
    g._constraint = code;
    g._constraint_dir = dir;
    return g;
}

void expect_translation_only(const TRS& t)
{
    EXPECT_EQ(t._axis, Vec3_cu(1.f, 0.f, 0.f));
    EXPECT_EQ(t._angle, 0.f);
    EXPECT_EQ(t._scale, Vec3_cu(1.f, 1.f, 1.f));
}

} // namespace

TEST(Gizmo_trans, starts_ungrabbed_with_its_constants)
{
    Gizmo_trans g(nullptr);
    EXPECT_EQ(g._constraint, 6);
    EXPECT_EQ(g._length, 0.13f);
    EXPECT_EQ(g._radius, 0.006f);
    EXPECT_EQ(g._ortho_factor, 1.f);
    EXPECT_EQ(g._constraint_dir, Vec3_cu(1.f, 0.f, 0.f));
    EXPECT_EQ(g._pick_offset, Vec2i_cu(0, 0));
    for (int code = 0; code <= 6; ++code) {
        g._constraint = code;
        EXPECT_EQ(g.is_plane_constraint(), code >= 3 && code <= 5) << code;
    }
    g.reset_constraint();
    EXPECT_EQ(g._constraint, 6);
}

TEST(Gizmo_trans, an_arrow_drag_stays_on_its_axis_and_follows_the_cursor)
{
    const Camera cam = camera(Vec3_cu(3.f, -8.f, 4.f), Vec3_cu(0.5f, 0.f, 0.f));
    const Point_cu org(0.5f, 0.2f, -0.1f);
    const Vec3_cu axes[3] = {Vec3_cu(1, 0, 0), Vec3_cu(0, 1, 0), Vec3_cu(0, 0, 1)};
    for (int code = 0; code < 3; ++code) {
        SCOPED_TRACE(code);
        Gizmo_trans g = grabbed(cam, org, code, axes[code]);
        // Onto the image of a point 1.5 units along the axis: the origin follows it there.
        const Vec2i_cu target = mouse_at(cam, org + axes[code] * 1.5f);
        const TRS t = g.slide(cam, target.x, target.y);
        expect_translation_only(t);
        EXPECT_NEAR(t._translation.dot(axes[code]), 1.5f, 0.05f);
        // However the cursor wanders, only the axis component moves.
        for (const Vec2i_cu m : {Vec2i_cu(10, 290), Vec2i_cu(390, 20), Vec2i_cu(220, 160)}) {
            const TRS w = g.slide(cam, m.x, m.y);
            EXPECT_NEAR((w._translation - axes[code] * w._translation.dot(axes[code])).norm(), 0.f,
                        1e-6f);
        }
    }
}

TEST(Gizmo_trans, a_square_drag_moves_in_its_plane_under_the_cursor)
{
    const Camera cam = camera(Vec3_cu(3.f, -8.f, 4.f), Vec3_cu());
    const Point_cu org(0.f, 0.f, 0.f);
    // Square 3 (XY plane): its normal is the Z column.
    Gizmo_trans g = grabbed(cam, org, 3, Vec3_cu(0.f, 0.f, 1.f));
    const Vec3_cu move(1.5f, -0.7f, 0.f);
    const Vec2i_cu target = mouse_at(cam, org + move);
    const TRS t = g.slide(cam, target.x, target.y);
    expect_translation_only(t);
    EXPECT_NEAR((t._translation - move).norm(), 0.f, 0.05f);
    EXPECT_NEAR(t._translation.z, 0.f, 1e-5f);
}

TEST(Gizmo_trans, degenerate_moves_give_the_identity)
{
    const Point_cu org(0.f, 0.f, 0.f);
    const Camera side = camera(Vec3_cu(0.f, -10.f, 0.f), Vec3_cu()); // looks along +y
    const Camera low = camera(Vec3_cu(0.f, -10.f, 1.f), Vec3_cu(0.f, 0.f, 1.f));
    struct Case
    {
        const char* what;
        Camera cam;
        int code;
        Vec3_cu dir;
        Vec2i_cu mouse; ///< -1: the grab pixel itself
    };
    const Case cases[] = {
        // The rays of the middle row run parallel to the XY plane.
        {"ray parallel to the plane", side, 3, Vec3_cu(0, 0, 1), Vec2i_cu(320, 150)},
        {"mouse not moved", side, 0, Vec3_cu(1, 0, 0), Vec2i_cu(-1, -1)},
        {"nothing grabbed", side, 6, Vec3_cu(1, 0, 0), Vec2i_cu(300, 100)},
        // Above the horizon of the plane z = 0 the ray meets it behind the eye.
        {"plane behind the eye", low, 3, Vec3_cu(0, 0, 1), Vec2i_cu(200, 20)},
    };
    for (const Case& c : cases) {
        Gizmo_trans g = grabbed(c.cam, org, c.code, c.dir);
        const Vec2i_cu m = c.mouse.x < 0 ? g._old_mouse : c.mouse;
        const TRS t = g.slide(c.cam, m.x, m.y);
        EXPECT_EQ(t._translation, Vec3_cu(0.f, 0.f, 0.f)) << c.what;
        expect_translation_only(t);
    }
}

TEST(Gizmo_trans, an_arrow_seen_end_on_does_not_jump_onto_the_eye)
{
    // The Z arrow points at the camera: the plane through the axis and the up vector holds the
    // eye, so every ray meets it at the eye itself.
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 10.f), Vec3_cu());
    Gizmo_trans g = grabbed(cam, Point_cu(0.f, 0.f, 0.f), 2, Vec3_cu(0.f, 0.f, 1.f));
    const TRS t = g.slide(cam, g._old_mouse.x + 5, g._old_mouse.y + 40);
    EXPECT_EQ(t._translation, Vec3_cu(0.f, 0.f, 0.f));
}
