#pragma once

// Object to window coordinates and back with the current viewport and matrices.

#include "utils/vec3_cu.hpp"

namespace Glu_utils {

/// Window coordinates of object point p: x, y in pixels from the lower-left corner of
/// the viewport, z the depth in [0, 1]. (0, 0, 0) when the matrices are singular.
Vec3_cu project(Vec3_cu p);

/// Object coordinates of window point w. (0, 0, 0) when the matrices are singular.
Vec3_cu un_project(Vec3_cu w);

} // namespace Glu_utils
