#pragma once

#include "utils/vec2i_cu.hpp"
#include "utils/vec3_cu.hpp"

class Camera;
class Gizmo;
class GlPick_FBO;
class Picker;
class QString;
class Scene_tree;

/// What the event controllers use of their viewport: its camera and pivot, its gizmo, its
/// on-screen messages, its mouse tracking and cursor, and the scene picker, tree and picking
/// frame buffer of its renderer. The controllers reach their viewport through this alone: the
/// viewport widget provides it (OGL_widget_viewport), and the controllers' state machines also
/// run on a stand-in.
class Controller_viewport
{
public:
    virtual ~Controller_viewport() {}

    /// The viewport's camera (not owned, lives as long as the viewport).
    virtual Camera* camera() = 0;

    /// The point the navigation turns and zooms about.
    virtual Vec3_cu pivot() const = 0;
    /// The pivot becomes p; the viewport redraws at once.
    virtual void set_cam_pivot_user(const Vec3_cu& p) = 0;
    /// The camera glides until p lies 5 units ahead of it.
    virtual void set_cam_pivot_user_anim(const Vec3_cu& p) = 0;

    /// The viewport's gizmo, null while it has none.
    virtual Gizmo* gizmo() = 0;
    /// The viewport draws its gizmo (the show-gizmo switch of the tool bar).
    virtual bool draw_gizmo() const = 0;

    /// Appends an on-screen message (after the time, with time_stamp).
    virtual void push_message(const QString& text, bool time_stamp) = 0;
    /// Removes every on-screen message.
    virtual void clear_messages() = 0;

    /// Mouse moves without a held button reach the controller while tracking is on.
    virtual void set_mouse_tracking(bool on) = 0;
    /// The mouse cursor in widget pixels, y from the top.
    virtual Vec2i_cu cursor_pos() const = 0;

    /// The picker over the scene objects, null before the renderer exists.
    virtual Picker* scene_picker() = 0;
    /// The tree the renderer draws, null before the renderer exists.
    virtual Scene_tree* scene_tree() = 0;
    /// The viewport's id-picking frame buffer, null before the renderer exists.
    virtual GlPick_FBO* pick_fbo() = 0;
};
