#pragma once

#include "qt_gui/controller_viewport.hpp"

class OGL_widget;

/// The viewport widget as its event controllers see it. Every call reads the widget afresh: the
/// renderer and the gizmo arrive in its OpenGL set-up, after the controllers may exist.
///
/// The controllers' constructors from a widget (IO_interface(OGL_widget*) and the like) are
/// defined with it: they hand the widget over as one of these, and the controller files need no
/// widget header.
class OGL_widget_viewport : public Controller_viewport
{
public:
    explicit OGL_widget_viewport(OGL_widget* widget) : _widget(widget) {}

    Camera* camera() override;
    Vec3_cu pivot() const override;
    void set_cam_pivot_user(const Vec3_cu& p) override;
    void set_cam_pivot_user_anim(const Vec3_cu& p) override;
    Gizmo* gizmo() override;
    bool draw_gizmo() const override;
    void push_message(const QString& text, bool time_stamp) override;
    void clear_messages() override;
    void set_mouse_tracking(bool on) override;
    /// QCursor::pos() mapped into the widget.
    Vec2i_cu cursor_pos() const override;
    Picker* scene_picker() override;
    Scene_tree* scene_tree() override;
    GlPick_FBO* pick_fbo() override;

private:
    OGL_widget* _widget; ///< not owned
};
