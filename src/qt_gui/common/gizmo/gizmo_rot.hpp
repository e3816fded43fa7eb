#pragma once

#include "qt_gui/common/gizmo/gizmo.hpp"
#include "utils/color.hpp"
#include "utils/gl_utils/glpick.hpp"
#include "utils/point_cu.hpp"
#include "utils/vec3_cu.hpp"

/// Rotation gizmo: a black silhouette circle facing the viewer, the viewer-side half of the
/// circle about each frame axis (red X, green Y, blue Z) and a larger white circle for rotations
/// about the viewing direction. Grabbing a circle rotates about its axis by the mouse motion
/// along the circle's tangent at the grabbed point, marked by two yellow arrow heads. Circles
/// are picked in OpenGL selection mode.
class Gizmo_rot : public Gizmo
{
public:
    /// The grabbed circle, also its selection name.
    enum Axis_t {
        X = 0,     ///< half circle about the X column
        Y = 1,     ///< half circle about the Y column
        Z = 2,     ///< half circle about the Z column
        VIEW = 3,  ///< outer circle, about the camera direction
        NOAXIS = 4 ///< nothing grabbed; also the name of the silhouette circle
    };

    Gizmo_rot();

    void draw(const Camera& cam) override;
    bool select_constraint(const Camera& cam, int px, int py) override;
    void reset_constraint() override { _constraint = NOAXIS; }
    TRS slide(const Camera& cam, int px, int py) override;

    /// The rotation for one mouse move to (px, py), y counted from the bottom.
    TRS axis_rotation(const Camera& cam, int px, int py);

    float _radius;       ///< outer circle radius, in units of size / 50
    float _line_width;   ///< of circles and tangent guide; 20 times this while picking
    float _ortho_factor; ///< factor on the orthographic width for the size
    Vec3_cu _axis;       ///< unit axis of the grabbed circle
    Axis_t _constraint;
    Point_cu _picked_point; ///< world point where the circle was grabbed
    Vec3_cu _tangent;       ///< unit tangent of the grabbed circle there
    GLPick _picker;

private:
    /// A full circle facing along the unit direction d.
    void draw_circle(Axis_t code, const Vec3_cu& dir, float radius, const Color& cl);
    /// The half of the circle about `axis` that faces the viewer.
    void draw_arc_circle(Axis_t code, const Vec3_cu& axis, const Vec3_cu& view_dir, float radius,
                         const Color& cl);
    /// The arrow heads marking the grabbed tangent.
    void draw_tangent(const Vec3_cu& view_dir, float s);

    /// size / 50 for the current frame: the unit of _radius.
    float unit(const Camera& cam) const;
};
