#pragma once

#include "utils/bbox_cu.hpp"
#include "utils/vec3i_cu.hpp"

#include <vector>

class Node_implicit_surface;

namespace Marching_cubes {

/// Samples the surface at the centre of every cell of the res grid laid over box, into field
/// (which holds res.x * res.y * res.z values): the grid is cut into 64 blocks run as jobs on Qt's
/// global thread pool, and the call returns once every job has run. Each grid point is written
/// exactly once, whatever the resolution. No OpenGL call is made.
void sample_grid(const Node_implicit_surface* surface, const BBox_cu& box, const Vec3i_cu& res,
                 std::vector<float>& field);

} // namespace Marching_cubes
