/*
 * Keeps the input state that controllers share and turns raw mouse, wheel and key events into
 * camera moves. Each handler first copies the modifiers from its event, then updates its button or
 * key flag, and calls a do_camera_* step only while _move_cam is on. The mouse position is kept
 * with y counted from the bottom edge, and each move is measured against the one stored by the
 * previous event.
 */
#include "qt_gui/io_interface.hpp"

#include "qt_gui/camera_navigation.hpp"
#include "rendering/camera.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

IO_interface::IO_interface(std::unique_ptr<Controller_viewport> viewport)
    : IO_interface(viewport->camera())
{
    // The delegated constructor has already read the camera through this pointer, so ownership can
    // move only now; until this line _viewport is null.
    _viewport = std::move(viewport);
}

IO_interface::IO_interface(Camera* cam)
    : QObject(nullptr), _is_enter_pressed(false), _is_return_pressed(false),
      _is_ctrl_pressed(false), _is_alt_pressed(false), _is_tab_pressed(false),
      _is_shift_pressed(false), _is_space_pressed(false), _is_right_pressed(false),
      _is_left_pressed(false), _is_mid_pressed(false), _move_cam(true), _cam(cam), _old_x(0.f),
      _old_y(0.f), _saved_near(cam ? cam->_near : 1.f), _move_speed(1.2f), _rot_speed(0.015f),
      _turntable_sign(-1.f)
{
}

IO_interface::~IO_interface() {}

void IO_interface::update_modifiers(Qt::KeyboardModifiers m)
{
    _is_alt_pressed = m.testFlag(Qt::AltModifier);
    _is_ctrl_pressed = m.testFlag(Qt::ControlModifier);
    _is_shift_pressed = m.testFlag(Qt::ShiftModifier);
}

float IO_interface::from_bottom(float y) const
{
    // In a view 600 pixels high, Qt's y of 100 becomes 500. Without a camera the height counts as
    // 0 and the result is -y, so differences between two positions still hold.
    return (_cam ? float(_cam->height()) : 0.f) - y;
}

bool* IO_interface::key_flag(int key)
{
    switch (key) {
    case Qt::Key_Space:
        return &_is_space_pressed;
    case Qt::Key_Tab:
        return &_is_tab_pressed;
    case Qt::Key_Return:
        return &_is_return_pressed;
    case Qt::Key_Enter:
        return &_is_enter_pressed;
    case Qt::Key_Shift:
        return &_is_shift_pressed;
    case Qt::Key_Control:
        return &_is_ctrl_pressed;
    case Qt::Key_Alt:
        return &_is_alt_pressed;
    default:
        return nullptr;
    }
}

void IO_interface::mousePressEvent(QMouseEvent* event)
{
    update_modifiers(event->modifiers());
    _old_x = float(event->x());
    _old_y = from_bottom(float(event->y()));
    // Only the button of this press counts as held, whatever else is down.
    _is_right_pressed = event->button() == Qt::RightButton;
    _is_left_pressed = event->button() == Qt::LeftButton;
    _is_mid_pressed = event->button() == Qt::MiddleButton;
    // Dragging right turns the scene right while the camera stands upright.
    if (_is_mid_pressed && _cam) _turntable_sign = Camera_navigation::turntable_sign(*_cam);
}

void IO_interface::mouseReleaseEvent(QMouseEvent* event)
{
    update_modifiers(event->modifiers());
    switch (event->button()) {
    case Qt::RightButton:
        _is_right_pressed = false;
        break;
    case Qt::LeftButton:
        _is_left_pressed = false;
        break;
    case Qt::MiddleButton:
        _is_mid_pressed = false;
        break;
    default:
        break;
    }
}

void IO_interface::mouseMoveEvent(QMouseEvent* event)
{
    update_modifiers(event->modifiers());
    const float x = float(event->x());
    const float y = from_bottom(float(event->y()));
    if (_move_cam && _is_mid_pressed) {
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            do_camera_straff(event->x(), event->y());
        else
            do_camera_rot_turntable(int(x - _old_x), int(y - _old_y));
    }
    // Stored after the navigation, because both the pan and the turntable step need the previous
    // position to measure this move.
    _old_x = x;
    _old_y = y;
}

void IO_interface::wheelEvent(QWheelEvent* event)
{
    update_modifiers(event->modifiers());
    // A wheel turn while a mouse button is held does not zoom.
    if (event->buttons() == Qt::NoButton && _move_cam) do_camera_zoom(event->angleDelta().y());
}

void IO_interface::keyPressEvent(QKeyEvent* event)
{
    update_modifiers(event->modifiers());
    // The key's own flag is written after the modifiers, so for Shift, Ctrl and Alt the press
    // itself decides, even if the event's modifier state does not include the key yet.
    if (bool* flag = key_flag(event->key())) *flag = true;
    if (_move_cam) do_camera_key(event);
    // The main window sees every key press too.
    event->ignore();
}

void IO_interface::keyReleaseEvent(QKeyEvent* event)
{
    update_modifiers(event->modifiers());
    if (bool* flag = key_flag(event->key())) *flag = false;
    event->ignore();
}
