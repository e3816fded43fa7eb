#include "utils/prefault_pages.hpp"

#include "utils/parallel_ranges.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <unistd.h>

namespace Parallel {

namespace {

/// Below this, one thread's page faults are cheaper than starting others.
const std::size_t k_min_bytes = std::size_t(1) << 20;
/// Pieces of whole pages that the threads take in turn, so that ranges of any sizes share the
/// threads evenly.
const std::uintptr_t k_piece = std::uintptr_t(1) << 21;

} // namespace

void prefault(const std::vector<Byte_range>& ranges, int nb_threads)
{
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> pieces;
    for (const Byte_range& r : ranges) {
        if (!r.first || r.second < k_min_bytes) continue;
        const std::uintptr_t begin = (std::uintptr_t(r.first) + page - 1) & ~(page - 1);
        const std::uintptr_t end = (std::uintptr_t(r.first) + r.second) & ~(page - 1);
        for (std::uintptr_t p = begin; p < end; p += k_piece)
            pieces.emplace_back(p, end - p < k_piece ? end : p + k_piece);
    }
    if (pieces.empty()) return;
    const int nb = int(pieces.size());
    const int threads = std::min(nb, nb_threads > 0 ? nb_threads : nb_ranges(nb, 0, 1));
    std::atomic<int> next{0};
    run_ranges(threads, threads, [&](int, int, int) {
        for (int i = next++; i < nb; i = next++)
            for (std::uintptr_t p = pieces[std::size_t(i)].first; p < pieces[std::size_t(i)].second;
                 p += page)
                // A write that leaves the byte as it was: one fault makes the page present
                // and writable (a read would map the shared zero page first).
                __atomic_fetch_or(reinterpret_cast<unsigned char*>(p), 0, __ATOMIC_RELAXED);
    });
}

} // namespace Parallel
