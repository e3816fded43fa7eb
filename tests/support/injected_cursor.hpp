#pragma once

// The cursor position a viewport's controller reads, set by the test instead of the pointer of
// the X server: QCursor::setPos under Xvfb warps the real pointer and may send a move of its own.

#include "qt_gui/controller_viewport.hpp"
#include "qt_gui/io_manipulation.hpp"
#include "qt_gui/ogl_widget.hpp"

#include <memory>

/// The viewport as it is, but for a cursor read from the test.
class Injected_cursor : public Controller_viewport
{
public:
    Injected_cursor(std::unique_ptr<Controller_viewport> real, const Vec2i_cu* cursor)
        : _real(std::move(real)), _cursor(cursor)
    {
    }

    /// The manipulation controller of v reads *cursor from now on (once per controller).
    static void install(OGL_widget& v, const Vec2i_cu* cursor)
    {
        IO_Manipulation* io = v._io_manip.get();
        if (!io || dynamic_cast<Injected_cursor*>(io->_viewport.get())) return;
        io->_viewport.reset(new Injected_cursor(std::move(io->_viewport), cursor));
    }

    Vec2i_cu cursor_pos() const override { return *_cursor; }

    Camera* camera() override { return _real->camera(); }
    Vec3_cu pivot() const override { return _real->pivot(); }
    void set_cam_pivot_user(const Vec3_cu& p) override { _real->set_cam_pivot_user(p); }
    void set_cam_pivot_user_anim(const Vec3_cu& p) override { _real->set_cam_pivot_user_anim(p); }
    Gizmo* gizmo() override { return _real->gizmo(); }
    bool draw_gizmo() const override { return _real->draw_gizmo(); }
    void push_message(const QString& t, bool stamp) override { _real->push_message(t, stamp); }
    void clear_messages() override { _real->clear_messages(); }
    void set_mouse_tracking(bool on) override { _real->set_mouse_tracking(on); }
    Picker* scene_picker() override { return _real->scene_picker(); }
    Scene_tree* scene_tree() override { return _real->scene_tree(); }
    GlPick_FBO* pick_fbo() override { return _real->pick_fbo(); }

private:
    std::unique_ptr<Controller_viewport> _real;
    const Vec2i_cu* _cursor;
};
