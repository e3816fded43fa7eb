#pragma once

#include <cstdint>

namespace Marching_cubes {

/// The size to give a buffer of `current` elements that must now hold `needed` (needed <= limit):
/// it keeps its size while that is enough and at most twice what it needs (or within `floor`);
/// otherwise it gets a quarter more than it needs (at least `floor`), never more than `limit`.
/// The buffers are written anew at every fill, so a new size costs an allocation and no copy: the
/// margin only spares it to a surface that changes a little from fill to fill.
int64_t buffer_capacity(int64_t needed, int64_t current, int64_t limit, int64_t floor);

} // namespace Marching_cubes
