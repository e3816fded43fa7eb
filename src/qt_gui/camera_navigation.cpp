/*
 * Computes viewport camera moves around a pivot that the caller owns. Step lengths, axis views and
 * the projection switch derive from the camera's distance to that pivot, so they scale with how
 * far away it is. No state is kept between calls: the pivot, the sign of a turntable drag and the
 * near plane saved by to_orthographic come back in as arguments. Each move edits a copy and ends
 * in commit, the one place that writes the caller's camera.
 */
#include "qt_gui/camera_navigation.hpp"

#include "utils/transfo.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Camera_navigation {

namespace {

const double g_pi = 3.14159265358979323846;

bool is_finite(const Camera& c)
{
    return c._pos.is_finite() && c._dir.is_finite() && c._x.is_finite() && c._y.is_finite() &&
           std::isfinite(c._ortho_zoom) && std::isfinite(c._near);
}

/// Writes the moved copy back when it is usable.
bool commit(Camera& cam, const Camera& moved)
{
    if (!is_finite(moved)) return false;
    cam = moved;
    return true;
}

float distance_to(const Camera& cam, const Vec3_cu& pivot)
{
    return (cam.get_pos() - pivot).norm();
}

/// An angle in radians for a pixel count: the product in single precision, the division by π in
/// double precision.
float pixel_angle(int pixels, float rot_speed)
{
    // 10 pixels at a rot_speed of 0.1 give 1 / π, about 0.318 radians.
    return float(double(float(pixels) * rot_speed) / g_pi);
}

float aspect(const Camera& cam)
{
    // Converted before dividing: 800 by 600 gives 1.33, where integers would give 1.
    return float(cam.width()) / float(cam.height());
}

struct View_row
{
    // offset is the opposite of dir in every row, so a camera placed at pivot + offset × d looks
    // straight at the pivot.
    Vec3_cu dir, up, offset;
    const char* name;
};

const View_row& view_row(ECamera_view::View_t v)
{
    // Indexed by the value of View_t, so the rows must stay in the order of the enum.
    static const View_row rows[] = {
        {{0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, -1.f, 0.f}, "front"},
        {{0.f, -1.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 1.f, 0.f}, "rear"},
        {{-1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 0.f, 0.f}, "right"},
        {{1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {-1.f, 0.f, 0.f}, "left"},
        {{0.f, 0.f, -1.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, "top"},
        {{0.f, 0.f, 1.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, -1.f}, "bottom"},
    };
    assert(v >= ECamera_view::FRONT && v <= ECamera_view::BOTTOM);
    return rows[v];
}

} // namespace

float step(const Camera& cam, const Vec3_cu& pivot, float move_speed)
{
    const float s = 0.1f * distance_to(cam, pivot) * move_speed;
    // A NaN fails the comparison too.
    return s >= 0.001f ? s : 0.1f;
}

bool wheel_zoom(Camera& cam, const Vec3_cu& pivot, int delta, float move_speed)
{
    if (delta == 0) return false; // a horizontal scroll
    // A delta of 120 gives 1, but only the sign is used: 240 still zooms by one step.
    const float notches = float(double(delta) * 0.125) / 15.f;
    const float s = notches > 0.f ? 1.f : -1.f;
    Camera moved = cam;
    if (cam.is_ortho()) {
        const float w = cam.get_ortho_zoom();
        // A width of 10 at move_speed 1 becomes 9 when zooming in and 11 when zooming out.
        const float w2 = w - s * w * move_speed * 0.1f;
        // Tested before the clamp, which would turn minus infinity into an acceptable 0.1.
        if (!std::isfinite(w2)) return false;
        moved.set_ortho_zoom(std::max(w2, 0.1f));
    } else {
        moved.update_pos(Vec3_cu(0.f, 0.f, s * step(cam, pivot, move_speed)));
    }
    return commit(cam, moved);
}

bool key_move(Camera& cam, const Vec3_cu& pivot, bool forward, float move_speed)
{
    Camera moved = cam;
    const float s = 2.f * step(cam, pivot, move_speed);
    moved.update_pos(Vec3_cu(0.f, 0.f, forward ? s : -s));
    return commit(cam, moved);
}

float turntable_sign(const Camera& cam)
{
    return cam.get_y().z > 0.f ? -1.f : 1.f;
}

bool turntable(Camera& cam, const Vec3_cu& pivot, int dx, int dy, float rot_speed, float sign)
{
    const float t = float(dx) * sign;
    // The conversion to int below is undefined for a NaN or an infinity.
    if (!std::isfinite(t)) return false;
    Camera moved = cam;
    const float a1 = pixel_angle(int(t), rot_speed);
    moved.transform(Transfo::rotate(pivot, Vec3_cu(0.f, 0.f, 1.f), a1));
    const float a2 = pixel_angle(-dy, rot_speed);
    // Takes the x axis as the first rotation left it, so the two turns must stay in this order.
    moved.transform(Transfo::rotate(pivot, moved.get_x().normalized(), a2));
    return commit(cam, moved);
}

bool pan(Camera& cam, const Vec3_cu& pivot, float old_x, float old_y, int x, int y,
         Vec3_cu& new_pivot)
{
    const float z = cam.project(Point_cu(pivot)).z;
    // Only the new position is flipped, since old_y already counts from the bottom: y = 100 in a
    // height of 600 becomes 500.
    const Point_cu p_new = cam.un_project(Point_cu(float(x), float(cam.height() - y), z));
    const Point_cu p_old = cam.un_project(Point_cu(old_x, old_y, z));
    const Vec3_cu delta = p_old - p_new;
    const Vec3_cu pivot2 = pivot + delta;
    if (!delta.is_finite() || !pivot2.is_finite()) return false;
    Camera moved = cam;
    moved.set_pos(cam.get_pos() + delta);
    if (!commit(cam, moved)) return false;
    // Written only after the commit, so a refused pan leaves both the camera and the pivot where
    // they were.
    new_pivot = pivot2;
    return true;
}

const char* view_name(ECamera_view::View_t v)
{
    return view_row(v).name;
}

bool axis_view(Camera& cam, const Vec3_cu& pivot, ECamera_view::View_t v)
{
    const View_row& r = view_row(v);
    const float d = distance_to(cam, pivot);
    Camera moved = cam;
    moved.set_dir_and_up(r.dir, r.up);
    moved.set_pos(pivot + r.offset * d);
    return commit(cam, moved);
}

float ortho_width(const Camera& cam, const Vec3_cu& pivot)
{
    // With a field of view of 90 degrees, a distance of 5 and an aspect of 2 the width is 20,
    // which perspective_distance turns back into 5.
    const float d = std::max(0.1f, distance_to(cam, pivot));
    return 2.f * (std::tan(cam.get_fov() / 2.f) * d) * aspect(cam);
}

float perspective_distance(const Camera& cam, float width)
{
    return width * 0.5f / (std::tan(cam.get_fov() / 2.f) * aspect(cam));
}

bool to_orthographic(Camera& cam, const Vec3_cu& pivot, float& saved_near)
{
    const float width = ortho_width(cam, pivot);
    // A width the camera refuses (a field of view of 0 or beyond π) keeps the perspective.
    if (!std::isfinite(width) || !(width > 0.0001f)) return false;
    Camera moved = cam;
    moved.set_ortho_zoom(width);
    moved.set_near(-10.f);
    moved.set_ortho(true);
    // Read before the commit, after which cam holds the near plane of -10.
    const float near_plane = cam.get_near();
    if (!commit(cam, moved)) return false;
    saved_near = near_plane;
    return true;
}

bool to_perspective(Camera& cam, const Vec3_cu& pivot, float saved_near, float move_speed)
{
    Camera moved = cam;
    const float dist = perspective_distance(cam, cam.get_ortho_zoom());
    const Vec3_cu target = pivot - cam.get_dir() * dist;
    // With a step of 0.1 the camera moves only when the target is at least 0.0999 away; otherwise
    // it stays put and just the projection and near plane change.
    const float threshold = step(cam, pivot, move_speed) - 0.0001f;
    if (target.is_finite() && (cam.get_pos() - target).norm() >= threshold) moved.set_pos(target);
    moved.set_near(saved_near);
    moved.set_ortho(false);
    return commit(cam, moved);
}

} // namespace Camera_navigation
