#pragma once

// Small fixed-function drawing helpers.

#include "utils/bbox_cu.hpp"

namespace Gl_utils {

/// The twelve edges of the box in the current colour and line width, with lighting and
/// 2D/3D texturing off meanwhile (put back afterwards).
void draw(const BBox_cu& bb);

} // namespace Gl_utils
