/*
 * The first tests hand events to a picker's hook through the offer calls and check what comes
 * back; the later ones feed hand-built Qt mouse and key events straight into the controller's
 * handlers and read its public fields. No window or event loop takes part. A recording hook notes
 * the order of calls and the controller it finds stored in itself, while the fixture supplies a
 * camera with a known viewport so that flipped y positions can be predicted. State carries over
 * from one event to the next within a test, so the order of presses, moves and releases matters.
 */
#include "qt_gui/io_interface.hpp"

#include "rendering/camera.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records which hook ran, with which controller, and consumes as told.
struct Recording_io : public Picker_io
{
    bool mouse_press(QMouseEvent*) override { return note("press"); }
    bool mouse_release(QMouseEvent*) override { return note("release"); }
    bool mouse_move(QMouseEvent*) override { return note("move"); }
    bool wheel(QWheelEvent*) override { return note("wheel"); }
    bool key_press(QKeyEvent*) override { return note("key_press"); }
    bool key_release(QKeyEvent*) override { return note("key_release"); }
    void focus_out() override { note("focus_out"); }

    // The hooks above all come through here, so one switch decides their answers. _io is copied
    // while the call is running, which shows that the controller had stored itself before it
    // called the hook, not afterwards.
    bool note(const char* what)
    {
        calls.push_back(what);
        seen_io = _io;
        return consume;
    }
    std::vector<std::string> calls;
    IO_interface* seen_io = nullptr;
    bool consume = false;
};

// Does nothing beyond letting a Picker be created, and leaves _picker_io as the base class sets
// it. The test without a hook relies on that default.
struct Plain_picker : public Picker
{
    void transform(const Data_set&, const Transfo&) override {}
    void save_transform(const Data_set&, Saved_frames&) override {}
    void load_transform(const Saved_frames&) override {}
    bool select(Data_set&, const Vec2i_cu&, const Params&) override { return false; }
    void set_selected(const Data_set&, bool) override {}
    void set_selected_all(bool) override {}
    void paste(Data_set_copy&) override {}
    void remove(const Data_set&) override {}
    void set_parent(const Data_set&, Data*) override {}
};

} // namespace

TEST(IO_interface, offers_each_event_to_the_hook_with_itself_stored)
{
    Camera cam;
    IO_interface io(&cam);
    EXPECT_EQ(io._cam, &cam);
    Plain_picker p;
    Recording_io hook;
    p._picker_io = &hook;
    // Both answers are tried, so an offer that returned a fixed value would fail one of the
    // rounds. Null events will do, because the hook ignores its argument.
    for (bool consume : {false, true}) {
        hook.consume = consume;
        hook.calls.clear();
        EXPECT_EQ(io.offer_mouse_press(&p, nullptr), consume);
        EXPECT_EQ(hook.seen_io, &io);
        EXPECT_EQ(io.offer_mouse_release(&p, nullptr), consume);
        EXPECT_EQ(io.offer_mouse_move(&p, nullptr), consume);
        EXPECT_EQ(io.offer_wheel(&p, nullptr), consume);
        EXPECT_EQ(io.offer_key_press(&p, nullptr), consume);
        EXPECT_EQ(io.offer_key_release(&p, nullptr), consume);
        // focus_out returns nothing, so consume has no effect here and just the call itself is
        // checked.
        io.offer_focus_out(&p);
        EXPECT_EQ(hook.calls, (std::vector<std::string>{"press", "release", "move", "wheel",
                                                        "key_press", "key_release", "focus_out"}));
    }
}

TEST(IO_interface, picker_without_hook_consumes_nothing)
{
    IO_interface io(static_cast<Camera*>(nullptr));
    Plain_picker p;
    EXPECT_FALSE(io.offer_mouse_press(&p, nullptr));
    EXPECT_FALSE(io.offer_key_press(&p, nullptr));
    // A null picker gets the same answer as a picker with no hook.
    EXPECT_FALSE(io.offer_mouse_press(nullptr, nullptr));
    io.offer_focus_out(&p);
}

namespace {

// b is the button that caused the event and held the set that is down after it, as Qt counts them:
// a press includes its own button in held, a release leaves it out, and a move passes Qt::NoButton
// for b.
QMouseEvent mouse(QEvent::Type t, int x, int y, Qt::MouseButton b, Qt::MouseButtons held,
                  Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return QMouseEvent(t, QPointF(x, y), b, held, m);
}

struct Controller_fixture : public testing::Test
{
    // io holds the camera's address, so it sees this viewport although it was built before this
    // body ran. The height of 600 fixes the flipped positions: a mouse y of 100 becomes 600 - 100
    // = 500.
    Controller_fixture() { cam.set_viewport(0, 0, 800, 600); }
    Camera cam;
    IO_interface io{&cam};
};

} // namespace

TEST_F(Controller_fixture, only_the_latest_pressed_button_counts_as_held)
{
    QMouseEvent left = mouse(QEvent::MouseButtonPress, 10, 0, Qt::LeftButton, Qt::LeftButton);
    io.mousePressEvent(&left);
    EXPECT_TRUE(io._is_left_pressed);
    // y grows upwards from the bottom edge of the 600 pixel high viewport.
    EXPECT_EQ(io._old_x, 10.f);
    EXPECT_EQ(io._old_y, 600.f);

    QMouseEvent right =
        mouse(QEvent::MouseButtonPress, 20, 100, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    // The event names both buttons as held, yet the left flag has to drop: the flags come from the
    // button that caused the event, not from the held set.
    io.mousePressEvent(&right);
    EXPECT_TRUE(io._is_right_pressed);
    EXPECT_FALSE(io._is_left_pressed);
    EXPECT_FALSE(io._is_mid_pressed);
    EXPECT_EQ(io._old_y, 500.f);

    QMouseEvent up = mouse(QEvent::MouseButtonRelease, 20, 100, Qt::RightButton, Qt::LeftButton);
    io.mouseReleaseEvent(&up);
    // The left button is still down, but its flag went with the right press.
    EXPECT_FALSE(io._is_right_pressed || io._is_left_pressed || io._is_mid_pressed);
}

TEST_F(Controller_fixture, middle_press_chooses_the_turntable_sign_from_the_camera_up)
{
    for (const auto& [up, sign] : {std::pair<Vec3_cu, float>{Vec3_cu(0, 0.6f, 0.8f), -1.f},
                                   {Vec3_cu(0, 1, 0), 1.f},
                                   {Vec3_cu(0, 0.6f, -0.8f), 1.f}}) {
        // The sign depends on the z of the up vector: 0.8 gives -1, while 0 and -0.8 give 1, so a
        // level up vector counts with the downward ones.
        cam._y = up;
        QMouseEvent mid = mouse(QEvent::MouseButtonPress, 0, 0, Qt::MiddleButton, Qt::MiddleButton);
        io.mousePressEvent(&mid);
        EXPECT_TRUE(io._is_mid_pressed);
        EXPECT_EQ(io._turntable_sign, sign) << up.z;
    }
}

TEST_F(Controller_fixture, moves_keep_the_last_position_also_while_navigation_is_off)
{
    QMouseEvent mid = mouse(QEvent::MouseButtonPress, 5, 5, Qt::MiddleButton, Qt::MiddleButton);
    io.mousePressEvent(&mid);
    // The press left (5, 595) as the last position. The move must replace it with (40, 550)
    // although navigation is off.
    io._move_cam = false;
    QMouseEvent move =
        mouse(QEvent::MouseMove, 40, 50, Qt::NoButton, Qt::MiddleButton, Qt::AltModifier);
    io.mouseMoveEvent(&move);
    EXPECT_EQ(io._old_x, 40.f);
    EXPECT_EQ(io._old_y, 550.f);
    // Alt, Ctrl and Shift follow the modifiers of every event.
    EXPECT_TRUE(io._is_alt_pressed);
    EXPECT_FALSE(io._is_ctrl_pressed);
}

TEST_F(Controller_fixture, held_key_flags_follow_presses_and_releases_which_pass_on)
{
    const std::vector<std::pair<int, bool IO_interface::*>> keys = {
        {Qt::Key_Space, &IO_interface::_is_space_pressed},
        {Qt::Key_Tab, &IO_interface::_is_tab_pressed},
        {Qt::Key_Return, &IO_interface::_is_return_pressed},
        {Qt::Key_Enter, &IO_interface::_is_enter_pressed},
        {Qt::Key_Shift, &IO_interface::_is_shift_pressed},
        {Qt::Key_Control, &IO_interface::_is_ctrl_pressed},
        {Qt::Key_Alt, &IO_interface::_is_alt_pressed},
    };
    for (bool move_cam : {true, false}) {
        io._move_cam = move_cam;
        for (const auto& [key, flag] : keys) {
            SCOPED_TRACE(key);
            // The event carries no modifier even when the key is Shift, Control or Alt, so their
            // flags must be set from the key itself. Qt creates events as accepted, so the handler
            // has to ignore this one for the check below to hold.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            io.keyPressEvent(&press);
            EXPECT_TRUE(io.*flag);
            // Never accepted: the main window's own keys see every press.
            EXPECT_FALSE(press.isAccepted());
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            io.keyReleaseEvent(&release);
            EXPECT_FALSE(io.*flag);
            EXPECT_FALSE(release.isAccepted());
        }
    }
    QKeyEvent other(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier);
    io.keyPressEvent(&other);
    EXPECT_FALSE(other.isAccepted());
}
