#include "utils/prefault_pages.hpp"

#include "utils/parallel_ranges.hpp"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Parallel {

namespace {

/// Below this, one thread's page faults are cheaper than starting others.
const long long k_min_bytes_per_range = 1 << 20;
/// Beyond this many threads the kernel's page allocation gains nothing (measured on 15 cores).
const int k_max_ranges = 8;

} // namespace

void prefault(const void* p, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(p) + page - 1) / page;
    const std::uintptr_t last = (std::uintptr_t(p) + bytes) / page; // one past the last page
    if (last <= first || (last - first) * page < std::uintptr_t(k_min_bytes_per_range)) return;
    const long long nb_pages = static_cast<long long>(last - first);
    const int nb =
        std::min(k_max_ranges, nb_ranges(nb_pages, 0, k_min_bytes_per_range / (long long)page));
    run_ranges(nb_pages, nb, [&](int, long long begin, long long end) {
        // A failure (no memory for the pages) leaves them to be faulted in when written.
        madvise(reinterpret_cast<void*>((first + std::uintptr_t(begin)) * page),
                std::size_t(end - begin) * page, MADV_POPULATE_WRITE);
    });
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace Parallel
