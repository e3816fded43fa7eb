/*
 * Carries out the camera moves that the event handlers ask for, by handing the camera, the
 * viewport's current pivot and the controller's speeds to Camera_navigation. Each public step
 * tests _viewport first and does nothing without one. The keys reach the same view and projection
 * methods that other code can call directly, and only the key path posts the view's name on
 * screen.
 */
#include "qt_gui/io_interface.hpp"

#include "qt_gui/camera_navigation.hpp"
#include "rendering/camera.hpp"

#include <QKeyEvent>
#include <QString>

// The navigation needs the viewport's pivot: a controller bound to a camera alone leaves the
// camera where it is.

void IO_interface::do_camera_rot_turntable(int dx, int dy)
{
    if (!_viewport) return;
    Camera_navigation::turntable(*_cam, _viewport->pivot(), dx, dy, _rot_speed, _turntable_sign);
}

void IO_interface::do_camera_straff(int x, int y)
{
    if (!_viewport) return;
    Vec3_cu pivot;
    // The pivot is written back only when the pan returns true; otherwise the viewport keeps its
    // own and the local value is dropped.
    if (Camera_navigation::pan(*_cam, _viewport->pivot(), _old_x, _old_y, x, y, pivot))
        _viewport->set_cam_pivot_user(pivot);
}

void IO_interface::do_camera_zoom(int delta)
{
    if (!_viewport) return;
    Camera_navigation::wheel_zoom(*_cam, _viewport->pivot(), delta, _move_speed);
}

void IO_interface::do_camera_key(QKeyEvent* event)
{
    if (!_viewport) return;
    // The key code alone: the digits of the keypad act as those of the main keyboard.
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        Camera_navigation::key_move(*_cam, _viewport->pivot(), event->key() == Qt::Key_Up,
                                    _move_speed);
        break;
    case Qt::Key_1:
        // The view methods stay silent, so the name is pushed here, with the same test on Ctrl to
        // keep view and message in step.
        ctrl ? rear_view() : front_view();
        push_view_name(ctrl ? ECamera_view::REAR : ECamera_view::FRONT);
        break;
    case Qt::Key_3:
        ctrl ? left_view() : right_view();
        push_view_name(ctrl ? ECamera_view::LEFT : ECamera_view::RIGHT);
        break;
    case Qt::Key_7:
        ctrl ? bottom_view() : top_view();
        push_view_name(ctrl ? ECamera_view::BOTTOM : ECamera_view::TOP);
        break;
    case Qt::Key_5:
        // One key toggles the projection, and both directions are given _saved_near, the near
        // plane to bring back with perspective.
        _cam->is_ortho() ? adjust_perspective_pos() : adjust_ortho_zoom();
        break;
    default:
        break;
    }
}

void IO_interface::push_view_name(int view)
{
    // No null test is needed here: do_camera_key(), the caller, has already returned when there is
    // no viewport.
    _viewport->push_message(QString(Camera_navigation::view_name(ECamera_view::View_t(view))),
                            true);
}

namespace {

void axis_view(IO_interface& io, ECamera_view::View_t view)
{
    // The six view methods are public and can be called without going through do_camera_key(), so
    // the viewport is tested here again.
    if (io._viewport) Camera_navigation::axis_view(*io._cam, io._viewport->pivot(), view);
}

} // namespace

void IO_interface::front_view()
{
    axis_view(*this, ECamera_view::FRONT);
}
void IO_interface::rear_view()
{
    axis_view(*this, ECamera_view::REAR);
}
void IO_interface::right_view()
{
    axis_view(*this, ECamera_view::RIGHT);
}
void IO_interface::left_view()
{
    axis_view(*this, ECamera_view::LEFT);
}
void IO_interface::top_view()
{
    axis_view(*this, ECamera_view::TOP);
}
void IO_interface::bottom_view()
{
    axis_view(*this, ECamera_view::BOTTOM);
}

void IO_interface::adjust_ortho_zoom()
{
    if (_viewport) Camera_navigation::to_orthographic(*_cam, _viewport->pivot(), _saved_near);
}

void IO_interface::adjust_perspective_pos()
{
    if (_viewport)
        Camera_navigation::to_perspective(*_cam, _viewport->pivot(), _saved_near, _move_speed);
}
