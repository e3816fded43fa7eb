#include "qt_gui/common/gizmo/trackball.hpp"

#include "utils/vec3_cu.hpp"

#include <algorithm>
#include <cmath>

namespace {

/// The point of the ball, or of the hyperbolic sheet that continues it smoothly beyond
/// r / sqrt(2), above the normalised position (x, y).
Vec3_cu lift(float r, float x, float y)
{
    const float d = std::sqrt(x * x + y * y);
    const float h = r / 1.4142135f;
    const float z = d < r * 0.70710677f ? std::sqrt(r * r - d * d) : h * h / d;
    return Vec3_cu(x, y, z);
}

} // namespace

void TrackBall::roll(float* axis, float& angle, float x, float y) const
{
    const float w = float(_width), h = float(_height);
    const float cx = 2.f * _cx / w - 1.f, cy = 2.f * _cy / h - 1.f;
    roll(axis, angle, _rad, 2.f * _pick_x / w - 1.f - cx, 2.f * _pick_y / h - 1.f - cy,
         2.f * x / w - 1.f - cx, 2.f * y / h - 1.f - cy);
}

void TrackBall::roll(float* axis, float& angle, float r, float x1, float y1, float x2, float y2)
{
    if (x1 == x2 && y1 == y2) {
        angle = 0.f;
        return;
    }
    const Vec3_cu p1 = lift(r, x1, y1), p2 = lift(r, x2, y2);
    const Vec3_cu a = p1.cross(p2);
    axis[0] = a.x;
    axis[1] = a.y;
    axis[2] = a.z;
    // Clamped: beyond the ball one move turns by at most half a turn.
    const double t = std::clamp(double((p1 - p2).norm()) / (2.0 * double(r)), -1.0, 1.0);
    angle = float(2.0 * std::asin(t));
}
