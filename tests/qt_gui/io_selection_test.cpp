#include "qt_gui/io_manipulation.hpp"

#include "support/fake_viewport.hpp"
#include "support/expect_transfo.hpp"
#include "support/geometry_near.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Fake_events;
using namespace EIO_Selection;

namespace {

const float g_pi = 3.14159265f;

/// The selection part of the viewport controller on a stand-in viewport with two objects A and B
/// and a sample S, nothing selected.
struct Selection_fixture : public testing::Test
{
    // The viewport is created first because the picker, the gizmo and the three elements are
    // reached through it; io then takes ownership, so the fixture must not delete vp.
    // Initialization follows the declaration order of the members, so io has to stay declared
    // after them. A is turned 30 degrees about z so that its x axis, about (0.87, 0.5, 0), can be
    // told from the world's.
    Selection_fixture()
        : vp(new Fake_viewport), picker(vp->_picker), gizmo(vp->_gizmo),
          a(picker.add(Transfo::translate(Vec3_cu(1.f, 2.f, 3.f)) *
                       Transfo::rotate(Vec3_cu::unit_z(), g_pi / 6.f))),
          b(picker.add(Transfo::translate(Vec3_cu(-3.f, 0.f, 1.f)))),
          s(picker.add(Transfo::translate(Vec3_cu(0.f, 0.f, 5.f)), EData::HRBF_SAMPLE)),
          io(std::unique_ptr<Controller_viewport>(vp), nullptr)
    {
        // The lambda is called directly during the emission, so emitted is already up to date when
        // an event handler returns.
        QObject::connect(&io, &IO_Selection::selected, [this](Obj* o) { emitted.push_back(o); });
    }

    // The hit is what the picker will report, nullptr standing for a miss. The call inside must
    // stay qualified, since the plain name would find this member instead of the helper.
    void right_click(Data* hit, Qt::KeyboardModifiers m = Qt::NoModifier, int x = 100, int y = 80)
    {
        Fake_events::right_click(io, *vp, hit, m, x, y);
    }

    void type(QKeyEvent e) { io.keyPressEvent(&e); }

    Fake_viewport* vp;
    Fake_picker& picker;
    Fake_gizmo& gizmo;
    Data* a;
    Data* b;
    Data* s;
    IO_Manipulation io;
    std::vector<Obj*> emitted;
};

} // namespace

TEST_F(Selection_fixture, right_click_table)
{
    // The hit and shift fields are the input of a click; selection, active and signal are the
    // state expected after it.
    struct Step
    {
        const char* name;
        Data* hit;
        bool shift;
        Data_set selection;
        Data* active;
        bool signal;
    };
    // One session: each click starts from what the one before left.
    const Step steps[] = {
        {"hit A", a, false, {a}, a, true},
        {"miss keeps everything", nullptr, false, {a}, a, false},
        {"shift adds B, which becomes active", b, true, {a, b}, b, true},
        {"shift on selected A removes it, yet makes it active", a, true, {b}, a, true},
        {"plain hit replaces the selection", b, false, {b}, b, true},
        {"shift miss changes nothing", nullptr, true, {b}, b, false},
        {"a sample: selected and active, no signal", s, false, {s}, s, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        // Cleared before each click so that the count below covers this step alone.
        emitted.clear();
        right_click(st.hit, st.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(io._selection, st.selection);
        EXPECT_EQ(picker._selected, st.selection);
        EXPECT_EQ(picker._active, st.active);
        EXPECT_EQ(emitted.size(), st.signal ? 1u : 0u);
        if (st.signal) {
            EXPECT_EQ(static_cast<Data*>(emitted[0]), st.active);
        }
        // The gizmo stands at the centre of the selection with the active element's axes.
        EXPECT_TRUE(gizmo._show);
        // Position and axes may come from different elements. After the fourth step only B is
        // selected but A is active, so the gizmo stands at (-3, 0, 1) with A's tilted axes.
        const Transfo f = gizmo._frame;
        EXPECT_TRUE(near(f.get_translation(), io.cog(st.selection), 1e-6f));
        EXPECT_TRUE(near(f.x(), st.active->frame().x(), 1e-6f));
        EXPECT_EQ(gizmo._old_mouse, Vec2i_cu(100, 80));
    }
    // The pick saw the press position (y from the top) and a copy of the camera.
    EXPECT_EQ(picker._last_pick, Vec2i_cu(100, 80));
    EXPECT_EQ(picker._last_params.camera.get_pos(), vp->_cam.get_pos());
}

TEST_F(Selection_fixture, gizmo_follows_the_orientation_setting)
{
    right_click(a);
    for (Dir_t d : {GLOBAL, LOCAL, NORMAL, VIEW}) {
        io._gizmo_dir = d;
        const Transfo f = io.transfo_frame_from_selection();
        // GLOBAL gives the world axes and VIEW those of the camera, while LOCAL and NORMAL both
        // give the axes of the single selected object. The position stays at A in all four cases.
        const Transfo expected_axes = d == GLOBAL ? Transfo()
                                      : d == VIEW ? vp->_cam.get_frame()
                                                  : a->frame();
        EXPECT_TRUE(near(f.get_mat3().x(), expected_axes.x(), 1e-6f)) << d;
        EXPECT_TRUE(near(f.get_translation(), a->frame().get_translation(), 1e-6f));
    }
    // With both selected the centre would be (-1, 1, 2); the ACTIVE pivot puts the frame on B, the
    // element clicked last.
    io._gizmo_pivot = ACTIVE;
    right_click(b, Qt::ShiftModifier);
    EXPECT_EQ(io.transfo_frame_from_selection().get_translation(), Vec3_cu(-3.f, 0.f, 1.f));
}

TEST_F(Selection_fixture, empty_selection_hides_the_gizmo_and_has_a_usable_centre)
{
    right_click(a);
    right_click(a, Qt::ShiftModifier); // A leaves the selection and stays active
    EXPECT_TRUE(io._selection.empty());
    EXPECT_EQ(picker._active, a);
    EXPECT_FALSE(gizmo._show);
    // No element is left to average here, so this guards against a division by zero reaching the
    // gizmo as a non-finite frame.
    EXPECT_TRUE(io.transfo_frame_from_selection().is_finite());
    EXPECT_EQ(io.cog(Data_set()), Vec3_cu());

    right_click(a);
    type(chr('a')); // deselect all: the picker keeps its active element
    EXPECT_EQ(picker._active, a);
    EXPECT_FALSE(gizmo._show);
}

TEST_F(Selection_fixture, without_active_element_the_frame_is_world_axes_at_the_centre)
{
    // With nothing selected the key selects everything, the sample included, but makes no element
    // active, and the gizmo stays hidden although the selection is not empty.
    type(chr('a'));
    EXPECT_EQ(io._selection, picker._selected);
    EXPECT_EQ(io._selection.size(), 3u);
    EXPECT_EQ(picker._active, nullptr);
    EXPECT_FALSE(gizmo._show);
    const Transfo f = io.transfo_frame_from_selection();
    EXPECT_TRUE(near(f.get_mat3().x(), Vec3_cu::unit_x(), 0.f));
    // The mean of the three positions: x = (1 - 3 + 0) / 3, y = (2 + 0 + 0) / 3, z = (3 + 1 + 5) /
    // 3.
    EXPECT_TRUE(near(f.get_translation(), Vec3_cu(-2.f / 3.f, 2.f / 3.f, 3.f), 1e-6f));
}

TEST_F(Selection_fixture, gizmo_grab_drag_and_release)
{
    right_click(a);
    gizmo._next_slide = TRS::translation(Vec3_cu(0.f, 0.f, 1.f));
    const Transfo a0 = a->frame();

    QMouseEvent lp = press(300, 200, Qt::LeftButton);
    io.mousePressEvent(&lp);
    EXPECT_TRUE(io._is_gizmo_grabbed);
    EXPECT_EQ(gizmo._selects, 1);

    for (int i = 1; i <= 2; ++i) {
        QMouseEvent mv = move(300 + i, 200, Qt::LeftButton);
        io.mouseMoveEvent(&mv);
        // Slides add up from one move to the next: A starts at z = 3 and stands at 4, then 5. The
        // slide multiplies from the left, so it acts along the world axes and not along A's turned
        // ones.
        expect_near(a->frame(), Transfo::translate(Vec3_cu(0.f, 0.f, float(i))) * a0, 1e-5f);
        EXPECT_TRUE(near(gizmo._frame.get_translation(), a->frame().get_translation(), 1e-5f));
        EXPECT_EQ(gizmo._old_mouse, Vec2i_cu(300 + i, 200));
        // The gizmo's reference frame has to advance with the object, or the next slide would be
        // measured from an outdated place.
        expect_near(gizmo._old_frame, a->frame(), 1e-5f);
    }

    // A slide that comes out of a degenerate position is not applied.
    const Transfo before = a->frame();
    // Two unusable slides follow in turn, a rotation about a zero-length axis and then an infinite
    // translation. The comparison with the earlier frame is exact because neither may change A at
    // all.
    gizmo._next_slide = TRS::rotation(Vec3_cu(0.f, 0.f, 0.f), 1.f);
    QMouseEvent bad = move(310, 200, Qt::LeftButton);
    io.mouseMoveEvent(&bad);
    gizmo._next_slide = TRS::translation(Vec3_cu(std::numeric_limits<float>::infinity(), 0, 0));
    io.mouseMoveEvent(&bad);
    EXPECT_EQ(a->frame(), before);
    EXPECT_TRUE(gizmo._frame.is_finite());

    QMouseEvent lr = release(310, 200, Qt::LeftButton);
    io.mouseReleaseEvent(&lr);
    EXPECT_FALSE(io._is_gizmo_grabbed);
    EXPECT_EQ(gizmo._resets, 1);
    EXPECT_EQ(gizmo._old_mouse, Vec2i_cu(-1, -1)); // placed afresh
}

TEST_F(Selection_fixture, right_press_while_a_gizmo_part_is_held_picks_nothing)
{
    right_click(a);
    QMouseEvent lp = press(300, 200, Qt::LeftButton);
    io.mousePressEvent(&lp);
    ASSERT_TRUE(io._is_gizmo_grabbed);
    // The count is taken after the setup click, which has already picked once. B is then prepared
    // as the hit, so a pick made by mistake would also show up in the selection.
    const int picks = picker._picks;
    picker._next_hit = Data_set{b};
    QMouseEvent rp = press(40, 50, Qt::RightButton);
    io.mousePressEvent(&rp);
    EXPECT_EQ(picker._picks, picks);
    EXPECT_EQ(io._selection, Data_set{a});
    // The press is still noted as the last mouse position, even though it selects nothing.
    EXPECT_EQ(gizmo._old_mouse, Vec2i_cu(40, 50));
}

TEST_F(Selection_fixture, left_press_while_the_gizmo_is_not_drawn_grabs_nothing)
{
    right_click(a);
    // Selecting A has already set the gizmo's own _show; this separate viewport flag must be
    // enough to keep the press from reaching the gizmo, hence zero calls to its select.
    vp->_draw_gizmo = false;
    QMouseEvent lp = press(300, 200, Qt::LeftButton);
    io.mousePressEvent(&lp);
    EXPECT_FALSE(io._is_gizmo_grabbed);
    EXPECT_EQ(gizmo._selects, 0);
}

// The key clears when something is selected and selects all when nothing is, so the same key gives
// opposite results in the two halves.
TEST_F(Selection_fixture, select_all_toggles)
{
    right_click(a);
    type(chr('a'));
    EXPECT_TRUE(io._selection.empty());
    EXPECT_TRUE(picker._selected.empty());
    type(chr('a'));
    EXPECT_EQ(io._selection, Data_set({a, b, s}));
}

TEST_F(Selection_fixture, delete_removes_the_selection_and_hides_the_gizmo)
{
    right_click(a);
    right_click(b, Qt::ShiftModifier);
    type(key(Qt::Key_Delete));
    EXPECT_TRUE(io._selection.empty());
    EXPECT_TRUE(picker._selected.empty());
    EXPECT_EQ(picker._active, nullptr);
    EXPECT_EQ(picker._all.size(), 1u); // only the sample is left
    EXPECT_FALSE(gizmo._show);
    // Nothing selected: a second Delete, a move and a right click miss touch nothing deleted.
    type(key(Qt::Key_Delete));
    type(chr('g'));
    right_click(nullptr);
    EXPECT_EQ(io._move_mode, NO_MOVE);
}

TEST_F(Selection_fixture, alt_g_resets_the_placement_and_replaces_the_gizmo)
{
    right_click(a);
    // Resetting gives A the identity frame, and the gizmo must be placed again on it rather than
    // stay at (1, 2, 3).
    type(key(Qt::Key_G, "g", Qt::AltModifier));
    EXPECT_EQ(a->frame(), Transfo());
    EXPECT_TRUE(gizmo._show);
    EXPECT_EQ(gizmo._frame, Transfo());
}

TEST_F(Selection_fixture, ctrl_p_parents_the_selection_under_the_active_element)
{
    type(key(Qt::Key_P, "p", Qt::ControlModifier)); // nothing selected, nothing active
    EXPECT_EQ(picker._parent, nullptr);
    right_click(a);
    right_click(b, Qt::ShiftModifier);
    // With Control held the event text can be the control character instead of the letter, so the
    // shortcut has to be recognized by its key code.
    type(key(Qt::Key_P, "\x10", Qt::ControlModifier));
    EXPECT_EQ(picker._parent, b);
    // The picker receives the whole selection, with the new parent B still in it.
    EXPECT_EQ(picker._parented, Data_set({a, b}));
}

TEST_F(Selection_fixture, dot_glides_the_camera_to_the_selection_or_the_origin)
{
    type(chr('.'));
    EXPECT_EQ(vp->_anim_target, Vec3_cu());
    right_click(a);
    right_click(b, Qt::ShiftModifier);
    type(chr('.'));
    // The target is the centre of A and B: ((1 - 3) / 2, (2 + 0) / 2, (3 + 1) / 2).
    EXPECT_TRUE(near(vp->_anim_target, Vec3_cu(-1.f, 1.f, 2.f), 1e-6f));
    EXPECT_EQ(vp->_anims, 2);
}

TEST_F(Selection_fixture, idle_keys_do_nothing_while_a_keyboard_transform_runs)
{
    right_click(a);
    type(chr('g'));
    ASSERT_EQ(io._move_mode, TRANSLATE);
    // Taken once the move is running, so the later comparison covers only the keys and the wheel,
    // several of which would change the selection or the camera when idle.
    const Vec3_cu cam = vp->_cam.get_pos();
    type(chr('a'));
    type(key(Qt::Key_Delete));
    type(key(Qt::Key_Tab));
    type(key(Qt::Key_1, "1"));
    type(key(Qt::Key_Up));
    QWheelEvent w = wheel(120);
    io.wheelEvent(&w);
    EXPECT_EQ(io._selection, Data_set{a});
    EXPECT_EQ(picker._all.size(), 3u);
    EXPECT_EQ(vp->_cam.get_pos(), cam);
}

namespace {

/// A hook that consumes everything offered to it.
struct Greedy_hook : public Picker_io
{
    // The comma expression counts the call and then returns true, which tells the controller that
    // the event is consumed.
    bool mouse_press(QMouseEvent*) override { return ++n, true; }
    bool mouse_release(QMouseEvent*) override { return ++n, true; }
    bool mouse_move(QMouseEvent*) override { return ++n, true; }
    bool wheel(QWheelEvent*) override { return ++n, true; }
    bool key_press(QKeyEvent*) override { return ++n, true; }
    bool key_release(QKeyEvent*) override { return ++n, true; }
    int n = 0;
};

} // namespace

TEST_F(Selection_fixture, a_consumed_event_gets_no_selection_or_camera_handling)
{
    Greedy_hook hook;
    picker._picker_io = &hook;
    picker._next_hit = Data_set{a};
    QMouseEvent p = press(10, 10, Qt::RightButton);
    io.mousePressEvent(&p);
    EXPECT_FALSE(io._is_right_pressed);
    EXPECT_EQ(picker._picks, 0);
    // The controller hands itself to the hook when it offers an event.
    EXPECT_EQ(hook._io, &io);
    QKeyEvent k = key(Qt::Key_Shift);
    k.setAccepted(true);
    io.keyPressEvent(&k);
    EXPECT_FALSE(io._is_shift_pressed);
    EXPECT_TRUE(k.isAccepted()); // not passed on to the main window
    QKeyEvent up = key(Qt::Key_Up);
    const Vec3_cu cam = vp->_cam.get_pos();
    io.keyPressEvent(&up);
    EXPECT_EQ(vp->_cam.get_pos(), cam);
    // One mouse press and two key presses were offered, and each reached the hook once.
    EXPECT_EQ(hook.n, 3);
    // The hook is a local that dies before the fixture's controller and viewport, so the picker
    // must not keep pointing to it.
    picker._picker_io = nullptr;
}

TEST_F(Selection_fixture, navigation_runs_through_the_controller)
{
    vp->_pivot = Vec3_cu(0.f, 0.f, 0.f);
    QWheelEvent w = wheel(120);
    io.wheelEvent(&w);
    // One wheel step brings the camera from y = -20 to -17.6; with a button held, the second step
    // leaves it there.
    EXPECT_NEAR(vp->_cam.get_pos().y, -20.f + 2.4f, 1e-5f);
    QWheelEvent held = wheel(120, Qt::LeftButton);
    io.wheelEvent(&held);
    EXPECT_NEAR(vp->_cam.get_pos().y, -17.6f, 1e-5f);

    type(key(Qt::Key_1, "1"));
    // The front view keeps the distance of 17.6 to the pivot at the origin.
    EXPECT_TRUE(near(vp->_cam.get_pos(), Vec3_cu(0.f, -17.6f, 0.f), 1e-4f));
    ASSERT_EQ(vp->_messages.size(), 1u);
    EXPECT_EQ(vp->_messages[0], "[time] front");
    type(key(Qt::Key_7, "\x37", Qt::ControlModifier));
    EXPECT_EQ(vp->_messages.back(), "[time] bottom");
    EXPECT_EQ(vp->_cam.get_dir(), Vec3_cu(0.f, 0.f, 1.f));

    // A Shift + middle drag pans camera and pivot together.
    QMouseEvent mp = press(400, 300, Qt::MiddleButton);
    io.mousePressEvent(&mp);
    QMouseEvent mv = move(420, 310, Qt::MiddleButton, Qt::ShiftModifier);
    const Vec3_cu cam0 = vp->_cam.get_pos();
    io.mouseMoveEvent(&mv);
    // The pivot started at the origin, so its new position equals the camera's displacement. The
    // length check after it rules out that both simply stayed where they were.
    EXPECT_TRUE(near(vp->_pivot, vp->_cam.get_pos() - cam0, 1e-4f));
    EXPECT_GT(vp->_pivot.norm(), 0.1f);
    EXPECT_EQ(io._old_x, 420.f);
    // The stored y is counted from the bottom: 310 from the top becomes 290, the two adding up to
    // 600.
    EXPECT_EQ(io._old_y, 290.f);
}

TEST(Controller_start, first_switch_to_perspective_restores_the_camera_near_plane)
{
    // A camera already orthographic when the controller is built: the near plane to restore is
    // the camera's own, and the last mouse position starts at the corner.
    Fake_viewport* vp = new Fake_viewport;
    // The camera is set up before the controller exists because the constructor reads it; the
    // fixture would build the controller too early for that.
    vp->_cam.set_ortho(true);
    vp->_cam.set_near(3.f);
    IO_Manipulation io(std::unique_ptr<Controller_viewport>(vp), nullptr);
    EXPECT_EQ(io._old_x, 0.f);
    EXPECT_EQ(io._old_y, 0.f);
    EXPECT_EQ(io._saved_near, 3.f);
    QKeyEvent five = key(Qt::Key_5, "5");
    io.keyPressEvent(&five);
    EXPECT_FALSE(vp->_cam.is_ortho());
    EXPECT_EQ(vp->_cam.get_near(), 3.f);
}
