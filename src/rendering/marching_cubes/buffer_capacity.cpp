/*
 * Resizes with slack in both directions, so small changes in need keep the allocation.
 */
#include "rendering/marching_cubes/buffer_capacity.hpp"

#include <algorithm>
#include <cassert>

namespace Marching_cubes {

int64_t buffer_capacity(int64_t needed, int64_t current, int64_t limit, int64_t floor)
{
    assert(needed >= 0 && needed <= limit);
    const bool enough = needed <= current && current <= limit;
    // With floor 100, a need of 1000 keeps a current 2000 but shrinks 2001 to 1250.
    if (enough && current <= std::max(floor, 2 * needed)) return current;
    return std::min(limit, std::max(floor, needed + needed / 4));
}

} // namespace Marching_cubes
