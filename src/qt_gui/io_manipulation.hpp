#pragma once

#include "qt_gui/axis_constraint.hpp"
#include "qt_gui/io_selection.hpp"
#include "scene_tree/picker.hpp"
#include "utils/point_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec2i_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <list>
#include <memory>

/// The controller every viewport uses once its OpenGL set-up has run: the selection controller
/// with keyboard-driven moves of the selection. g translates, r rotates, s scales (a right drag
/// of more than 5 pixels translates too); x, y and z cycle the constraint through the global
/// axis, the axis of the selection frame and none; a typed number sets the exact amount; Return,
/// Enter or a left click confirms, a right click puts everything back, Backspace drops the typed
/// number and the move so far.
///
/// While a move runs the selection follows the mouse (tracked without a held button), the camera
/// cannot be navigated, the gizmo is hidden, the viewport shows a status line and
/// draw_manipulator draws the guides. Translations and rotations apply step by step; scales and
/// typed values start again from the placements saved when the move began.
class IO_Manipulation : public IO_Selection
{
    Q_OBJECT

public:
    /// Two floats: a cursor position kept with sub-pixel precision.
    struct Mouse_pos
    {
        float x, y;
    };

    /// The controller of the viewport that `viewport` stands for (owned).
    IO_Manipulation(std::unique_ptr<Controller_viewport> viewport, Scene_renderer* renderer);
    /// The controller of the viewport widget gl_widget (defined with OGL_widget_viewport).
    IO_Manipulation(OGL_widget* gl_widget, Scene_renderer* renderer);

    // Each runs the selection controller's handling first, then the moves' own. The wheel and key
    // releases have none of their own: the selection controller's handlers take them.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    /// The constraint axis line and, while rotating or scaling, the dotted line from the
    /// projected pivot to the cursor. Needs the viewport's context current with the camera's
    /// matrices loaded, as its paint step has them.
    void draw_manipulator() const;

    // -------------------------------------------------------------------------
    /// @name Steps of the state machine
    // -------------------------------------------------------------------------
    /// The key c ('x', 'y' or 'z') steps the constraint and sets up _axis and _axis_line.
    void setup_axis_mode(char c);
    /// The mode after the key of the global axis g (GX, GY or GZ) in mode current: its local
    /// axis from g, no constraint from its local axis, g from any other mode.
    static EIO_Selection::Axis_t switch_axis_mode(EIO_Selection::Axis_t g, int current);
    /// Confirms: the move ends, the placements stay.
    void disable_movements();

    // -------------------------------------------------------------------------
    /// @name Mouse-driven moves (p: widget pixels, y from the top)
    // -------------------------------------------------------------------------
    /// The pivot onto the constraint axis under p.
    void do_axis_proj_translation(const Vec2i_cu& p);
    /// The pivot to the pixel p at its depth.
    void do_view_plane_translation(const Vec2i_cu& p);
    /// A turn by the angle the cursor turned about the projected pivot since the last step.
    void do_rotation(const Vec2i_cu& p);
    /// The saved placements scaled by the ratio of cursor distances to the projected pivot.
    void do_scale(const Vec2i_cu& p);
    /// The scaling by factor for the constraint, about the selection frame as it is now; false
    /// (out untouched) when the frame is singular for a scale along its own axes.
    bool compute_scale(float factor, Transfo& out) const;
    /// Scale reference: the cursor q and its distance to the projected pivot.
    void init_scale_from(const Vec2i_cu& q);

    // -------------------------------------------------------------------------
    /// @name Typed value
    // -------------------------------------------------------------------------
    /// Edits the typed value by c (' ': unchanged), shows it and moves the saved placements by it.
    void parse_and_move_object(char c);
    /// The status line of value (or "undef") becomes the viewport's only message.
    void print_parsed_value(float value, bool undefined);

    bool _right_click_cancelled;
    float _scale_init_dist;
    Mouse_pos _mouse_ref;
    Vec2i_cu _press_pos;
    Vec2i_cu _grab_offset;
    Vec3_cu _center;
    Vec3_cu _center_proj;
    Picker::Saved_frames _saved_transfos;
    Vec3_cu _center_at_save;
    EIO_Selection::Axis_t _axis_mode;
    Vec3_cu _axis;
    std::list<char> _typed_chars;
    bool _invert;
    Axis_line _axis_line;

protected:
    void drop_placements(const std::function<bool(const Data*)>& gone) override;

private:
    void save_placements();
    void restore_placements();
    void clear_typed_value();
    /// The viewport's cursor position.
    Vec2i_cu cursor() const;
    /// Sets the move mode m up from idle or from another mode, at the current cursor.
    void enter_move_mode(EIO_Selection::Move_t m);
    /// Starts tracking the mouse without camera navigation or gizmo.
    void grab_mouse(EIO_Selection::Move_t m);
    void start_translation(const Vec2i_cu& q);
    void start_rotation(const Vec2i_cu& q);
    /// One mouse-driven step of the running move at the cursor q.
    void move_step(const Vec2i_cu& q);
    /// Puts the saved placements back and ends the move.
    void cancel();
    /// _center and its projection from the selection frame as it is now.
    void update_center();
    /// Applies t to the selection when it is a usable transform.
    void apply(const Transfo& t);
    /// No key held that forbids starting a move.
    bool modifiers_free() const;
};
