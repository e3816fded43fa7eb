#pragma once

#include "qt_gui/controller_viewport.hpp"
#include "scene_tree/picker.hpp"
#include "scene_tree/picker_io.hpp"

#include <QObject>

#include <memory>

class Camera;
class OGL_widget;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

/// A viewport's event controller. The viewport widget hands it every mouse, wheel and key event,
/// with the viewport's OpenGL context current, then redraws all viewports.
///
/// The base keeps what every controller shares: which buttons and keys are held, the last mouse
/// position (y from the bottom edge, as OpenGL counts it), the camera and the navigation speeds;
/// its handlers move the camera about the viewport's pivot (Camera_navigation). Key presses are
/// never accepted, so that they also reach the main window. The mouse and wheel handlers neither
/// accept nor ignore their event.
///
/// The offer_* helpers show an event to the current picker's hook: they store this controller
/// in the hook's _io, then call the matching hook; a true result means the hook consumed the
/// event and the controller must handle nothing more of it.
class IO_interface : public QObject
{
    Q_OBJECT

public:
    /// A controller of the viewport that `viewport` stands for (owned), moving its camera.
    explicit IO_interface(std::unique_ptr<Controller_viewport> viewport);
    /// A controller of the viewport widget gl_widget, seen through an OGL_widget_viewport. Defined
    /// with that adapter, as are the other controllers' constructors from a widget: a controller
    /// knows its viewport only as a Controller_viewport.
    explicit IO_interface(OGL_widget* gl_widget);
    /// A controller bound to a camera alone, with no viewport (what a picker's hook needs): it
    /// keeps the flags but cannot navigate, having no pivot.
    explicit IO_interface(Camera* cam);
    ~IO_interface() override;

    virtual void mousePressEvent(QMouseEvent* event);
    virtual void mouseReleaseEvent(QMouseEvent* event);
    virtual void mouseMoveEvent(QMouseEvent* event);
    virtual void wheelEvent(QWheelEvent* event);
    virtual void keyPressEvent(QKeyEvent* event);
    virtual void keyReleaseEvent(QKeyEvent* event);

    /// Called by the viewport before it deletes its renderer: a controller that holds a picker
    /// releases it here, so that nothing it showed or selected outlives the viewport.
    virtual void release_picker() {}
    /// Called when the viewport loses the keyboard focus: the releases of keys held now will
    /// not be seen. A controller with a picker offers it to the hook (offer_focus_out).
    virtual void focus_out() {}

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

    // -------------------------------------------------------------------------
    /// @name Camera navigation about the viewport's pivot
    // -------------------------------------------------------------------------
    void do_camera_rot_turntable(int dx, int dy);
    void do_camera_straff(int x, int y);
    /// One wheel step; delta is Qt's wheel delta.
    void do_camera_zoom(int delta);
    /// The navigation keys (Up, Down, the axis views, the projection toggle).
    void do_camera_key(QKeyEvent* event);
    void front_view();
    void rear_view();
    void right_view();
    void left_view();
    void top_view();
    void bottom_view();
    void adjust_ortho_zoom();
    void adjust_perspective_pos();

    bool _is_enter_pressed; ///< keypad Enter
    bool _is_return_pressed;
    bool _is_ctrl_pressed;
    bool _is_alt_pressed;
    bool _is_tab_pressed;
    bool _is_shift_pressed;
    bool _is_space_pressed;
    bool _is_right_pressed;
    bool _is_left_pressed;
    bool _is_mid_pressed;
    /// Camera navigation is on; a keyboard transform that owns the mouse turns it off.
    bool _move_cam;
    /// How the controller reaches its viewport; null for a controller bound to a camera alone.
    std::unique_ptr<Controller_viewport> _viewport;
    Camera* _cam; ///< the viewport's camera (not owned)
    /// Last mouse position: x from the left edge, y from the bottom edge.
    float _old_x, _old_y;
    /// Near plane to restore when the camera returns to perspective.
    float _saved_near;
    float _move_speed;     ///< factor of the zoom and key steps
    float _rot_speed;      ///< factor of the turntable angles
    float _turntable_sign; ///< sign of horizontal turntable drags, chosen at each middle press

private:
    /// Alt, Ctrl and Shift follow the modifiers of the latest event.
    void update_modifiers(Qt::KeyboardModifiers m);
    /// The held-key flag of key, or null for a key that has none.
    bool* key_flag(int key);
    /// Qt's y (from the top) as a height from the bottom edge of the viewport.
    float from_bottom(float y) const;
    /// Shows the name of the view just taken on the viewport.
    void push_view_name(int view);

    Picker_io* hook(Picker* p)
    {
        Picker_io* h = p ? p->_picker_io : nullptr;
        if (h) h->_io = this;
        return h;
    }
};
