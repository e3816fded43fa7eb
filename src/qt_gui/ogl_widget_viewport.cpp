/*
 * Forwards each controller request to the widget's current members and holds no state beyond the
 * widget pointer. It also defines the controller constructors that take a widget; these wrap it in
 * an adapter and delegate to the constructors taking a viewport.
 */
#include "qt_gui/ogl_widget_viewport.hpp"

#include "qt_gui/io_manipulation.hpp"
#include "qt_gui/msge_stack.hpp"
#include "qt_gui/ogl_widget.hpp"
#include "rendering/render_context.hpp"
#include "rendering/scene_renderer.hpp"
#include "rendering/scene_renderer_picker.hpp"

#include <QCursor>

#include <memory>

Camera* OGL_widget_viewport::camera()
{
    return &_widget->_cam;
}

Vec3_cu OGL_widget_viewport::pivot() const
{
    return _widget->_pivot;
}

void OGL_widget_viewport::set_cam_pivot_user(const Vec3_cu& p)
{
    _widget->set_cam_pivot_user(p);
}

void OGL_widget_viewport::set_cam_pivot_user_anim(const Vec3_cu& p)
{
    _widget->set_cam_pivot_user_anim(p);
}

// Null before the OpenGL set-up. Ask again instead of keeping the pointer, since set_gizmo
// destroys the old gizmo.
Gizmo* OGL_widget_viewport::gizmo()
{
    return _widget->_gizmo.get();
}

bool OGL_widget_viewport::draw_gizmo() const
{
    return _widget->_draw_gizmo;
}

void OGL_widget_viewport::push_message(const QString& text, bool time_stamp)
{
    _widget->_msge_stack->push(text, time_stamp);
}

void OGL_widget_viewport::clear_messages()
{
    _widget->_msge_stack->clear();
}

void OGL_widget_viewport::set_mouse_tracking(bool on)
{
    _widget->setMouseTracking(on);
}

Vec2i_cu OGL_widget_viewport::cursor_pos() const
{
    // Widget pixels with y from the top; the values can be negative or beyond the size when the
    // pointer is outside.
    const QPoint p = _widget->mapFromGlobal(QCursor::pos());
    return Vec2i_cu(p.x(), p.y());
}

Picker* OGL_widget_viewport::scene_picker()
{
    // The renderer is null until initializeGL, so callers must handle a null result, here and in
    // the two methods below.
    return _widget->_renderer ? _widget->_renderer->picker() : nullptr;
}

Scene_tree* OGL_widget_viewport::scene_tree()
{
    return _widget->_renderer ? _widget->_renderer->tree() : nullptr;
}

GlPick_FBO* OGL_widget_viewport::pick_fbo()
{
    return _widget->_renderer ? _widget->_renderer->render_ctx()->_pick_fbo.get() : nullptr;
}

// The controllers' constructors from a viewport widget: each hands the widget over as its
// adapter, so that a controller reaches its viewport through the Controller_viewport alone.

IO_interface::IO_interface(OGL_widget* gl_widget)
    : IO_interface(std::make_unique<OGL_widget_viewport>(gl_widget))
{
}

// The adapter is owned by the controller, the widget is not.
IO_Selection::IO_Selection(OGL_widget* gl_widget, Scene_renderer* renderer)
    : IO_Selection(std::make_unique<OGL_widget_viewport>(gl_widget), renderer)
{
}

IO_Manipulation::IO_Manipulation(OGL_widget* gl_widget, Scene_renderer* renderer)
    : IO_Manipulation(std::make_unique<OGL_widget_viewport>(gl_widget), renderer)
{
}
