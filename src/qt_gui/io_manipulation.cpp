/*
 * Moves, turns and scales the selection from the keyboard and mouse. A move starts with g, r or s,
 * or with a right drag; the placements are saved first, then mouse moves go through move_step()
 * and typed characters through parse_and_move_object(). Left click or Enter ends the move and
 * keeps the result, while a right click puts the saved placements back. _move_mode tells which
 * move is running and _axis_mode its constraint. _center and _center_proj hold the pivot in space
 * and on screen, and must be refreshed whenever the placements change under a mouse-driven step
 * that reads them.
 */
#include "qt_gui/io_manipulation.hpp"

#include "qt_gui/common/gizmo/gizmo.hpp"
#include "qt_gui/manip_transforms.hpp"
#include "qt_gui/transform_status_text.hpp"
#include "qt_gui/typed_value.hpp"
#include "scene_tree/picker_changes.hpp"
#include "rendering/camera.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cassert>
#include <cmath>

using namespace EIO_Selection;

IO_Manipulation::IO_Manipulation(std::unique_ptr<Controller_viewport> viewport,
                                 Scene_renderer* renderer)
    : IO_Selection(std::move(viewport), renderer), _right_click_cancelled(false),
      _scale_init_dist(0.f), _mouse_ref{0.f, 0.f}, _press_pos(-1, -1), _grab_offset(0, 0),
      _center(), _center_proj(), _saved_transfos(), _center_at_save(), _axis_mode(VIEW_PLANE),
      _axis(), _typed_chars(), _invert(false), _axis_line()
{
}

// -----------------------------------------------------------------------------
// Recurring steps
// -----------------------------------------------------------------------------

void IO_Manipulation::save_placements()
{
    _saved_transfos.clear();
    _picker->save_transform(_selection, _saved_transfos);
    // The pivot is saved along with the placements, since typed rotations, axis translations and
    // the axis guide all refer to where the selection stood before the move.
    _center_at_save = transfo_frame_from_selection().get_translation();
}

void IO_Manipulation::restore_placements()
{
    _picker->load_transform(_saved_transfos);
}

void IO_Manipulation::drop_placements(const std::function<bool(const Data*)>& gone)
{
    // Entries whose object is reported gone leave the list, so that a later restore does not hand
    // their pointers to the picker.
    _saved_transfos.erase(
        std::remove_if(_saved_transfos.begin(), _saved_transfos.end(),
                       [&gone](const std::pair<Data*, Transfo>& p) { return gone(p.first); }),
        _saved_transfos.end());
}

void IO_Manipulation::clear_typed_value()
{
    _typed_chars.clear();
    _invert = false;
}

Vec2i_cu IO_Manipulation::cursor() const
{
    return _viewport->cursor_pos();
}

bool IO_Manipulation::modifiers_free() const
{
    return !(_is_return_pressed || _is_enter_pressed || _is_ctrl_pressed || _is_alt_pressed ||
             _is_tab_pressed || _is_shift_pressed || _is_space_pressed);
}

void IO_Manipulation::update_center()
{
    _center = transfo_frame_from_selection().get_translation();
    // The projection keeps its z as well: view-plane translation uses that depth to find the point
    // under the cursor.
    _center_proj = _cam->project(Point_cu(_center)).to_vec3();
}

void IO_Manipulation::apply(const Transfo& t)
{
    // A transformation with an infinite or undefined entry is dropped, and the placements stay as
    // the caller left them.
    if (t.is_finite()) _picker->transform(_selection, t);
}

void IO_Manipulation::grab_mouse(Move_t m)
{
    _move_mode = m;
    // A move started from the keyboard has no button held, so without tracking its mouse moves
    // would not arrive. Camera navigation is switched off in the same step, or a middle drag would
    // also turn the view.
    _viewport->set_mouse_tracking(true);
    _move_cam = false;
    if (Gizmo* g = gizmo()) g->_show = false;
}

void IO_Manipulation::enter_move_mode(Move_t m)
{
    grab_mouse(m);
    // Switching from one move to another discards what the first one did. This comes before the
    // start_* calls because they read the pivot from the current placements.
    restore_placements();
    clear_typed_value();
    const Vec2i_cu q = cursor();
    if (m == TRANSLATE) start_translation(q);
    if (m == ROTATE) start_rotation(q);
    if (m == SCALE) init_scale_from(q);
}

void IO_Manipulation::disable_movements()
{
    clear_typed_value();
    // The placements are left as they are, so calling this alone accepts the move. The constraint
    // goes back to VIEW_PLANE, and the next move starts free.
    _move_mode = NO_MOVE;
    _axis_mode = VIEW_PLANE;
    _axis_line.show = false;
    _viewport->set_mouse_tracking(false);
    _move_cam = true;
    refresh_gizmo();
}

void IO_Manipulation::cancel()
{
    // The placements go back first, so that the gizmo refresh in disable_movements() sees the
    // restored selection.
    restore_placements();
    disable_movements();
}

// -----------------------------------------------------------------------------
// Axis constraint
// -----------------------------------------------------------------------------

Axis_t IO_Manipulation::switch_axis_mode(Axis_t g, int current)
{
    const int mode = g;
    assert(mode == (int)GX || mode == (int)GY || mode == (int)GZ);
    // Relies on each local axis following its global one in Axis_t. Pressing y repeatedly gives GY
    // (2), then LY (3), then VIEW_PLANE, then GY again; pressing y while on LX goes straight to
    // GY.
    if (current == mode) return Axis_t(mode + 1);
    if (current == mode + 1) return VIEW_PLANE;
    return g;
}

void IO_Manipulation::setup_axis_mode(char c)
{
    Axis_t mode = VIEW_PLANE;
    if (c == 'x')
        mode = switch_axis_mode(GX, _axis_mode);
    else if (c == 'y')
        mode = switch_axis_mode(GY, _axis_mode);
    else if (c == 'z')
        mode = switch_axis_mode(GZ, _axis_mode);
    else
        assert(false);
    _axis_mode = mode;
    _axis = Axis_constraint::direction(mode, transfo_frame_from_selection(), _cam->get_dir());
    _axis_line.show = mode != VIEW_PLANE;
    _axis_line.dir = _axis;
    // The guide passes through the saved pivot, so it stays in place while the selection slides
    // along it.
    _axis_line.org = Point_cu(_center_at_save);
    _axis_line.color = Axis_constraint::color(mode);
}

// -----------------------------------------------------------------------------
// Mouse-driven moves
// -----------------------------------------------------------------------------

void IO_Manipulation::start_translation(const Vec2i_cu& q)
{
    update_center();
    // The distance between cursor and projected pivot is remembered, and move_step() subtracts it,
    // so that the selection does not jump to the cursor when the move starts.
    _grab_offset = Manip_transforms::grab_offset(q, Point_cu(_center_proj), _cam->height());
}

void IO_Manipulation::start_rotation(const Vec2i_cu& q)
{
    _mouse_ref = Mouse_pos{float(q.x), float(q.y)};
    update_center();
}

void IO_Manipulation::init_scale_from(const Vec2i_cu& q)
{
    _mouse_ref = Mouse_pos{float(q.x), float(q.y)};
    update_center();
    _scale_init_dist = Manip_transforms::distance_to_pivot(_mouse_ref.x, _mouse_ref.y,
                                                           Point_cu(_center_proj), _cam->height());
}

void IO_Manipulation::do_axis_proj_translation(const Vec2i_cu& p)
{
    Point_cu target;
    if (!Manip_transforms::axis_point_under(*_cam, p, _axis, Point_cu(_center_at_save), target))
        return; // the cursor ray runs parallel to the plane of the axis
    const Vec3_cu pivot = transfo_frame_from_selection().get_translation();
    // The target is found from the saved pivot, but the step is taken from the current one. If the
    // target is at 5 along the axis and the pivot already at 3, this moves by 2, so steps do not
    // add up to an overshoot.
    apply(Transfo::translate(target.to_vec3() - pivot));
}

void IO_Manipulation::do_view_plane_translation(const Vec2i_cu& p)
{
    Point_cu target;
    if (!Manip_transforms::view_plane_point(*_cam, p, _center_proj.z, target)) return;
    apply(Transfo::translate(target.to_vec3() - _center));
    // The next step subtracts _center, so it must follow the selection after each move.
    update_center();
}

void IO_Manipulation::do_rotation(const Vec2i_cu& p)
{
    float angle = 0.f;
    if (Manip_transforms::cursor_turn(Point_cu(_center_proj), _cam->height(), _mouse_ref.x,
                                      _mouse_ref.y, p, angle)) {
        const Vec3_cu axis = Manip_transforms::away_from_viewer(_axis, _cam->get_dir());
        const Vec3_cu o = transfo_frame_from_selection().get_translation();
        apply(Transfo::rotate(o, axis.normalized(), angle));
    }
    // Rotation is incremental: each event turns by the angle since the previous one. The reference
    // advances even when no angle was found, so the next turn starts from here.
    _mouse_ref = Mouse_pos{float(p.x), float(p.y)};
}

void IO_Manipulation::do_scale(const Vec2i_cu& p)
{
    const int h = _cam->height();
    const Point_cu c(_center_proj);
    const float d = Manip_transforms::distance_to_pivot(float(p.x), float(p.y), c, h);
    float factor = 1.f;
    // A zero starting distance means the cursor was on the projected pivot. The first move away
    // from it only sets the reference and keeps the factor at 1; later moves scale from there.
    if (_scale_init_dist > 0.f) {
        const float d_ref = Manip_transforms::distance_to_pivot(_mouse_ref.x, _mouse_ref.y, c, h);
        factor = Manip_transforms::scale_factor(d_ref, d, _scale_init_dist);
    } else if (d > 0.f) {
        // Started on the projected pivot, where no ratio exists: the scale counts from where the
        // cursor leaves it.
        init_scale_from(p);
    }
    // The factor counts from the saved placements. Without this, moves giving 1.5 and then 2 would
    // scale by 3 instead of 2.
    restore_placements();
    Transfo t;
    if (compute_scale(factor, t)) apply(t);
}

bool IO_Manipulation::compute_scale(float factor, Transfo& out) const
{
    return Manip_transforms::scale_about_frame(_axis_mode, transfo_frame_from_selection(), factor,
                                               out);
}

void IO_Manipulation::move_step(const Vec2i_cu& q)
{
    if (_move_mode == TRANSLATE) {
        // Only translation uses the grab offset; rotation and scale measure from the cursor
        // itself.
        const Vec2i_cu p = q - _grab_offset;
        if (_axis_mode == VIEW_PLANE)
            do_view_plane_translation(p);
        else
            do_axis_proj_translation(p);
    }
    if (_move_mode == ROTATE) do_rotation(q);
    if (_move_mode == SCALE) do_scale(q);
}

// -----------------------------------------------------------------------------
// Typed value
// -----------------------------------------------------------------------------

void IO_Manipulation::print_parsed_value(float value, bool undefined)
{
    _viewport->clear_messages();
    _viewport->push_message(transform_status_text(_move_mode, _axis_mode, value, undefined), false);
}

void IO_Manipulation::parse_and_move_object(char c)
{
    Typed_value::edit(_typed_chars, _invert, c);
    bool undefined = false;
    const float value = Typed_value::value(_typed_chars, _invert, _move_mode == SCALE, undefined);
    print_parsed_value(value, undefined);
    // '/' on 0: no amount to move by; the placement stays as it is.
    if (undefined) return;

    if (_move_mode == NO_MOVE || (_axis_mode == VIEW_PLANE && _move_mode != SCALE)) {
        // Without a constraint a typed translation or rotation is only shown.
        clear_typed_value();
        return;
    }
    // Every typed character moves the saved placements by the whole amount; a scale is taken
    // about the frame they give (the current one may be flat after a typed 0).
    restore_placements();
    Transfo t;
    if (_move_mode == TRANSLATE) t = Transfo::translate(_axis * value);
    // Typed angles are in degrees: 90 becomes about 1.5708 radians. The turn is about the saved
    // pivot, which matches the placements just restored.
    if (_move_mode == ROTATE)
        t = Transfo::rotate(_center_at_save, _axis,
                            float(double(value) * 3.14159265358979323846 / 180.0));
    // When no scale can be computed, the selection stays at its saved placements.
    if (_move_mode == SCALE && !compute_scale(value, t)) return;
    apply(t);
}

// -----------------------------------------------------------------------------
// Events
// -----------------------------------------------------------------------------

void IO_Manipulation::keyPressEvent(QKeyEvent* event)
{
    // The base handler runs first because the code below reads the key flags it updates.
    IO_Selection::keyPressEvent(event);
    // A typed character may put the placements back and move them again, several times for an
    // axis key: one change, one refit of edited samples.
    const Picker_changes action(_picker);

    const QString text = event->text();
    // A key without text, such as an arrow, gives 0, which matches none of the commands below.
    const char c = text.isEmpty() ? 0 : text.at(0).toLatin1();

    if (_move_mode != NO_MOVE) {
        // The Enter flag is still set further down, so modifiers_free() fails and the same press
        // cannot start another move.
        if (_is_return_pressed || _is_enter_pressed) {
            disable_movements();
        } else if (event->key() == Qt::Key_Backspace) {
            // Backspace drops the whole typed value, not just its last character, and undoes its
            // effect.
            clear_typed_value();
            restore_placements();
        } else if (c == 'x' || c == 'y' || c == 'z') {
            setup_axis_mode(c);
            parse_and_move_object(' ');
            // parse_and_move_object() can return before restoring when there is no constraint, so
            // the offset made along the old axis is removed here.
            if (_axis_mode == VIEW_PLANE) restore_placements();
            // View-plane steps subtract _center, which is out of date after a restore. With
            // _center still at 3, the selection back at 0 and a target of 5, the step would be 2
            // and end at 2 instead of 5.
            if (_move_mode == TRANSLATE) _center = transfo_frame_from_selection().get_translation();
            // The selection follows the new constraint at once, without waiting for the mouse to
            // move.
            move_step(cursor());
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '/') {
            parse_and_move_object(c);
        }
    }

    if (_selection.empty() || !modifiers_free()) return;
    // Refreshed before any move starts, because rotation and typed values use _axis even if no
    // axis key is pressed.
    _axis = Axis_constraint::direction(_axis_mode, transfo_frame_from_selection(), _cam->get_dir());
    if (c != 'g' && c != 'r' && c != 's') return;
    // Saved only when no move is running. Going from g to r keeps the first snapshot, so a cancel
    // returns to the state before both moves.
    if (_move_mode == NO_MOVE) save_placements();
    const Move_t m = c == 'g' ? TRANSLATE : (c == 'r' ? ROTATE : SCALE);
    if (_move_mode != m) enter_move_mode(m);
}

void IO_Manipulation::mousePressEvent(QMouseEvent* event)
{
    IO_Selection::mousePressEvent(event);
    _press_pos = Vec2i_cu(event->x(), event->y());
    if (_selection.empty()) return;
    if (_is_left_pressed && _move_mode != NO_MOVE) disable_movements();
    if (!_is_right_pressed) return;
    if (_move_mode == NO_MOVE) {
        save_placements(); // ready for a right drag
        return;
    }
    // The cancel restores the old snapshot before a new one is taken. The flag then blocks mouse
    // moves while the right button stays held, so the cancelling click cannot turn into a drag.
    cancel();
    _right_click_cancelled = true;
    save_placements();
}

void IO_Manipulation::mouseMoveEvent(QMouseEvent* event)
{
    IO_Selection::mouseMoveEvent(event);
    // A scale step puts the placements back, then scales them: one change.
    const Picker_changes action(_picker);
    if (_selection.empty() || _right_click_cancelled) return;
    const Vec2i_cu q(event->x(), event->y());
    if (_move_mode == NO_MOVE) {
        if (!_is_right_pressed) return;
        const int dx = q.x - _press_pos.x, dy = q.y - _press_pos.y;
        // A drag must go beyond 5 pixels: an offset of (3, 4) is exactly 5 and does nothing, while
        // (4, 4), about 5.7, starts the translation.
        if (std::sqrt(double(dx * dx + dy * dy)) > 5.0) {
            // Placements saved for the other picker were dropped by a Tab since the press.
            if (_saved_transfos.empty()) save_placements();
            grab_mouse(TRANSLATE);
            // The grab starts from the current cursor, not from the press, so the pixels spent
            // reaching the threshold do not move the selection.
            start_translation(q);
        }
        return;
    }
    move_step(q);
}

void IO_Manipulation::mouseReleaseEvent(QMouseEvent* event)
{
    IO_Selection::mouseReleaseEvent(event);
    // A translation still running after the release keeps its gizmo hidden until
    // disable_movements() refreshes it.
    if (_move_mode == TRANSLATE && !_selection.empty()) {
        if (Gizmo* g = gizmo()) g->_show = false;
    }
    if (!_is_right_pressed && _right_click_cancelled) _right_click_cancelled = false;
}

// -----------------------------------------------------------------------------
// Guides
// -----------------------------------------------------------------------------

void IO_Manipulation::draw_manipulator() const
{
    if (_axis_line.show) {
        GLEnabledSave tex(GL_TEXTURE_2D, true, GL_FALSE);
        GLEnabledSave light(GL_LIGHTING, true, GL_FALSE);
        GLLineWidthSave width(2.f);
        // The guide reaches twice the depth range to each side of the pivot: with near 1 and far
        // 101, that is 200 times the axis vector each way.
        const float l = 2.f * (_cam->get_far() - _cam->get_near());
        const Point_cu a = _axis_line.org + _axis_line.dir * l;
        const Point_cu b = _axis_line.org - _axis_line.dir * l;
        glColor4f(_axis_line.color.r, _axis_line.color.g, _axis_line.color.b, _axis_line.color.a);
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
    }

    // Each bit of the alternating pattern covers 5 pixels, giving dashes and gaps of 5 pixels
    // each.
    glLineStipple(5, 0xAAAA);
    GLEnabledSave stipple(GL_LINE_STIPPLE, true, GL_TRUE);
    GLEnabledSave tex(GL_TEXTURE_2D, true, GL_FALSE);
    GLEnabledSave light(GL_LIGHTING, true, GL_FALSE);
    GLLineWidthSave width(1.f);
    GLPointSizeSave point(10.f);
    const int w = _cam->width(), h = _cam->height();
    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glPushMatrix());
    glAssert(glLoadIdentity());
    // One unit is one pixel with y upwards, so _center_proj can be drawn without conversion.
    glAssert(glOrtho(0, w, 0, h, -1, 1));
    glAssert(glMatrixMode(GL_MODELVIEW));
    glAssert(glPushMatrix());
    glAssert(glLoadIdentity());
    // A pivot with no finite projection has no place on screen, so its guide is left out.
    if ((_move_mode == ROTATE || _move_mode == SCALE) && _center_proj.is_finite()) {
        // Rotation draws to the last position it handled, scale to the live cursor.
        const Vec2i_cu e = _move_mode == ROTATE ? Vec2i_cu(Gizmo::to_pixel(_mouse_ref.x),
                                                           Gizmo::to_pixel(_mouse_ref.y))
                                                : cursor();
        // Cursor positions count y from the top, so it is flipped: in a view 600 high, 100 becomes
        // 500.
        const float ex = float(e.x), ey = float(h - e.y);
        glColor3f(0.f, 0.f, 0.f);
        glBegin(GL_LINES);
        glVertex3f(_center_proj.x, _center_proj.y, 0.f);
        glVertex3f(ex, ey, 0.f);
        glEnd();
        glColor3f(0.1f, 0.1f, 0.1f);
        glBegin(GL_POINTS);
        glVertex3f(_center_proj.x, _center_proj.y, 0.f);
        glVertex3f(ex, ey, 0.f);
        glEnd();
    }
    // The model-view stack is current here and is popped first; the last call leaves model-view as
    // the matrix mode.
    glAssert(glPopMatrix());
    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glPopMatrix());
    glAssert(glMatrixMode(GL_MODELVIEW));
}
