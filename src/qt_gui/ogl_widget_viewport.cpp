#include "qt_gui/ogl_widget_viewport.hpp"

#include "qt_gui/msge_stack.hpp"
#include "qt_gui/ogl_widget.hpp"
#include "rendering/render_context.hpp"
#include "rendering/scene_renderer.hpp"
#include "rendering/scene_renderer_picker.hpp"

#include <QCursor>

Camera* Ogl_widget_viewport::camera()
{
    return &_widget->_cam;
}

Vec3_cu Ogl_widget_viewport::pivot() const
{
    return _widget->_pivot;
}

void Ogl_widget_viewport::set_cam_pivot_user(const Vec3_cu& p)
{
    _widget->set_cam_pivot_user(p);
}

void Ogl_widget_viewport::set_cam_pivot_user_anim(const Vec3_cu& p)
{
    _widget->set_cam_pivot_user_anim(p);
}

Gizmo* Ogl_widget_viewport::gizmo()
{
    return _widget->_gizmo.get();
}

bool Ogl_widget_viewport::draw_gizmo() const
{
    return _widget->_draw_gizmo;
}

void Ogl_widget_viewport::push_message(const QString& text, bool time_stamp)
{
    _widget->_msge_stack->push(text, time_stamp);
}

void Ogl_widget_viewport::clear_messages()
{
    _widget->_msge_stack->clear();
}

void Ogl_widget_viewport::set_mouse_tracking(bool on)
{
    _widget->setMouseTracking(on);
}

Vec2i_cu Ogl_widget_viewport::cursor_pos() const
{
    const QPoint p = _widget->mapFromGlobal(QCursor::pos());
    return Vec2i_cu(p.x(), p.y());
}

Picker* Ogl_widget_viewport::scene_picker()
{
    return _widget->_renderer ? _widget->_renderer->picker() : nullptr;
}

Scene_tree* Ogl_widget_viewport::scene_tree()
{
    return _widget->_renderer ? _widget->_renderer->tree() : nullptr;
}

GlPick_FBO* Ogl_widget_viewport::pick_fbo()
{
    return _widget->_renderer ? _widget->_renderer->render_ctx()->_pick_fbo.get() : nullptr;
}

Main_window* Ogl_widget_viewport::main_window()
{
    return _widget->get_main_window();
}
