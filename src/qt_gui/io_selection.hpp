#pragma once

#include "qt_gui/common/gizmo/trs.hpp"
#include "qt_gui/eio_selection.hpp"
#include "qt_gui/io_interface.hpp"
#include "scene_tree/data_set.hpp"
#include "scene_tree/data_set_copy.hpp"
#include "scene_tree/scene_tree_listener.hpp"
#include "utils/transfo.hpp"
#include "utils/vec2i_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <functional>
#include <memory>

class Gizmo;
class Obj;
class Picker;
class Scene_renderer;
class Scene_tree;

/// The controller that selects elements through the current picker and moves them with the
/// gizmo: a right click picks (Shift toggles), a left drag on a gizmo part moves the selection,
/// and while no keyboard transform runs, 'a' selects or deselects all, '.' glides the camera to
/// the selection, Delete deletes it, Alt+G resets its placement, Ctrl+P re-parents it under the
/// active element and Tab enters or leaves the sample editing of the active HRBF object.
///
/// It keeps its own copy of the selected set. The gizmo stands at the selection frame
/// (transfo_frame_from_selection) and is shown while the picker has an active element and the
/// selection is not empty. Every event is first offered to the current picker's event hook.
///
/// It listens to the scene tree: an object removed by any viewport leaves its selection and its
/// saved placements, and the editing of a removed HRBF object ends.
///
/// Only the manipulation controller (IO_Manipulation) is ever built from it.
class IO_Selection : public IO_interface, public Scene_tree_listener
{
    Q_OBJECT

public:
    /// A controller of the viewport (owned) whose scene renderer is renderer (null on a
    /// stand-in: the viewport's scene picker and tree are used all the same).
    IO_Selection(std::unique_ptr<Controller_viewport> viewport, Scene_renderer* renderer);
    /// A controller of the viewport widget gl_widget (defined with OGL_widget_viewport).
    IO_Selection(OGL_widget* gl_widget, Scene_renderer* renderer);
    ~IO_Selection() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    /// Gives a held object picker back and returns to the scene picker.
    void release_picker() override;
    void focus_out() override;

    /// obj is about to leave the scene (whichever viewport removed it): it leaves the selection
    /// and the saved placements, and the sample editing of obj ends.
    void obj_removed(Obj* obj) override;

    /// The mean of the origins of the elements; the world origin for an empty set.
    Vec3_cu cog(const Data_set& set) const;
    /// Where the gizmo and the keyboard transforms stand: the origin by _gizmo_pivot, the axes by
    /// _gizmo_dir (not normalised). Without an active element the axes are the world's and the
    /// origin the centre of the selection, or the world origin when it is empty.
    Transfo transfo_frame_from_selection() const;
    /// Places the gizmo at the selection frame, with mouse as its reference position.
    void init_gizmo(const Vec2i_cu& mouse);
    /// The gizmo is shown exactly while there is an active element and a selection; then it is
    /// placed again with the reference position (-1, -1).
    void refresh_gizmo();
    /// The world transform of a gizmo slide, about the gizmo's origin.
    Transfo global_transfo(const TRS& trs) const;
    /// Every selected element's placement becomes the identity.
    void reset_transfos();

    /// The viewport's gizmo, or null.
    Gizmo* gizmo() const;

    EIO_Selection::Move_t _move_mode;
    Picker* _picker; ///< current picker, not owned
    Data_set _selection;
    bool _is_gizmo_grabbed;
    bool _edit_mode;
    Picker* _scene_picker; ///< not owned
    Data_set_copy _copy_set;
    Scene_tree* _scene_tree;   ///< not owned
    Scene_renderer* _renderer; ///< not owned; null on a stand-in viewport
    EIO_Selection::Dir_t _gizmo_dir;
    EIO_Selection::Pivot_t _gizmo_pivot;

signals:
    void selected(Obj* o);

protected:
    /// The elements for which gone() is true are deleted or no longer belong to the current
    /// picker: placements recorded for them must be dropped.
    virtual void drop_placements(const std::function<bool(const Data*)>& gone) { (void)gone; }

    /// Takes out of the selection the samples that another viewport deleted meanwhile, while an
    /// HRBF object's samples are edited. Every handler starts with it.
    void drop_deleted_samples();

private:
    /// Tab: enters the sample editing of the active HRBF object, or leaves the editing.
    void switch_edit_mode();
    /// Leaves the editing: the object's picker is released, the scene picker is current again.
    void leave_edit_mode();
    /// One left drag step of the grabbed gizmo part to the pixel (x, y).
    void drag_gizmo(int x, int y);
};
