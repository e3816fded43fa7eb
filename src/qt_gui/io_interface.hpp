#ifndef QV_QT_GUI_IO_INTERFACE_HPP
#define QV_QT_GUI_IO_INTERFACE_HPP

#include "scene_tree/picker.hpp"
#include "scene_tree/picker_io.hpp"

class Camera;
class QMouseEvent;
class QWheelEvent;
class QKeyEvent;

/// A viewport's event controller, as far as a picker's event hook sees it: the hook reaches the
/// viewport's camera through _cam.
///
/// The offer_* helpers are the order in which a controller shows an event to the current
/// picker's hook: it stores itself in the hook's _io, then calls the matching hook; a true
/// result means the hook consumed the event and the controller must handle nothing more of it.
class IO_interface
{
public:
    explicit IO_interface(Camera* cam) : _cam(cam) {}
    virtual ~IO_interface() {}

    bool offer_mouse_press(Picker* p, QMouseEvent* e)
    {
        Picker_io* h = hook(p);
        return h && h->mouse_press(e);
    }
    bool offer_mouse_release(Picker* p, QMouseEvent* e)
    {
        Picker_io* h = hook(p);
        return h && h->mouse_release(e);
    }
    bool offer_mouse_move(Picker* p, QMouseEvent* e)
    {
        Picker_io* h = hook(p);
        return h && h->mouse_move(e);
    }
    bool offer_wheel(Picker* p, QWheelEvent* e)
    {
        Picker_io* h = hook(p);
        return h && h->wheel(e);
    }
    bool offer_key_press(Picker* p, QKeyEvent* e)
    {
        Picker_io* h = hook(p);
        return h && h->key_press(e);
    }
    bool offer_key_release(Picker* p, QKeyEvent* e)
    {
        Picker_io* h = hook(p);
        return h && h->key_release(e);
    }
    /// To be called when the viewport loses the keyboard focus.
    void offer_focus_out(Picker* p)
    {
        if (Picker_io* h = hook(p)) h->focus_out();
    }

    /// The viewport's camera (not owned).
    Camera* _cam;

private:
    Picker_io* hook(Picker* p)
    {
        Picker_io* h = p ? p->_picker_io : nullptr;
        if (h) h->_io = this;
        return h;
    }
};

#endif // QV_QT_GUI_IO_INTERFACE_HPP
