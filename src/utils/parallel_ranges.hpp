#pragma once

// A loop over [0, n) cut into consecutive ranges, each run on a thread of its own (the calling
// thread runs the first). Work that writes only what belongs to its range, or results that
// are joined in range order afterwards, comes out the same for any number of ranges.

#include <algorithm>
#include <thread>
#include <vector>

namespace Parallel {

/// Below this many items a range is not worth a thread.
const long long k_min_items_per_range = 1 << 15;

/// How many ranges to cut n items into: 'wanted' when positive (the tests ask for several on
/// small inputs); otherwise one per hardware thread, fewer so that each gets at least
/// min_items, and at least one.
inline int nb_ranges(long long n, int wanted, long long min_items = k_min_items_per_range)
{
    if (wanted > 0) return wanted;
    const long long hw = std::max(1u, std::thread::hardware_concurrency());
    return int(std::max(1ll, std::min(hw, n / std::max(1ll, min_items))));
}

/// Start of range r of nb near-equal consecutive ranges over [0, n) (r = nb gives n).
template <class Index> Index range_start(Index n, int nb, int r)
{
    return Index(static_cast<long long>(n) * r / nb);
}

/// Runs fn(r, begin, end) for every range r of nb over [0, n), range 0 on the calling thread,
/// and returns when all have ended. Index is the type of n, begin and end.
template <class Index, class F> void run_ranges(Index n, int nb, F&& fn)
{
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(nb > 1 ? nb - 1 : 0));
    for (int r = 1; r < nb; ++r)
        threads.emplace_back(
            [&fn, n, nb, r] { fn(r, range_start(n, nb, r), range_start(n, nb, r + 1)); });
    fn(0, 0, range_start(n, nb, 1));
    for (std::thread& t : threads)
        t.join();
}

} // namespace Parallel
