#include "qt_gui/io_selection.hpp"

#include "hrbf/obj_hrbf.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/sample_ref.hpp"
#include "qt_gui/common/gizmo/gizmo.hpp"
#include "qt_gui/manip_transforms.hpp"
#include "rendering/camera.hpp"
#include "scene_tree/obj.hpp"
#include "scene_tree/picker.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cassert>
#include <set>

using namespace EIO_Selection;

IO_Selection::IO_Selection(std::unique_ptr<Controller_viewport> viewport, Scene_renderer* renderer)
    : IO_interface(std::move(viewport)), _move_mode(NO_MOVE), _picker(nullptr), _selection(),
      _is_gizmo_grabbed(false), _edit_mode(false), _scene_picker(nullptr), _copy_set(),
      _scene_tree(nullptr), _renderer(renderer), _gizmo_dir(LOCAL), _gizmo_pivot(COG)
{
    _scene_picker = _viewport->scene_picker();
    assert(_scene_picker != nullptr);
    _picker = _scene_picker;
    _selection = _scene_picker->_selected;
    _scene_tree = _viewport->scene_tree();
    listen(_scene_tree);
}

// _copy_set deletes the elements it holds.
IO_Selection::~IO_Selection() {}

Gizmo* IO_Selection::gizmo() const
{
    return _viewport->gizmo();
}

// -----------------------------------------------------------------------------
// Selection frame and gizmo
// -----------------------------------------------------------------------------

Vec3_cu IO_Selection::cog(const Data_set& set) const
{
    Vec3_cu sum;
    if (set.empty()) return sum;
    for (const Data* d : set)
        sum += d->frame().get_translation();
    return sum / float(set.size());
}

Transfo IO_Selection::transfo_frame_from_selection() const
{
    const Data* active = _picker->_active;
    Transfo frame;
    if (!active) {
        // Keyboard transforms of a selection without an active element turn and move it about
        // its centre: about the world origin, a translation would never see its pivot move.
        frame.set_translation(cog(_selection));
        return frame;
    }
    Vec3_cu origin;
    if (_gizmo_pivot == COG) origin = cog(_selection);
    if (_gizmo_pivot == ACTIVE) origin = active->frame().get_translation();
    Mat3_cu axes;
    if (_gizmo_dir == LOCAL || _gizmo_dir == NORMAL) axes = active->frame().get_mat3();
    if (_gizmo_dir == VIEW) axes = _cam->get_frame().get_mat3();
    return Transfo(axes, origin);
}

void IO_Selection::init_gizmo(const Vec2i_cu& mouse)
{
    Gizmo* g = gizmo();
    if (!g) return;
    const Transfo f = transfo_frame_from_selection();
    g->set_frame(f);
    g->_old_frame = f;
    g->_old_mouse = mouse;
}

void IO_Selection::refresh_gizmo()
{
    Gizmo* g = gizmo();
    if (!g) return;
    // Without a selection there is nothing for the gizmo to move, and no centre to stand at.
    g->_show = _picker->_active != nullptr && !_selection.empty();
    if (g->_show) init_gizmo(Vec2i_cu(-1, -1));
}

Transfo IO_Selection::global_transfo(const TRS& trs) const
{
    const Gizmo* g = gizmo();
    return Manip_transforms::slide_transfo(trs, g ? g->_frame.get_org() : Point_cu());
}

void IO_Selection::reset_transfos()
{
    Picker::Saved_frames identities;
    for (Data* d : _selection)
        identities.push_back(std::make_pair(d, Transfo()));
    _picker->load_transform(identities);
}

// -----------------------------------------------------------------------------
// Edit mode and removals
// -----------------------------------------------------------------------------

void IO_Selection::switch_edit_mode()
{
    if (_edit_mode) {
        leave_edit_mode();
    } else {
        Obj_HRBF* hrbf = dynamic_cast<Obj_HRBF*>(_picker->_active);
        if (hrbf && hrbf->type_data() == EData::OBJECT && hrbf->type_object() == EObj::HRBF) {
            _picker = hrbf->_picker.get();
            _picker->hold();
            _edit_mode = true;
            drop_placements([](const Data*) { return true; });
        }
    }
    _selection = _picker->_selected;
}

void IO_Selection::leave_edit_mode()
{
    _picker->release();
    _picker = _scene_picker;
    _edit_mode = false;
    drop_placements([](const Data*) { return true; });
}

void IO_Selection::release_picker()
{
    if (_edit_mode) leave_edit_mode();
    // Objects this viewport selected would otherwise stay drawn as selected, held by no viewport.
    _scene_picker->set_selected_all(false);
    _selection.clear();
}

void IO_Selection::focus_out()
{
    offer_focus_out(_picker);
}

void IO_Selection::obj_removed(Obj* obj)
{
    const bool editing_obj =
        _edit_mode && static_cast<Obj_HRBF::Edit_pick*>(_picker)->_obj_hrbf == obj;
    drop_placements([obj, editing_obj](const Data* d) {
        return d == obj || (editing_obj && d->type_data() == EData::HRBF_SAMPLE);
    });
    const bool was_shown_for_it = _selection.count(obj) || _picker->_active == obj || editing_obj;
    if (editing_obj) {
        leave_edit_mode();
        _selection = _scene_picker->_selected;
    }
    _selection.erase(obj);
    if (was_shown_for_it) {
        if (Gizmo* g = gizmo()) g->_show = false;
    }
}

void IO_Selection::drop_deleted_samples()
{
    if (!_edit_mode) return;
    // Another viewport editing the same object may have deleted samples held here.
    const Obj_HRBF* hrbf = static_cast<Obj_HRBF::Edit_pick*>(_picker)->_obj_hrbf;
    const std::set<const Data*> live(hrbf->_samples_ref.begin(), hrbf->_samples_ref.end());
    const auto gone = [&live](const Data* d) { return live.count(d) == 0; };
    drop_placements(gone);
    for (auto it = _selection.begin(); it != _selection.end();)
        it = gone(*it) ? _selection.erase(it) : std::next(it);
}

// -----------------------------------------------------------------------------
// Events
// -----------------------------------------------------------------------------

void IO_Selection::mousePressEvent(QMouseEvent* event)
{
    drop_deleted_samples();
    if (offer_mouse_press(_picker, event)) return;
    IO_interface::mousePressEvent(event);

    const int x = event->x(), y = event->y();
    Gizmo* g = gizmo();
    if (event->button() == Qt::LeftButton && _viewport->draw_gizmo() && g)
        _is_gizmo_grabbed = g->select_constraint(*_cam, x, y);

    if (event->button() != Qt::RightButton || _move_mode != NO_MOVE) return;

    if (!_is_gizmo_grabbed) {
        Data_set picked;
        Picker::Params params;
        params.camera = *_cam;
        params.pick_fbo = _viewport->pick_fbo();
        const bool hit = _picker->select(picked, Vec2i_cu(x, y), params);

        if (_is_shift_pressed) {
            _selection.exclusive_add(picked);
        } else {
            if (hit) _selection.clear();
            _selection.insert(picked);
        }

        _picker->set_selected_all(false);
        _picker->set_selected(_selection, true);
        if (picked.size() == 1) _picker->set_active(*picked.begin());
        Data* active = _picker->_active;
        if (hit && active && active->type_data() == EData::OBJECT)
            emit selected(static_cast<Obj*>(active));
    }

    if (g) {
        g->_show = _picker->_active != nullptr && !_selection.empty();
        if (g->_show) init_gizmo(Vec2i_cu(x, y));
    }
}

void IO_Selection::mouseReleaseEvent(QMouseEvent* event)
{
    drop_deleted_samples();
    if (offer_mouse_release(_picker, event)) return;
    IO_interface::mouseReleaseEvent(event);
    if (!_is_left_pressed && _is_gizmo_grabbed) {
        if (Gizmo* g = gizmo()) g->reset_constraint();
        _is_gizmo_grabbed = false;
        refresh_gizmo();
    }
}

void IO_Selection::drag_gizmo(int x, int y)
{
    Gizmo* g = gizmo();
    if (!g) return;
    const TRS trs = g->slide(*_cam, x, y);
    if (!trs.is_usable()) return;
    const Transfo t = global_transfo(trs);
    const Transfo f = t * g->_frame;
    // A slide from a degenerate position must not spread NaN over the selection.
    if (!t.is_finite() || !f.is_finite()) return;
    _picker->transform(_selection, t);
    g->set_frame(f);
    g->_old_frame = f;
    g->_old_mouse = Vec2i_cu(x, y);
}

void IO_Selection::mouseMoveEvent(QMouseEvent* event)
{
    drop_deleted_samples();
    if (offer_mouse_move(_picker, event)) return;
    IO_interface::mouseMoveEvent(event);
    if (_is_left_pressed && _is_gizmo_grabbed) drag_gizmo(event->x(), event->y());
}

void IO_Selection::wheelEvent(QWheelEvent* event)
{
    drop_deleted_samples();
    if (offer_wheel(_picker, event)) return;
    IO_interface::wheelEvent(event);
}

void IO_Selection::keyPressEvent(QKeyEvent* event)
{
    drop_deleted_samples();
    if (offer_key_press(_picker, event)) return;
    IO_interface::keyPressEvent(event);

    const QString text = event->text();
    const char c = text.isEmpty() ? 0 : text.at(0).toLatin1();
    if (_move_mode != NO_MOVE) return;

    if (c == 'a') {
        if (!_selection.empty()) {
            _picker->set_selected_all(false);
            _selection.clear();
        } else {
            _picker->set_selected_all(true);
            _selection = _picker->_selected;
        }
        refresh_gizmo();
    }
    if (c == '.' && _move_cam) _viewport->set_cam_pivot_user_anim(cog(_selection));
    if (event->key() == Qt::Key_Delete) {
        const Data_set doomed = _selection;
        drop_placements([&doomed](const Data* d) { return doomed.count(const_cast<Data*>(d)); });
        _selection.clear();
        _picker->set_selected(doomed, false);
        _picker->remove(doomed);
        if (Gizmo* g = gizmo()) g->_show = false;
    }
    if (event->key() == Qt::Key_G && _is_alt_pressed) {
        reset_transfos();
        refresh_gizmo();
    }
    if (event->key() == Qt::Key_P && _is_ctrl_pressed && _picker->_active && !_selection.empty())
        _picker->set_parent(_selection, _picker->_active);
    if (event->key() == Qt::Key_Tab) switch_edit_mode();
}

void IO_Selection::keyReleaseEvent(QKeyEvent* event)
{
    drop_deleted_samples();
    if (offer_key_release(_picker, event)) return;
    IO_interface::keyReleaseEvent(event);
}
