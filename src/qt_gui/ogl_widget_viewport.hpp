#pragma once

#include "qt_gui/controller_viewport.hpp"

class OGL_widget;

/// What the event controllers use of a viewport widget, read from the widget at every call (the
/// renderer and gizmo arrive in its OpenGL set-up, after the controllers may exist).
class Ogl_widget_viewport : public Controller_viewport
{
public:
    explicit Ogl_widget_viewport(OGL_widget* widget) : _widget(widget) {}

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
    OGL_widget* widget() override { return _widget; }
    Main_window* main_window() override;

private:
    OGL_widget* _widget;
};
