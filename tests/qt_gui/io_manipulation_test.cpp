#include "qt_gui/io_manipulation.hpp"

#include "support/fake_viewport.hpp"
#include "support/expect_transfo.hpp"
#include "support/geometry_near.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Fake_events;
using namespace EIO_Selection;

namespace {

const float g_pi = 3.14159265f;

/// The manipulation controller on a stand-in viewport. A is an object turned and stretched
/// somewhere in view, O one at the world origin (which projects onto the middle pixel); both
/// start unselected.
struct Manip_fixture : public testing::Test
{
    // The order of the members matters: picker and gizmo refer into the viewport, so vp comes
    // first, and io takes ownership of it last. The raw pointers are valid as long as io lives.
    // The factors of A's placement apply from right to left: stretched by 2 along x, turned by 30
    // degrees about z, then moved to (1, 2, 3), which is therefore its pivot in the tests below.
    Manip_fixture()
        : vp(new Fake_viewport), picker(vp->_picker), gizmo(vp->_gizmo),
          a(picker.add(Transfo::translate(Vec3_cu(1.f, 2.f, 3.f)) *
                       Transfo::rotate(Vec3_cu::unit_z(), g_pi / 6.f) *
                       Transfo::scale(Vec3_cu(2.f, 1.f, 1.f)))),
          o(picker.add(Transfo())), io(std::unique_ptr<Controller_viewport>(vp), nullptr)
    {
    }

    /// Selects d alone (it becomes the active element).
    void select(Data* d) { right_click(io, *vp, d); }

    void type(QKeyEvent e) { io.keyPressEvent(&e); }
    // One press per character and no releases. Return, Enter, Tab and Space do need release_key
    // afterwards, because a move is refused while one of them counts as held.
    void type(const std::string& keys)
    {
        for (char c : keys)
            type(chr(c));
    }
    void release_key(int k)
    {
        QKeyEvent e = key(k, QString(), Qt::NoModifier, QEvent::KeyRelease);
        io.keyReleaseEvent(&e);
    }
    /// The mouse goes to (x, y) with the buttons held; the cursor follows.
    void mouse_to(int x, int y, Qt::MouseButtons held = Qt::NoButton)
    {
        // Cursor and event must agree: a key typed after this move finds the mouse position
        // through the cursor alone.
        vp->_cursor = Vec2i_cu(x, y);
        QMouseEvent e = move(x, y, held);
        io.mouseMoveEvent(&e);
    }
    void click(int x, int y, Qt::MouseButton b)
    {
        vp->_cursor = Vec2i_cu(x, y);
        QMouseEvent p = press(x, y, b);
        io.mousePressEvent(&p);
        QMouseEvent r = release(x, y, b);
        io.mouseReleaseEvent(&r);
    }
    std::string status() const { return vp->_messages.empty() ? "" : vp->_messages.back(); }
    // Covers what a finished move has to reset, whether confirmed or cancelled. The latch of a
    // cancelling right click is left out on purpose of this check, since it is still set when the
    // move has already ended.
    bool idle() const
    {
        return io._move_mode == NO_MOVE && !vp->_tracking && io._move_cam &&
               io._axis_mode == VIEW_PLANE && !io._axis_line.show && io._typed_chars.empty();
    }

    Fake_viewport* vp;
    Fake_picker& picker;
    Fake_gizmo& gizmo;
    Data* a;
    Data* o;
    IO_Manipulation io;
};

} // namespace

TEST_F(Manip_fixture, g_r_s_start_their_move)
{
    const struct
    {
        char key;
        Move_t mode;
    } cases[] = {{'g', TRANSLATE}, {'r', ROTATE}, {'s', SCALE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        select(a);
        ASSERT_TRUE(gizmo._show);
        vp->_cursor = Vec2i_cu(500, 250);
        type(chr(c.key));
        EXPECT_EQ(io._move_mode, c.mode);
        EXPECT_TRUE(vp->_tracking);
        EXPECT_FALSE(io._move_cam);
        EXPECT_FALSE(gizmo._show);
        ASSERT_EQ(io._saved_transfos.size(), 1u);
        // The saved placement is an exact copy, which is what lets a cancel be compared bit for
        // bit later on.
        EXPECT_EQ(io._saved_transfos[0].second, a->frame());
        EXPECT_EQ(io._center_at_save, Vec3_cu(1.f, 2.f, 3.f));
        type(key(Qt::Key_Return));
        // Without this release Return would still count as held and the next round's key would
        // start nothing.
        release_key(Qt::Key_Return);
        EXPECT_TRUE(idle());
    }
}

TEST_F(Manip_fixture, moves_are_refused_with_an_empty_selection_or_a_held_key)
{
    // Nothing is selected yet, so there is nothing to move and the key is refused.
    type(chr('g'));
    EXPECT_EQ(io._move_mode, NO_MOVE);
    select(a);
    const struct
    {
        int held; // a key pressed (and kept) before g, or 0
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::NoModifier},
        {Qt::Key_Tab, Qt::NoModifier},    {Qt::Key_Space, Qt::NoModifier},
        {0, Qt::ControlModifier},         {0, Qt::AltModifier},
        {0, Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held ? c.held : int(c.mods));
        // The key stays down across both g and r, so neither of them may start a move.
        if (c.held) type(key(c.held));
        type(chr('g', c.mods));
        type(chr('r', c.mods));
        EXPECT_EQ(io._move_mode, NO_MOVE);
        if (c.held) release_key(c.held);
        // Tab toggled nothing: there is no active HRBF object.
        EXPECT_EQ(io._selection, Data_set{a});
    }
    // Starts at once after all the refusals, so none of the held keys or modifiers was left behind
    // as pressed.
    type(chr('g'));
    EXPECT_EQ(io._move_mode, TRANSLATE);
}

TEST_F(Manip_fixture, the_running_key_changes_nothing_and_another_restarts_from_the_save)
{
    select(a);
    const Transfo saved = a->frame();
    vp->_cursor = Vec2i_cu(500, 250);
    type(chr('g'));
    mouse_to(520, 240);
    const Transfo moved = a->frame();
    EXPECT_NE(moved, saved);
    // Repeating the running key must not restart the move, or the placement would jump back to the
    // saved one.
    type(chr('g'));
    EXPECT_EQ(a->frame(), moved);
    type("x3");
    EXPECT_FALSE(io._typed_chars.empty());
    // Switching from g to r drops the translation and the typed 3, but keeps the x constraint. The
    // rotation takes its reference from the cursor's present place, 520, and not from 500 where
    // the translation began.
    type(chr('r'));
    EXPECT_EQ(io._move_mode, ROTATE);
    EXPECT_EQ(a->frame(), saved);
    EXPECT_TRUE(io._typed_chars.empty());
    EXPECT_EQ(io._axis_mode, GX); // the constraint stays
    EXPECT_EQ(io._mouse_ref.x, 520.f);
}

TEST_F(Manip_fixture, axis_keys_cycle_through_global_local_and_none)
{
    select(a);
    type(chr('g'));
    const struct
    {
        char key;
        Axis_t mode;
        const char* status;
    } steps[] = {
        {'x', GX, "Translation | x: 0"},
        {'x', LX, "Translation | local x: 0"},
        {'x', VIEW_PLANE, "Translation | local view x/y: 0"},
        {'x', GX, "Translation | x: 0"},
        {'y', GY, "Translation | y: 0"},
        {'z', GZ, "Translation | z: 0"},
        {'z', LZ, "Translation | local z: 0"},
        {'y', GY, "Translation | y: 0"},
    };
    // Taken before the first axis key: the local directions expected below are those of the
    // selection's frame while it is still at its saved placement.
    const Transfo frame = io.transfo_frame_from_selection();
    for (const auto& st : steps) {
        SCOPED_TRACE(st.status);
        type(chr(st.key));
        EXPECT_EQ(io._axis_mode, st.mode);
        EXPECT_EQ(status(), st.status);
        EXPECT_EQ(vp->_messages.size(), 1u);
        // The guide line runs along the constraint through the pivot at the save.
        EXPECT_EQ(io._axis_line.show, st.mode != VIEW_PLANE);
        EXPECT_EQ(io._axis_line.color, Axis_constraint::color(st.mode));
        EXPECT_EQ(io._axis_line.org, Point_cu(1.f, 2.f, 3.f));
        EXPECT_TRUE(
            near(io._axis, Axis_constraint::direction(st.mode, frame, vp->_cam.get_dir()), 1e-3f));
    }
    // The first argument is the global mode of the pressed key, the second the current mode. From
    // the local mode of the same axis the cycle ends in no constraint; from a different axis it
    // starts at the new axis's global mode.
    EXPECT_EQ(IO_Manipulation::switch_axis_mode(GZ, LZ), VIEW_PLANE);
    EXPECT_EQ(IO_Manipulation::switch_axis_mode(GZ, GX), GZ);
}

TEST_F(Manip_fixture, return_enter_and_a_left_click_confirm)
{
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        select(a);
        vp->_cursor = Vec2i_cu(500, 250);
        type(chr('g'));
        type("x");
        mouse_to(560, 250);
        // Confirming must leave precisely this placement; it is not computed again when the move
        // ends.
        const Transfo moved = a->frame();
        EXPECT_NE(moved.get_translation().x, 1.f);
        if (how == 0) {
            type(key(Qt::Key_Return));
            release_key(Qt::Key_Return);
        } else if (how == 1) {
            type(key(Qt::Key_Enter));
            release_key(Qt::Key_Enter);
        } else {
            click(560, 250, Qt::LeftButton);
        }
        EXPECT_TRUE(idle());
        EXPECT_EQ(a->frame(), moved);
        EXPECT_TRUE(gizmo._show);
        EXPECT_TRUE(near(gizmo._frame.get_translation(), moved.get_translation(), 1e-6f));
        // Navigation is back.
        const Vec3_cu cam = vp->_cam.get_pos();
        // An arrow key shows that navigation really works again, beyond the flag that idle()
        // reads.
        type(key(Qt::Key_Up));
        EXPECT_NE(vp->_cam.get_pos(), cam);
    }
}

TEST_F(Manip_fixture, a_right_click_cancels_exactly_and_latches_until_released)
{
    select(a);
    const Transfo saved = a->frame();
    for (char mode : {'g', 'r', 's'}) {
        SCOPED_TRACE(mode);
        vp->_cursor = Vec2i_cu(480, 230);
        type(chr(mode));
        type("x2");
        mouse_to(530, 280);
        // Several steps on top of a typed value give rounding errors a chance to build up. Undoing
        // the steps one by one would come merely close to the start, so the exact match below
        // requires the saved placement itself to be put back.
        mouse_to(520, 320);
        EXPECT_NE(a->frame(), saved);
        vp->_cursor = Vec2i_cu(520, 320);
        QMouseEvent rp = press(520, 320, Qt::RightButton);
        io.mousePressEvent(&rp);
        EXPECT_EQ(a->frame(), saved); // bit for bit
        EXPECT_TRUE(idle());
        // The button that cancelled is still down. Going on to (600, 400) is far beyond the
        // distance that starts a drag, so without this latch the cancelled move would begin again
        // at once.
        EXPECT_TRUE(io._right_click_cancelled);
        EXPECT_TRUE(gizmo._show);
        // Dragging on with the button still down starts nothing.
        mouse_to(600, 400, Qt::RightButton);
        EXPECT_EQ(io._move_mode, NO_MOVE);
        QMouseEvent rr = release(600, 400, Qt::RightButton);
        io.mouseReleaseEvent(&rr);
        EXPECT_FALSE(io._right_click_cancelled);
    }
    // Pressed again, a drag does start.
    QMouseEvent rp = press(600, 400, Qt::RightButton);
    io.mousePressEvent(&rp);
    mouse_to(620, 400, Qt::RightButton);
    EXPECT_EQ(io._move_mode, TRANSLATE);
}

TEST_F(Manip_fixture, a_right_drag_starts_beyond_five_pixels)
{
    // The distance is the straight one and must exceed 5. The pair (3, 4) measures exactly 5 and
    // does not start, although its sides add up to 7; (4, 4) measures about 5.7 and does, although
    // neither side reaches 5.
    const struct
    {
        int dx, dy;
        bool starts;
    } cases[] = {{5, 0, false}, {3, 4, false}, {0, -5, false}, {6, 0, true}, {4, 4, true}};
    select(a);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        QMouseEvent rp = press(300, 300, Qt::RightButton);
        io.mousePressEvent(&rp);
        const Transfo before = a->frame();
        mouse_to(300 + c.dx, 300 + c.dy, Qt::RightButton);
        EXPECT_EQ(io._move_mode, c.starts ? TRANSLATE : NO_MOVE);
        EXPECT_EQ(a->frame(), before); // the first move only starts it
        if (c.starts) {
            EXPECT_TRUE(vp->_tracking);
            EXPECT_FALSE(gizmo._show);
            // Released, the selection still follows the mouse until a confirm.
            QMouseEvent rr = release(300 + c.dx, 300 + c.dy, Qt::RightButton);
            io.mouseReleaseEvent(&rr);
            EXPECT_EQ(io._move_mode, TRANSLATE);
            EXPECT_FALSE(gizmo._show);
            // No button is held now, yet the selection moves: once started, a drag goes on like a
            // move started with g.
            mouse_to(350, 310);
            EXPECT_NE(a->frame(), before);
            type(key(Qt::Key_Return));
            release_key(Qt::Key_Return);
            EXPECT_TRUE(idle());
        } else {
            QMouseEvent rr = release(300, 300, Qt::RightButton);
            io.mouseReleaseEvent(&rr);
        }
    }
}

TEST_F(Manip_fixture, backspace_puts_the_saved_placement_back_without_leaving)
{
    select(a);
    const Transfo saved = a->frame();
    type(chr('g'));
    // z moves from 3 to 3 + 4 = 7. Backspace then drops the number and the offset but keeps the
    // axis, so a new number could be typed straight away.
    type("z4");
    EXPECT_TRUE(near(a->frame().get_translation(), Vec3_cu(1.f, 2.f, 7.f), 1e-6f));
    type(key(Qt::Key_Backspace));
    EXPECT_EQ(a->frame(), saved);
    EXPECT_EQ(io._move_mode, TRANSLATE);
    EXPECT_TRUE(io._typed_chars.empty());
    EXPECT_EQ(io._axis_mode, GZ);
}

TEST_F(Manip_fixture, axis_translation_keeps_the_pivot_on_the_axis)
{
    select(a);
    vp->_cursor = Vec2i_cu(450, 200);
    type(chr('g'));
    type("x");
    // The first two points lie near opposite corners, to force long steps in both directions. The
    // cursor leaves the projected axis each time, and still y and z must stay at 2 and 3.
    for (const Vec2i_cu& p : {Vec2i_cu(10, 10), Vec2i_cu(790, 590), Vec2i_cu(455, 205)}) {
        mouse_to(p.x, p.y);
        const Vec3_cu t = a->frame().get_translation();
        EXPECT_NEAR(t.y, 2.f, 1e-4f);
        EXPECT_NEAR(t.z, 3.f, 1e-4f);
    }
    // Back where the move began, the pivot is back where it was (within a pixel).
    mouse_to(450, 200);
    EXPECT_NEAR(a->frame().get_translation().x, 1.f, 0.05f);
}

TEST_F(Manip_fixture, select_all_then_g_follows_the_cursor_without_running_away)
{
    // With 'a' nothing is active; the pivot must still be the selection's centre, or every step
    // would add the whole offset again.
    type(chr('a'));
    ASSERT_EQ(picker._active, nullptr);
    vp->_cursor = Vec2i_cu(400, 300);
    type(chr('g'));
    mouse_to(450, 300);
    const Transfo a1 = a->frame(), o1 = o->frame();
    // Going out to 500 and back to 450 must give the placements of the first visit. A step that
    // added to the previous one with a wrong pivot would end up somewhere else.
    mouse_to(500, 300);
    mouse_to(450, 300);
    expect_near(a->frame(), a1, 1e-4f);
    expect_near(o->frame(), o1, 1e-4f);
    // The centre of the two lies under the cursor minus the grab offset.
    const Point_cu c = vp->_cam.project(Point_cu(io.cog(io._selection)));
    // The grab offset is the gap between the cursor and the projected centre when the move began.
    // Keeping it stops the selection from jumping under the cursor at the first step; one pixel of
    // tolerance covers rounding.
    EXPECT_NEAR(c.x, 450.f - float(io._grab_offset.x), 1.f);
}

TEST_F(Manip_fixture, rotation_turns_with_the_cursor_about_the_pivot)
{
    select(o);
    vp->_cursor = Vec2i_cu(500, 300); // right of the projected pivot (400, 300)
    type(chr('r'));
    mouse_to(400, 400); // below it: a quarter turn clockwise on screen
    // The view direction +y points away from the viewer; a right-handed quarter turn about it
    // takes screen-right (+x) to screen-down (-z).
    EXPECT_TRUE(near(o->frame() * Vec3_cu::unit_x(), Vec3_cu(0.f, 0.f, -1.f), 1e-5f));
    const Transfo t = o->frame();
    mouse_to(400, 400); // no turn
    EXPECT_EQ(o->frame(), t);
    // With the cursor on the pivot the vector between them has no length and thus no angle. The
    // step has to be skipped, or the placement could fill with values that are not finite.
    mouse_to(400, 300); // onto the pivot: nothing, only the reference moves
    EXPECT_EQ(o->frame(), t);
    EXPECT_EQ(io._mouse_ref.x, 400.f);
    EXPECT_TRUE(o->frame().is_finite());
}

TEST_F(Manip_fixture, scale_follows_the_distance_ratio_and_restores_exactly)
{
    select(a);
    const Transfo saved = a->frame();
    const Point_cu c = vp->_cam.project(Point_cu(1.f, 2.f, 3.f));
    // project() counts y from the bottom and the mouse from the top, hence 600 - c.y. Rounding to
    // whole pixels makes the distances below approximate.
    const int cx = int(std::lround(c.x)), cy = int(std::lround(600.f - c.y));
    vp->_cursor = Vec2i_cu(cx + 50, cy);
    type(chr('s'));
    // The distance grows from about 50 to about 150 pixels, a factor near 3; the bound of 2.5
    // leaves room for the rounding.
    mouse_to(cx + 150, cy);
    EXPECT_GT(a->frame().x().norm(), saved.x().norm() * 2.5f);
    // At the starting distance the factor is 1 again. The match is exact because each step scales
    // the saved placement; scaling the current one back by a third would leave rounding errors.
    mouse_to(cx + 50, cy);
    EXPECT_EQ(a->frame(), saved);
}

TEST_F(Manip_fixture, scale_started_on_the_projected_pivot_counts_from_where_the_cursor_leaves)
{
    select(o);
    vp->_cursor = Vec2i_cu(400, 300); // exactly on the projected pivot
    type(chr('s'));
    // A starting distance of zero cannot serve as a divisor, so the reference has to wait until
    // the cursor leaves the pivot.
    EXPECT_EQ(io._scale_init_dist, 0.f);
    mouse_to(400, 300);
    EXPECT_EQ(o->frame(), Transfo());
    mouse_to(450, 300); // leaves it: this distance is the new reference
    EXPECT_EQ(o->frame(), Transfo());
    // 100 pixels against the reference of 50 taken in the step before gives a factor of 2.
    mouse_to(500, 300);
    expect_near(o->frame(), Transfo::scale(2.f), 1e-5f);
    // With no number typed a scale counts as 1, and its reciprocal is 1 too, so this stays finite
    // even after a start at distance zero.
    type("/");
    EXPECT_TRUE(o->frame().is_finite());
}

// The keys of a case build up one number, while each expected placement is the whole change from
// the saved one. After 2, a point and 5 the offset is 2.5, not 2 + 2.5, and the minus sign then
// turns it into -2.5.
TEST_F(Manip_fixture, typed_values_move_the_saved_placement_by_the_whole_amount)
{
    struct Step
    {
        const char* keys;
        const char* status;
        Transfo expected; // the placement, relative to the saved one (applied on its left)
        float tol = 1e-5f;
    };
    struct Case
    {
        char mode;
        std::vector<Step> steps;
    };
    const Transfo rz90 = Transfo::rotate(Vec3_cu(1.f, 2.f, 3.f), Vec3_cu::unit_z(), g_pi / 2.f);
    // Changing the axis keeps the typed 90 and applies it afresh to the saved placement, so this
    // turn replaces the one about z instead of following it.
    const Transfo ry90 = Transfo::rotate(Vec3_cu(1.f, 2.f, 3.f), Vec3_cu::unit_y(), g_pi / 2.f);
    // Hides the fixture's object of the same name: in this test o is A's pivot.
    const Vec3_cu o(1.f, 2.f, 3.f);
    // Scaling about a point moves it to the origin, scales, and moves it back. The point (2, 2, 3)
    // becomes (1, 0, 0), then (0.25, 0, 0), then (1.25, 2, 3), while the pivot itself stays put.
    const Transfo quarter = Transfo::translate(o) * Transfo::scale(0.25f) * Transfo::translate(-o);
    const Case cases[] = {
        {'g',
         // The axis key re-runs the mouse step at the cursor: within a pixel of the start.
         {{"x", "Translation | x: 0", Transfo(), 0.05f},
          {"2", "Translation | x: 2", Transfo::translate(Vec3_cu(2.f, 0.f, 0.f))},
          {".", "Translation | x: 2", Transfo::translate(Vec3_cu(2.f, 0.f, 0.f))},
          {"5", "Translation | x: 2.5", Transfo::translate(Vec3_cu(2.5f, 0.f, 0.f))},
          {"-", "Translation | x: -2.5", Transfo::translate(Vec3_cu(-2.5f, 0.f, 0.f))}}},
        {'g',
         {{"-", "Translation | local view x/y: 0", Transfo()},
          {"5", "Translation | local view x/y: 5", Transfo()}, // shown only, then dropped
          {"3", "Translation | local view x/y: 3", Transfo()}}},
        {'r',
         {{"z", "Rotation| z: 0", Transfo()},
          {"9", "Rotation| z: 9",
           Transfo::rotate(Vec3_cu(1.f, 2.f, 3.f), Vec3_cu::unit_z(), g_pi / 20.f)},
          {"0", "Rotation| z: 90", rz90},
          {"y", "Rotation| y: 90", ry90}}},
        {'s', {{"/", "Scale | x/y/z: 1", Transfo()}, {"4", "Scale | x/y/z: 0.25", quarter}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        select(a);
        const Transfo saved = a->frame();
        vp->_cursor = Vec2i_cu(300, 200);
        type(chr(c.mode));
        for (const Step& st : c.steps) {
            SCOPED_TRACE(st.keys);
            type(st.keys);
            EXPECT_EQ(status(), st.status);
            EXPECT_EQ(vp->_messages.size(), 1u);
            expect_near(a->frame(), st.expected * saved, st.tol);
        }
        QMouseEvent rp = press(300, 200, Qt::RightButton); // cancel
        // Cancelling puts the saved placement back, so the next case starts from the same pivot
        // that the expected transformations were built for.
        io.mousePressEvent(&rp);
        QMouseEvent rr = release(300, 200, Qt::RightButton);
        io.mouseReleaseEvent(&rr);
        EXPECT_EQ(a->frame(), saved);
    }
}

TEST_F(Manip_fixture, typed_half_along_a_local_axis_halves_the_saved_placement)
{
    // Typing 0.5 passes through 0 and "0.": the frame is flat for a while, and the next scale
    // must still start from the saved placement.
    select(a);
    const Transfo saved = a->frame();
    type(chr('s'));
    type("xx");
    EXPECT_EQ(status(), "Scale | local x: 1");
    type("0");
    EXPECT_TRUE(a->frame().is_finite());
    // The zero factor flattens the local x axis completely. Nothing could be recovered from this
    // placement by scaling it further.
    EXPECT_NEAR(a->frame().x().norm(), 0.f, 1e-6f);
    type(".");
    EXPECT_TRUE(a->frame().is_finite());
    type("5");
    EXPECT_EQ(status(), "Scale | local x: 0.5");
    // The factor stands on the right of the saved placement, so it works along the object's own x
    // axis: that axis had length 2 from the stretch and now has length 1.
    expect_near(a->frame(), saved * Transfo::scale(Vec3_cu(0.5f, 1.f, 1.f)), 1e-5f);
}

TEST_F(Manip_fixture, reciprocal_of_zero_shows_undef_and_moves_nothing)
{
    select(a);
    type(chr('g'));
    type("x");
    // Taken after the axis key, because that key runs a mouse step that may already shift the
    // object slightly.
    const Transfo before = a->frame();
    type("/");
    EXPECT_EQ(status(), "Translation | x: undef");
    EXPECT_EQ(a->frame(), before);
    // The slash stays in force although its first result was undefined: the typed 4 is read as 1 /
    // 4 = 0.25.
    type("4");
    EXPECT_EQ(status(), "Translation | x: 0.25");
    EXPECT_TRUE(a->frame().is_finite());
}

TEST_F(Manip_fixture, the_status_line_replaces_older_messages)
{
    select(a);
    type(key(Qt::Key_1, "1")); // the view name
    ASSERT_EQ(vp->_messages.size(), 1u);
    type(chr('g'));
    type("y");
    // The whole list is compared, so the name of the view must be gone and not merely be followed
    // by the status.
    EXPECT_EQ(vp->_messages, std::vector<std::string>{"Translation | y: 0"});
}
