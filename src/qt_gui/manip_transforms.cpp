/*
 * Turns mouse positions into the moves, turns and scalings of a selection. The functions share no
 * state: each works only from its arguments. A translation takes its target from
 * axis_point_under() or view_plane_point(), with grab_offset() keeping the pivot at a constant
 * distance from the cursor. A scaling goes from distance_to_pivot() through scale_factor() to
 * scale_about_frame(). The functions that return bool write their output argument only on success,
 * so on false the caller's value is unchanged.
 */
#include "qt_gui/manip_transforms.hpp"

#include "qt_gui/common/gizmo/gizmo.hpp"
#include "utils/mat3_cu.hpp"

#include <cmath>

using namespace EIO_Selection;

namespace Manip_transforms {

Vec2i_cu grab_offset(const Vec2i_cu& cursor, const Point_cu& center_proj, int height)
{
    // With height 600, a projected pivot at y 450 lies 150 pixels below the top; a cursor at y 100
    // gives 450 - 600 + 100 = -50, that is 50 pixels above it.
    return Vec2i_cu(cursor.x - Gizmo::to_pixel(center_proj.x),
                    Gizmo::to_pixel(center_proj.y) - height + cursor.y);
}

bool axis_point_under(const Camera& cam, const Vec2i_cu& p, const Vec3_cu& axis,
                      const Point_cu& org, Point_cu& out)
{
    const Ray_cu ray = cam.cast_ray(p.x, p.y);
    const Vec3_cu r = ray._dir.normalized();
    const Vec3_cu d = cam.get_dir();
    // c is perpendicular to the axis and to the view, so axis × c is a normal that keeps the axis
    // inside the plane while turning the plane towards the camera.
    const Vec3_cu c = d.cross(axis);
    // An axis along the viewing direction: the plane through the axis and the camera's up.
    const Vec3_cu n =
        (double(c.norm()) < 1e-5 ? axis.cross(cam.get_y()) : axis.cross(c)).normalized();
    const float denom = n.dot(r);
    if (!(std::fabs(denom) >= 1e-5f)) return false; // parallel to the plane (or NaN)
    const Vec3_cu o = org.to_vec3();
    const float t = (n.dot(o) - n.dot(ray._pos.to_vec3())) / denom;
    const Point_cu hit = ray._pos + r * t;
    // The dot product is a length along the axis only because axis is a unit vector: a hit at org
    // + (3, 4, 0) with axis (1, 0, 0) gives org + (3, 0, 0).
    const Point_cu target = org + axis * (hit - org).dot(axis);
    if (!target.is_finite()) return false;
    out = target;
    return true;
}

bool view_plane_point(const Camera& cam, const Vec2i_cu& p, float depth, Point_cu& out)
{
    const Point_cu w = cam.un_project(Point_cu(float(p.x), float(cam.height() - p.y), depth));
    if (!w.is_finite()) return false;
    out = w;
    return true;
}

bool cursor_turn(const Point_cu& center_proj, int height, float ref_x, float ref_y,
                 const Vec2i_cu& p, float& angle)
{
    const float cx = center_proj.x, cy = float(height) - center_proj.y;
    float u0x = ref_x - cx, u0y = ref_y - cy;
    float u1x = float(p.x) - cx, u1y = float(p.y) - cy;
    const float l0 = std::sqrt(u0x * u0x + u0y * u0y);
    const float l1 = std::sqrt(u1x * u1x + u1y * u1y);
    u0x /= l0;
    u0y /= l0;
    u1x /= l1;
    u1y /= l1;
    float a = std::acos(u0x * u1x + u0y * u1y);
    // acos gives no sign, so the cross product supplies it. With y downwards, a turn from (1, 0)
    // to (0, 1) has cross product 1 and stays +π/2, clockwise on screen.
    if (!(u0x * u1y - u0y * u1x > 0.f)) a = -a;
    const float len0 = std::sqrt(u0x * u0x + u0y * u0y);
    const float len1 = std::sqrt(u1x * u1x + u1y * u1y);
    // NaN fails every test: a dot product rounded beyond ±1, or a vector of length 0.
    if (!(std::fabs(a) > 1e-4f && len0 > 1e-4f && len1 > 1e-4f)) return false;
    angle = a;
    return true;
}

Vec3_cu away_from_viewer(const Vec3_cu& axis, const Vec3_cu& view_dir)
{
    return axis.dot(view_dir) < 0.f ? -axis : axis;
}

float distance_to_pivot(float x, float y, const Point_cu& center_proj, int height)
{
    const float dx = x - center_proj.x, dy = y - (float(height) - center_proj.y);
    return std::sqrt(dx * dx + dy * dy);
}

float scale_factor(float d_ref, float d, float init_dist)
{
    // With init_dist 100, moving from 100 to 150 pixels gives 1.5. The factor turns negative once
    // the cursor has come closer by more than init_dist.
    return 1.f - (d_ref - d) / init_dist;
}

bool scale_about_frame(Axis_t mode, const Transfo& frame, float f, Transfo& out)
{
    Vec3_cu s(f, f, f);
    if (mode == GX || mode == LX) s = Vec3_cu(f, 1.f, 1.f);
    if (mode == GY || mode == LY) s = Vec3_cu(1.f, f, 1.f);
    if (mode == GZ || mode == LZ) s = Vec3_cu(1.f, 1.f, f);
    const Transfo S = Transfo::scale(s);
    const Vec3_cu o = frame.get_translation();
    Transfo t;
    if (mode == LX || mode == LY || mode == LZ) {
        const Mat3_cu m = frame.get_mat3();
        // A frame scaled flat (or nearly so) has no inverse worth the name.
        const float volume = m.x().norm() * m.y().norm() * m.z().norm();
        // Dividing out the axis lengths makes the test independent of size: a frame scaled evenly
        // by 0.01 passes, while one with a zero axis fails as 0 > 0.
        if (!(std::fabs(m.det()) > 1e-6f * volume)) return false;
        t = frame * S * frame.fast_invert();
    } else {
        t = Transfo::translate(o) * S * Transfo::translate(-o);
    }
    if (!t.is_finite()) return false;
    out = t;
    return true;
}

Transfo slide_transfo(const TRS& trs, const Point_cu& org)
{
    const Vec3_cu o = org.to_vec3();
    const Transfo rot = Transfo::rotate(o, trs._axis.normalized(), trs._angle);
    const Transfo scale =
        Transfo::translate(o) * Transfo::scale(trs._scale) * Transfo::translate(-o);
    // Applied from right to left: scale and rotation both leave org in place, and the translation
    // then moves it.
    return Transfo::translate(trs._translation) * rot * scale;
}

} // namespace Manip_transforms
