#include "qt_gui/io_interface.hpp"

#include "rendering/camera.hpp"

#include <gtest/gtest.h>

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
        io.offer_focus_out(&p);
        EXPECT_EQ(hook.calls, (std::vector<std::string>{"press", "release", "move", "wheel",
                                                        "key_press", "key_release", "focus_out"}));
    }
}

TEST(IO_interface, picker_without_hook_consumes_nothing)
{
    IO_interface io(nullptr);
    Plain_picker p;
    EXPECT_FALSE(io.offer_mouse_press(&p, nullptr));
    EXPECT_FALSE(io.offer_key_press(&p, nullptr));
    EXPECT_FALSE(io.offer_mouse_press(nullptr, nullptr));
    io.offer_focus_out(&p);
}
