#include "qt_gui/common/gizmo/gizmo.hpp"

#include "rendering/camera.hpp"
#include "utils/mat3_cu.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

/// Whether n, a normalised column, has unit length: a zero or non-finite column gives NaN, and
/// an overflowing one (its squared length infinite) gives zero.
bool is_unit(const Vec3_cu& n)
{
    return n.is_finite() && n.norm_squared() > 0.5f;
}

/// Columns of a frame's 3 by 3 block each of unit length; a column of zero length takes the
/// direction that completes the usable ones into a right-handed basis.
Mat3_cu unit_axes(const Mat3_cu& m)
{
    Vec3_cu axis[3];
    bool ok[3];
    int nb_ok = 0;
    for (int c = 0; c < 3; ++c) {
        axis[c] = m.col(c).normalized();
        ok[c] = is_unit(axis[c]);
        nb_ok += ok[c] ? 1 : 0;
    }
    if (nb_ok == 2) {
        // Right-handed order: x = y × z, y = z × x, z = x × y.
        const int k = !ok[0] ? 0 : (!ok[1] ? 1 : 2);
        axis[k] = axis[(k + 1) % 3].cross(axis[(k + 2) % 3]).normalized();
        ok[k] = is_unit(axis[k]);
        if (!ok[k]) {
            // The two usable axes are parallel: keep the first of them only.
            ok[(k + 2) % 3] = false;
            nb_ok = 1;
        }
    }
    if (nb_ok == 1) {
        const int i = ok[0] ? 0 : (ok[1] ? 1 : 2);
        const Mat3_cu b = Mat3_cu::coordinate_system(axis[i]);
        axis[i] = b.col(0);
        axis[(i + 1) % 3] = b.col(1);
        axis[(i + 2) % 3] = b.col(2);
    }
    if (nb_ok == 0) return Mat3_cu::identity();
    return Mat3_cu(axis[0], axis[1], axis[2]);
}

} // namespace

void Gizmo::set_frame(const Transfo& tr)
{
    _frame = Transfo(unit_axes(tr.get_mat3()), tr.get_translation());
}

float Gizmo::size_unit(const Camera& cam, const Point_cu& org, float ortho_factor)
{
    if (cam.is_ortho()) return cam.get_ortho_zoom() * ortho_factor;
    return (org - Point_cu(cam.get_pos())).norm();
}

int Gizmo::flip_y(const Camera& cam, int py)
{
    const long long y = (long long)cam.height() - (long long)py;
    return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, y)));
}

int Gizmo::to_pixel(float v)
{
    // Far beyond any viewport, yet safely inside int.
    const float limit = 1.0e8f;
    if (!std::isfinite(v)) return 0;
    return int(std::fmax(-limit, std::fmin(limit, v)));
}
