#pragma once

#include "qt_gui/common/gizmo/trs.hpp"
#include "qt_gui/eio_selection.hpp"
#include "rendering/camera.hpp"
#include "utils/point_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec2i_cu.hpp"
#include "utils/vec3_cu.hpp"

/// The geometry of the mouse-driven moves of a selection: where the pivot goes under the cursor,
/// by which angle the cursor turned about it, by which factor it scales, and the world transforms
/// that do it. Cursor positions are widget pixels (y from the top); projected points are window
/// coordinates (y from the bottom, with a depth) as Camera::project gives them; height is the
/// camera's viewport height.
///
/// Every function that can meet a degenerate input (a ray parallel to the plane, the cursor on
/// the projected pivot, a singular frame, a point in the eye plane) says so through its bool
/// result, and the caller then skips the step. No OpenGL is needed.
namespace Manip_transforms {

/// The cursor minus the projected pivot, both y downwards: the cursor minus this offset is the
/// pixel where the pivot has to go. A projection that is not finite counts as the pixel 0.
Vec2i_cu grab_offset(const Vec2i_cu& cursor, const Point_cu& center_proj, int height);

/// The point of the axis line through org with unit direction axis that lies under the pixel p:
/// the cursor ray meets the plane that contains the axis and faces the camera as directly as the
/// axis allows, and the hit is projected on the axis. False when the ray is parallel to that
/// plane or the result is not finite.
bool axis_point_under(const Camera& cam, const Vec2i_cu& p, const Vec3_cu& axis,
                      const Point_cu& org, Point_cu& out);

/// The world point under the pixel p at the window depth `depth`; false when not finite.
bool view_plane_point(const Camera& cam, const Vec2i_cu& p, float depth, Point_cu& out);

/// The signed angle from the direction (ref - c) to (p - c) about the projected pivot c, positive
/// when the cursor turned clockwise on screen. False (no turn) when it is 1e-4 radians or less,
/// not a number, or when the cursor or the reference lies on the projected pivot.
bool cursor_turn(const Point_cu& center_proj, int height, float ref_x, float ref_y,
                 const Vec2i_cu& p, float& angle);

/// The rotation axis that points away from the viewer.
Vec3_cu away_from_viewer(const Vec3_cu& axis, const Vec3_cu& view_dir);

/// Pixel distance from (x, y) (y downwards) to the projected pivot.
float distance_to_pivot(float x, float y, const Point_cu& center_proj, int height);

/// The scale factor 1 - (d_ref - d) / init_dist for the reference distance d_ref and the
/// current distance d.
float scale_factor(float d_ref, float d, float init_dist);

/// The scaling by f of the constraint mode about the origin of the selection frame: along the
/// world axes (global axes and no constraint, uniform then) or along the frame's own axes (local
/// axes, frame × S × frame⁻¹). False for a local mode whose frame is singular, or a result that
/// is not finite.
bool scale_about_frame(EIO_Selection::Axis_t mode, const Transfo& frame, float f, Transfo& out);

/// The world transform of a gizmo slide about org: translation × rotation about the unit axis
/// through org × scale about org.
Transfo slide_transfo(const TRS& trs, const Point_cu& org);

} // namespace Manip_transforms
