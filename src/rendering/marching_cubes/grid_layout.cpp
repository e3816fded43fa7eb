/*
 * Checks that a box and a resolution can carry a grid, and derives the step and point count from
 * them.
 */
#include "rendering/marching_cubes/grid_layout.hpp"

#include <climits>
#include <cmath>

namespace Marching_cubes {

namespace {

bool is_finite(const Point_cu& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

float axis_step(float extent, int cells)
{
    return cells > 0 ? extent / float(cells) : 0.f;
}

} // namespace

bool is_drawable_box(const BBox_cu& box)
{
    const Vec3_cu extent = box.pmax - box.pmin;
    // Finite corners aren't enough: from -3e38 to 3e38 the extent overflows float to infinity.
    return !box.is_empty() && is_finite(box.pmin) && is_finite(box.pmax) &&
           is_finite(Point_cu(extent));
}

Vec3_cu world_step(const BBox_cu& box, const Vec3i_cu& res)
{
    const Vec3_cu extent = box.pmax - box.pmin;
    return Vec3_cu(axis_step(extent.x, res.x), axis_step(extent.y, res.y),
                   axis_step(extent.z, res.z));
}

int64_t grid_point_count(const Vec3i_cu& res)
{
    if (res.x < 0 || res.y < 0 || res.z < 0) return -1;
    // Widening the first factor makes the whole product 64-bit.
    return int64_t(res.x) * res.y * res.z;
}

bool grid_fits(const Vec3i_cu& res, int max_texture_size)
{
    const int64_t n = grid_point_count(res);
    // A negative component gives n = -1 and fails here. The last test limits a cubic grid to 894
    // points a side.
    return n >= 0 && res.x <= max_texture_size && res.y <= max_texture_size &&
           res.z <= max_texture_size && 3 * n <= INT_MAX;
}

} // namespace Marching_cubes
