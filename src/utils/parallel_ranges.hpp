#pragma once

// A loop over [0, n) cut into consecutive ranges, each run on a thread of its own (the calling
// thread runs the first). Work that writes only what belongs to its range, or results that
// are joined in range order afterwards, comes out the same for any number of ranges.

#include <algorithm>
#include <cassert>
#include <exception>
#include <thread>
#include <utility>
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

/// How run_ranges starts its threads: appends a thread running job to 'threads', or returns
/// false when the system gives no thread (too many threads, no memory for one).
struct Thread_starter
{
    template <class Job> bool operator()(std::vector<std::thread>& threads, Job&& job) const
    {
        try {
            threads.emplace_back(std::forward<Job>(job));
            return true;
        } catch (const std::exception&) { // std::system_error, std::bad_alloc
            return false;
        }
    }
};

/// Threads that are all joined when this goes (also when an exception leaves the scope), so
/// that none is ever left running or unjoined.
struct Joined_threads
{
    std::vector<std::thread> threads;
    Joined_threads() = default;
    Joined_threads(const Joined_threads&) = delete;
    Joined_threads& operator=(const Joined_threads&) = delete;
    ~Joined_threads()
    {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
};

/// Runs fn(r, begin, end) for every range r of nb over [0, n), range 0 on the calling thread,
/// and returns when all have ended. Index is the type of n, begin and end.
///
/// A range whose thread can't be started runs on the calling thread too. A range that throws
/// does not stop the others: once every thread has ended, the exception of the first range
/// that threw is rethrown here. So no thread is ever left running or unjoined.
template <class Index, class F, class Start = Thread_starter>
void run_ranges(Index n, int nb, F&& fn, Start&& start = Start())
{
    assert(nb > 0);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(nb));
    std::vector<int> on_caller; // ranges whose thread could not be started
    on_caller.reserve(failures.size());
    auto run = [&fn, &failures, n, nb](int r) {
        try {
            fn(r, range_start(n, nb, r), range_start(n, nb, r + 1));
        } catch (...) {
            failures[std::size_t(r)] = std::current_exception();
        }
    };

    Joined_threads started;
    started.threads.reserve(failures.size() - 1);
    for (int r = 1; r < nb; ++r)
        if (!start(started.threads, [&run, r] { run(r); })) on_caller.push_back(r);
    run(0);
    for (int r : on_caller)
        run(r);
    for (std::thread& t : started.threads)
        t.join();

    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

/// Runs 'producer' on a thread of its own beside 'consumer' on the calling thread, and returns
/// when both have ended. The consumer may wait for what the producer makes (the producer must
/// never wait for the consumer): when no thread can be had, the producer runs first, then the
/// consumer, both here. An exception of either is rethrown here once both have ended, the
/// producer's first. (A producer that hands its results over through std::promise objects of
/// its own breaks them when it throws, so that a waiting consumer ends too.)
template <class Producer, class Consumer, class Start = Thread_starter>
void run_beside(Producer&& producer, Consumer&& consumer, Start&& start = Start())
{
    std::exception_ptr produced, consumed;
    auto produce = [&producer, &produced] {
        try {
            producer();
        } catch (...) {
            produced = std::current_exception();
        }
    };
    Joined_threads started;
    if (!start(started.threads, produce)) produce();
    try {
        consumer();
    } catch (...) {
        consumed = std::current_exception();
    }
    for (std::thread& t : started.threads)
        t.join();
    if (produced) std::rethrow_exception(produced);
    if (consumed) std::rethrow_exception(consumed);
}

} // namespace Parallel
