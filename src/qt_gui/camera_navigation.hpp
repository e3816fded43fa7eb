#pragma once

#include "rendering/camera.hpp"
#include "utils/vec3_cu.hpp"

namespace ECamera_view {
/// The six axis views of the digit keys 1, 3 and 7 (with Ctrl the opposite side).
enum View_t { FRONT = 0, REAR, RIGHT, LEFT, TOP, BOTTOM };
} // namespace ECamera_view

/// The camera moves of a viewport, all relative to its pivot: wheel zoom, key steps, turntable
/// turns, pans, axis views and the switch between perspective and orthographic projection.
///
/// Every move is computed on a copy and written back only when the whole result is finite, so a
/// degenerate set-up (camera on the pivot, pivot in the eye plane, a non-finite pivot) leaves the
/// camera as it was; each returns whether it changed the camera. No OpenGL is needed.
namespace Camera_navigation {

/// Length of one zoom or key step: 0.1 × the camera's distance to the pivot × move_speed, or
/// 0.1 when that is below 0.001 or not a number.
float step(const Camera& cam, const Vec3_cu& pivot, float move_speed);

/// One wheel notch of Qt's delta: a positive delta zooms in, a negative one out, 0 (a horizontal
/// scroll) does nothing. Orthographic: the view width times 0.88 or 1.12 (never below 0.1);
/// perspective: one step along the view direction.
bool wheel_zoom(Camera& cam, const Vec3_cu& pivot, int delta, float move_speed);

/// Two steps forward (forward true, the Up key) or backward along the view direction, in either
/// projection.
bool key_move(Camera& cam, const Vec3_cu& pivot, bool forward, float move_speed);

/// The sign of horizontal turntable drags chosen at a middle press: -1 while the camera's up
/// vector points upwards (positive z), +1 otherwise.
float turntable_sign(const Camera& cam);

/// Turns the camera about the world Z axis through the pivot by the horizontal motion dx (times
/// sign), then about its own x axis by the vertical motion dy (positive upwards); one pixel is
/// rot_speed / π radians.
bool turntable(Camera& cam, const Vec3_cu& pivot, int dx, int dy, float rot_speed, float sign);

/// Pans so that the point under the old mouse position (old_x, old_y: window pixels, y from the
/// bottom) at the pivot's depth comes under the new one (x, y: widget pixels, y from the top).
/// The pivot moves with the camera: new_pivot receives it.
bool pan(Camera& cam, const Vec3_cu& pivot, float old_x, float old_y, int x, int y,
         Vec3_cu& new_pivot);

/// The name a view shows on the viewport: "front", "rear", "right", "left", "top", "bottom".
const char* view_name(ECamera_view::View_t v);

/// Looks at the pivot along an axis from the same distance; projection and width unchanged.
bool axis_view(Camera& cam, const Vec3_cu& pivot, ECamera_view::View_t v);

/// The orthographic width that shows, at the pivot's distance, what the perspective view shows
/// there: 2 × tan(fov / 2) × max(0.1, distance) × aspect.
float ortho_width(const Camera& cam, const Vec3_cu& pivot);
/// The inverse of ortho_width: the distance at which the perspective view shows `width`.
float perspective_distance(const Camera& cam, float width);

/// The key 5 in perspective: the orthographic width from ortho_width, the near plane saved into
/// saved_near and set to -10. A field of view that gives no usable width keeps the perspective.
bool to_orthographic(Camera& cam, const Vec3_cu& pivot, float& saved_near);

/// The key 5 in orthographic projection: the camera goes onto its view line through the pivot at
/// perspective_distance, unless that is less than one step from where it is (or not finite), and
/// the near plane becomes saved_near again.
bool to_perspective(Camera& cam, const Vec3_cu& pivot, float saved_near, float move_speed);

} // namespace Camera_navigation
