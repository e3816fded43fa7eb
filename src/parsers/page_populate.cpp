/*
 * Asks the kernel to make large memory ranges present ahead of their first write. The ranges are
 * cut into page-aligned pieces in one list, and threads draw from it through a shared atomic
 * counter until it runs out.
 */
#include "parsers/page_populate.hpp"

#include "utils/parallel_ranges.hpp"

#include <atomic>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Loader {

void populate_for_writing(const std::vector<std::pair<void*, std::size_t>>& ranges, int nb_threads)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t k_min_bytes = std::size_t(1) << 20;
    // Whole pages inside the ranges, in pieces that the threads take in turn.
    constexpr std::uintptr_t k_piece = std::uintptr_t(1) << 21;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> pieces;
    for (const auto& r : ranges) {
        if (!r.first || r.second < k_min_bytes) continue;
        // The start rounds up and the end down, which leaves out pages shared with neighbouring
        // data: with 4096-byte pages, a start at 5000 becomes 8192.
        const std::uintptr_t begin = (std::uintptr_t(r.first) + page - 1) & ~(page - 1);
        const std::uintptr_t end = (std::uintptr_t(r.first) + r.second) & ~(page - 1);
        // The last piece may be short: an aligned 5 MiB range gives 2, 2 and 1 MiB.
        for (std::uintptr_t p = begin; p < end; p += k_piece)
            pieces.emplace_back(p, end - p < k_piece ? end : p + k_piece);
    }
    if (pieces.empty()) return;
    const int nb = int(pieces.size());
    std::atomic<int> next{0};
    Parallel::run_ranges(std::min(nb, std::max(1, nb_threads)),
                         std::min(nb, std::max(1, nb_threads)), [&](int, int, int) {
                             // The atomic increment hands each index to one thread, so a faster
                             // thread takes more pieces.
                             for (int i = next++; i < nb; i = next++)
                                 madvise(reinterpret_cast<void*>(pieces[std::size_t(i)].first),
                                         pieces[std::size_t(i)].second -
                                             pieces[std::size_t(i)].first,
                                         MADV_POPULATE_WRITE);
                         });
#else
    (void)ranges;
    (void)nb_threads;
#endif
}

} // namespace Loader
