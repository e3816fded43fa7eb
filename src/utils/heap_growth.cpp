/*
 * Hands the header's padding to mallopt, a process-wide setting of the allocator.
 */
#include "utils/heap_growth.hpp"

#include <malloc.h>

namespace Heap_growth {

void apply()
{
    mallopt(M_TOP_PAD, k_top_pad);
}

} // namespace Heap_growth
