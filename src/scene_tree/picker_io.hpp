#pragma once

class IO_interface;
class QMouseEvent;
class QWheelEvent;
class QKeyEvent;

/// Event hooks of a picker: the viewport controller offers every mouse, wheel and key event here
/// first (after storing itself in _io) and handles nothing more of an event a hook consumes.
/// The base versions consume nothing.
class Picker_io
{
public:
    Picker_io() : _io(nullptr) {}
    virtual ~Picker_io() {}

    virtual bool mouse_press(QMouseEvent*) { return false; }
    virtual bool mouse_release(QMouseEvent*) { return false; }
    virtual bool mouse_move(QMouseEvent*) { return false; }
    virtual bool wheel(QWheelEvent*) { return false; }
    virtual bool key_press(QKeyEvent*) { return false; }
    virtual bool key_release(QKeyEvent*) { return false; }

    /// The viewport lost the keyboard focus: key releases will not be seen, so a hook that tracks
    /// held keys forgets them here.
    virtual void focus_out() {}

    /// The controller that offers the current event (not owned).
    IO_interface* _io;
};
