#pragma once

#include "qt_gui/common/gizmo/gizmo.hpp"
#include "utils/vec3_cu.hpp"

class GlPick_FBO;

/// Translation gizmo: three arrows along the frame's axes and three squares in its coordinate
/// planes, at a constant size on screen. Grabbing an arrow constrains the drag to its axis, a
/// square to its plane. Parts are picked by drawing their ids into the viewport's id frame
/// buffer; their codes:
///
///   0, 1, 2  X, Y, Z arrow          3  square in the XY plane
///   4        square in the XZ plane 5  square in the YZ plane
///   6        nothing grabbed
class Gizmo_trans : public Gizmo
{
public:
    /// `fbo`: the viewport's id-picking frame buffer, borrowed for the gizmo's life.
    explicit Gizmo_trans(GlPick_FBO* fbo);

    void draw(const Camera& cam) override;
    bool select_constraint(const Camera& cam, int px, int py) override;
    void reset_constraint() override { _constraint = 6; }
    TRS slide(const Camera& cam, int px, int py) override;

    /// The move along the axis `dir` that follows the cursor at `mouse` (pixels, y down).
    TRS slide_axis(Vec3_cu dir, const Camera& cam, Vec2i_cu mouse);
    /// The move in the plane of normal `normal` through the grabbed origin.
    TRS slide_plane(Vec3_cu normal, const Camera& cam, Vec2i_cu mouse);

    /// Puts the constants and the constraint back to their initial values.
    void init_attr();
    bool is_plane_constraint() const { return _constraint >= 3 && _constraint <= 5; }

    GlPick_FBO* _pick_fbo;
    float _length;       ///< arrow length, in size units
    float _radius;       ///< cone base radius, in size units
    float _ortho_factor; ///< factor on the orthographic width for the size unit
    int _constraint;     ///< grabbed part (codes above)
    /// From the press to the projected gizmo origin, in pixels with y down.
    Vec2i_cu _pick_offset;
    /// Axis (codes 0 to 2) or plane normal (codes 3 to 5) taken from _frame at the grab.
    Vec3_cu _constraint_dir;

private:
    void draw_quads();
    /// Where the ray through the pixel (mouse + _pick_offset) meets the plane through the
    /// grabbed origin with unit normal n; false when it runs parallel to the plane or meets it
    /// behind the eye or the near plane.
    bool hit_plane(const Vec3_cu& n, const Camera& cam, Vec2i_cu mouse, Point_cu& hit) const;
};
