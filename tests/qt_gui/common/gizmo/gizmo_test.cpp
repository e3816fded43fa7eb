/*
 * Checks what the gizmo kinds share, without an OpenGL context: the TRS that a slide returns, the
 * frame they stand on, their size on screen, and how they behave when hidden or not yet grabbed.
 * The usual sequence is set_frame, then a press through select_constraint, which records the mouse
 * and frame, then slide, which measures the drag from that record. Several tests plant
 * recognisable values in the record first, so that an unwanted write to it shows. The two helpers
 * below state what counts as an identity move and as a valid frame.
 */
#include "qt_gui/common/gizmo/gizmo_rot.hpp"
#include "qt_gui/common/gizmo/gizmo_scale.hpp"
#include "qt_gui/common/gizmo/gizmo_trackball.hpp"
#include "qt_gui/common/gizmo/gizmo_trans.hpp"
#include "support/gizmo_fixture.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace Gizmo_fixture;

namespace {

const float g_inf = std::numeric_limits<float>::infinity();
const float g_nan = std::numeric_limits<float>::quiet_NaN();

// Compared exactly, since the identity is assigned and not computed. Its axis is (1, 0, 0) because
// a null axis would make the TRS unusable even at angle 0.
void expect_identity(const TRS& t)
{
    EXPECT_EQ(t._axis, Vec3_cu(1.f, 0.f, 0.f));
    EXPECT_EQ(t._angle, 0.f);
    EXPECT_EQ(t._scale, Vec3_cu(1.f, 1.f, 1.f));
    EXPECT_EQ(t._translation, Vec3_cu(0.f, 0.f, 0.f));
}

// Perpendicularity is covered by the cross product: for unit x and y, x × y has length 1 only if
// they are at right angles. A mirrored basis fails as well, z then being 2 away from x × y.
void expect_unit_orthonormal(const Transfo& f)
{
    const Vec3_cu x = f.x(), y = f.y(), z = f.z();
    EXPECT_NEAR(x.norm(), 1.f, 1e-5f);
    EXPECT_NEAR(y.norm(), 1.f, 1e-5f);
    EXPECT_NEAR(z.norm(), 1.f, 1e-5f);
    // Right-handed: z = x × y.
    EXPECT_NEAR((x.cross(y) - z).norm(), 0.f, 1e-5f);
    // The last row is compared exactly: it has to be written as 0 0 0 1, not carried over from the
    // input.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(f(3, c), 0.f);
    EXPECT_EQ(f(3, 3), 1.f);
}

} // namespace

TEST(TRS, identity_and_usability)
{
    expect_identity(TRS());
    EXPECT_TRUE(TRS().is_usable());

    struct Case
    {
        const char* what;
        TRS trs;
        bool usable;
    };
    TRS nan_angle = TRS::rotation(Vec3_cu(0.f, 0.f, 1.f), g_nan);
    TRS inf_move = TRS::translation(Vec3_cu(g_inf, 0.f, 0.f));
    TRS zero_axis = TRS::rotation(Vec3_cu(0.f, 0.f, 0.f), 0.5f);
    // Not null, but its squared length of 1e-60 underflows to 0 in float, so it has no computable
    // direction.
    TRS tiny_axis = TRS::rotation(Vec3_cu(1e-30f, 0.f, 0.f), 0.5f);
    TRS nan_scale;
    nan_scale._scale = Vec3_cu(1.f, g_nan, 1.f);
    // The first rotation has an axis of length 2: a usable axis need not be unit, only possible to
    // normalise.
    const std::vector<Case> cases = {
        {"a rotation", TRS::rotation(Vec3_cu(0.f, 2.f, 0.f), 0.5f), true},
        {"a translation", TRS::translation(Vec3_cu(1.f, 2.f, 3.f)), true},
        {"NaN angle", nan_angle, false},
        {"infinite translation", inf_move, false},
        {"zero axis", zero_axis, false},
        {"axis too small to normalise", tiny_axis, false},
        {"NaN scale", nan_scale, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.trs.is_usable(), c.usable) << c.what;
        // One bad member discards the whole TRS; the members that were fine are not kept.
        if (!c.usable) expect_identity(c.trs.usable_or_identity());
    }
}

TEST(Gizmo, frame_starts_as_identity_and_set_frame_normalises_axes)
{
    Gizmo_scale g;
    EXPECT_EQ(g._old_frame, Transfo::identity());
    EXPECT_EQ(g._frame, Transfo::identity());
    EXPECT_EQ(g._old_mouse, Vec2i_cu(0, 0));
    EXPECT_FALSE(g._show);

    // Axes scaled by 2 (and a skewed last row): unit axes, same origin, row 0 0 0 1.
    Transfo tr = Transfo::rotate(Vec3_cu(1.f, 1.f, 0.f), 0.7f) * Transfo::scale(2.f);
    // Set after the product so that the origin is exactly these numbers and can be compared with
    // EXPECT_EQ below.
    tr.set_translation(Vec3_cu(3.f, -4.f, 5.f));
    tr(3, 0) = 7.f;
    tr(3, 3) = 9.f;
    // Values other than the defaults, so that a set_frame that reset the grab state would be
    // noticed.
    g._old_frame = Transfo::translate(1.f, 1.f, 1.f);
    g._old_mouse = Vec2i_cu(4, 5);
    g.set_frame(tr);
    expect_unit_orthonormal(g._frame);
    EXPECT_EQ(g._frame.get_translation(), Vec3_cu(3.f, -4.f, 5.f));
    // The columns of tr have length 2, so half of one is the expected unit axis.
    EXPECT_NEAR((g._frame.x() - tr.x() * 0.5f).norm(), 0.f, 1e-6f);
    // The grab state is the controller's.
    EXPECT_EQ(g._old_frame, Transfo::translate(1.f, 1.f, 1.f));
    EXPECT_EQ(g._old_mouse, Vec2i_cu(4, 5));
}

TEST(Gizmo, set_frame_of_flattened_axes_keeps_a_finite_basis)
{
    struct Case
    {
        const char* what;
        Vec3_cu x, y, z;
    };
    const Vec3_cu zero(0.f, 0.f, 0.f);
    // Each row defeats plain column-by-column normalising. The parallel pair has usable lengths
    // but a null cross product, and the 1e30 axis has a squared length of 1e60, beyond the float
    // maximum of about 3.4e38.
    const std::vector<Case> cases = {
        {"x zero", zero, Vec3_cu(0.f, 2.f, 0.f), Vec3_cu(0.f, 0.f, 3.f)},
        {"y zero", Vec3_cu(1.f, 1.f, 0.f), zero, Vec3_cu(0.f, 0.f, 1.f)},
        {"z zero", Vec3_cu(1.f, 0.f, 0.f), Vec3_cu(0.f, 1.f, 0.f), zero},
        {"two zero", zero, Vec3_cu(0.f, 0.f, 5.f), zero},
        {"all zero", zero, zero, zero},
        {"two parallel", Vec3_cu(1.f, 0.f, 0.f), Vec3_cu(2.f, 0.f, 0.f), zero},
        {"NaN axis", Vec3_cu(g_nan, 0.f, 0.f), Vec3_cu(0.f, 1.f, 0.f), Vec3_cu(0.f, 0.f, 1.f)},
        {"overflowing axis", Vec3_cu(1e30f, 0.f, 0.f), Vec3_cu(0.f, 1.f, 0.f),
         Vec3_cu(0.f, 0.f, 1.f)},
    };
    for (const Case& c : cases) {
        // Names the case in failures reported from inside the helper, which does not know it.
        SCOPED_TRACE(c.what);
        Gizmo_scale g;
        g.set_frame(Transfo(Mat3_cu(c.x, c.y, c.z), Vec3_cu(1.f, 2.f, 3.f)));
        expect_unit_orthonormal(g._frame);
        EXPECT_EQ(g._frame.get_translation(), Vec3_cu(1.f, 2.f, 3.f));
    }
    // A usable axis keeps its direction.
    Gizmo_scale g;
    // Only y has a direction, and it points along world z. It must survive as (0, 0, 1), with the
    // other two axes built around it, instead of the whole basis falling back to the identity.
    g.set_frame(Transfo(Mat3_cu(zero, Vec3_cu(0.f, 0.f, 5.f), zero), Vec3_cu()));
    EXPECT_EQ(g._frame.y(), Vec3_cu(0.f, 0.f, 1.f));
}

TEST(Gizmo, size_unit_keeps_the_on_screen_size)
{
    const Point_cu org(1.f, 2.f, 0.5f);
    // Perspective: 0.13 size units across the view keep their pixel length at any distance.
    float pixels = -1.f;
    for (const float dist : {3.f, 10.f, 80.f}) {
        // The eye is set back from the gizmo along the view direction, so its depth is exactly
        // dist, which is also the size expected for a factor of 1.
        const Vec3_cu dir = Vec3_cu(-1.f, -2.f, 1.f).normalized();
        const Camera cam = camera(org.to_vec3() - dir * dist, org.to_vec3());
        const float size = Gizmo::size_unit(cam, org, 1.f);
        EXPECT_NEAR(size, dist, 1e-4f * dist);
        const Point_cu a = cam.project(org);
        const Point_cu b = cam.project(org + cam.get_y() * (0.13f * size));
        const float len = (b - a).norm();
        // The first distance sets the reference and the others must match it within 1 %. The check
        // after the loop ties it to an absolute length, about 41.8 pixels.
        if (pixels < 0.f) pixels = len;
        EXPECT_NEAR(len, pixels, 0.01f * pixels) << "at distance " << dist;
    }
    // 0.13 of the vertical view at the gizmo's depth: 300 px high, 50 degrees.
    EXPECT_NEAR(pixels, 0.13f * 150.f / std::tan(0.5f * float(M_PI) * 50.f / 180.f), 1.f);

    // Orthographic: the view width times the factor, whatever the distance.
    for (const float factor : {1.f, 2.f}) {
        // 20 world units span 400 pixels, that is 20 pixels per unit. With factor 1 the offset is
        // 0.13 * 20 = 2.6 units or 52 pixels, and with factor 2 it is 104.
        const Camera cam = ortho_camera(Vec3_cu(0.f, 0.f, 30.f), Vec3_cu(), 20.f);
        const float size = Gizmo::size_unit(cam, org, factor);
        EXPECT_EQ(size, 20.f * factor);
        const float len =
            (cam.project(org + Vec3_cu(0.13f * size, 0.f, 0.f)) - cam.project(org)).norm();
        EXPECT_NEAR(len, 0.13f * factor * 400.f, 0.01f);
    }
}

TEST(Gizmo, scale_placeholder_never_grabs_nor_moves)
{
    Gizmo_scale g;
    g._show = true;
    g._old_frame = Transfo::translate(1.f, 2.f, 3.f);
    g._old_mouse = Vec2i_cu(7, 8);
    const Camera cam = camera(Vec3_cu(0.f, 0.f, 10.f), Vec3_cu());
    // The viewport centre, a corner and a point far outside: the answer must not depend on where
    // the press falls.
    for (const Vec2i_cu p : {Vec2i_cu(200, 150), Vec2i_cu(0, 0), Vec2i_cu(-5, 9000)}) {
        EXPECT_FALSE(g.select_constraint(cam, p.x, p.y));
        expect_identity(g.slide(cam, p.x + 30, p.y - 20));
    }
    EXPECT_EQ(g._old_frame, Transfo::translate(1.f, 2.f, 3.f));
    EXPECT_EQ(g._old_mouse, Vec2i_cu(7, 8));
    g.draw(cam); // nothing, and no context is needed for it
}

TEST(Gizmo, hidden_gizmos_grab_nothing_and_slide_by_the_identity)
{
    const Camera cam = camera(Vec3_cu(3.f, -8.f, 4.f), Vec3_cu());
    // Built without a pick buffer, so a hidden press has to be refused before one is needed.
    Gizmo_trans trans(nullptr);
    Gizmo_rot rot;
    Gizmo_trackball ball;
    // Grabbed parts from an earlier press: a hidden press drops them.
    trans._constraint = 0;
    rot._constraint = Gizmo_rot::X;
    // This flag is inverted: false means that the ball is grabbed.
    ball._no_constraint = false;
    for (Gizmo* g : std::vector<Gizmo*>{&trans, &rot, &ball}) {
        g->_old_frame = Transfo::translate(1.f, 0.f, 0.f);
        g->_old_mouse = Vec2i_cu(3, 4);
        EXPECT_FALSE(g->select_constraint(cam, 200, 150));
        // A refused press leaves the record alone, unlike a press on empty space with a visible
        // translation gizmo, which grabs nothing but still records the mouse and frame.
        EXPECT_EQ(g->_old_frame, Transfo::translate(1.f, 0.f, 0.f));
        EXPECT_EQ(g->_old_mouse, Vec2i_cu(3, 4));
        expect_identity(g->slide(cam, 250, 100));
    }
    // 6 is the code for no part; 0 to 5 are the arrows and squares.
    EXPECT_EQ(trans._constraint, 6);
    EXPECT_EQ(rot._constraint, Gizmo_rot::NOAXIS);
    EXPECT_TRUE(ball._no_constraint);
}

TEST(Gizmo, a_fresh_gizmo_of_another_kind_slides_nothing_until_grabbed)
{
    // What the viewport's change of kind hands over: the frame and the shown flag only.
    const Camera cam = camera(Vec3_cu(3.f, -8.f, 4.f), Vec3_cu());
    std::vector<std::unique_ptr<Gizmo>> kinds;
    kinds.emplace_back(new Gizmo_trans(nullptr));
    kinds.emplace_back(new Gizmo_rot());
    kinds.emplace_back(new Gizmo_trackball());
    kinds.emplace_back(new Gizmo_scale());
    for (std::unique_ptr<Gizmo>& g : kinds) {
        g->set_frame(Transfo::rotate(Vec3_cu(0.f, 0.f, 1.f), 0.3f));
        g->_show = true;
        // The recorded mouse is still (0, 0), so without a grab check this would count as a drag
        // of 250 by 100 pixels. The second call makes sure that the first one did not start a
        // grab.
        expect_identity(g->slide(cam, 250, 100));
        expect_identity(g->slide(cam, 10, 10));
    }
}
