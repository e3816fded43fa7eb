#pragma once

#include "hrbf/obj_hrbf.hpp"
#include "scene_tree/picker_io.hpp"
#include "utils/bbox_cu.hpp"
#include "utils/point_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec3_cu.hpp"

/// Event hook of the sample picker: a left click with N held adds a sample on the surface under
/// the cursor. It reads a 3 x 3 block of depth around the cursor, un-projects it through the
/// controller's camera, takes the middle point as the position and estimates the normal from its
/// neighbours.
///
/// Needs the viewport's OpenGL context current while a press is handled (the viewport widget
/// makes it so) and the offering controller in _io.
class Obj_hrbf_io : public Picker_io
{
public:
    explicit Obj_hrbf_io(Obj_HRBF* obj) : Picker_io(), _is_n_pressed(false), _obj_hrbf(obj) {}

    /// Adds a sample and consumes the press for the left button with N held; otherwise nothing.
    bool mouse_press(QMouseEvent* e) override;
    /// Notes an N press; never consumes.
    bool key_press(QKeyEvent* e) override;
    /// Notes an N release; never consumes.
    bool key_release(QKeyEvent* e) override;
    /// The release of N will not be seen: forget it is held.
    void focus_out() override { _is_n_pressed = false; }

    /// The new sample, in the object's local coordinates, from the nine un-projected world
    /// points of the depth block (p[3j + i] is pixel (x0 + i, y0 + j), rows from the bottom).
    ///
    /// frame is the object's world frame and bbox its local box; view_dir is the camera's viewing
    /// direction and to_eye the direction from the middle point towards the eye (world). Outside
    /// the box the sample goes to the box centre facing the camera; with too few usable
    /// neighbours the normal faces the camera. The normal is turned to the camera's side.
    static Obj_HRBF::Sample estimate_sample(const Point_cu (&p)[9], const Transfo& frame,
                                            const BBox_cu& bbox, const Vec3_cu& view_dir,
                                            const Vec3_cu& to_eye);

    bool _is_n_pressed;
    Obj_HRBF* _obj_hrbf;
};
