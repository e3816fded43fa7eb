#pragma once

// Where the marching-cubes grid's points lie and where their values are stored. Grid point
// (i, j, k) stands for the cell from pmin + (i, j, k) * step to pmin + (i + 1, j + 1, k + 1) * step
// of a box cut into res cells per axis, and holds the value at the centre of that cell.

#include "utils/bbox_cu.hpp"
#include "utils/vec3_cu.hpp"
#include "utils/vec3i_cu.hpp"

#include <cstdint>

namespace Marching_cubes {

/// Whether a grid can be laid over the box: it is not empty and its corners and extent are
/// finite. An implicit surface with no such box (no samples, a singular fit) is neither sampled
/// nor drawn, and neither is its box.
bool is_drawable_box(const BBox_cu& box);

/// The extent divided by the resolution on each axis (not by the resolution minus 1); 0 on an axis
/// of no cells.
Vec3_cu world_step(const BBox_cu& box, const Vec3i_cu& res);

/// Number of grid points, res.x * res.y * res.z; -1 when a component is negative.
int64_t grid_point_count(const Vec3i_cu& res);

/// Whether buffers of the grid's size can be named at all: no component negative or above the
/// largest 3D texture side, and three floats per point within an int count.
bool grid_fits(const Vec3i_cu& res, int max_texture_size);

/// Index of grid point (i, j, k) in the value vector and texture: x fastest, then y, then z.
inline int64_t grid_index(int i, int j, int k, const Vec3i_cu& res)
{
    return (int64_t(k) * res.y + j) * res.x + i;
}

/// Where grid point i samples along an axis that starts at `start`: the centre of its cell, in
/// this order of operations.
inline float cell_centre(int i, float start, float step)
{
    return (float(i) * step + start) + 0.5f * step;
}

} // namespace Marching_cubes
