#include "utils/parallel_ranges.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

/// What each range saw: its bounds and the thread it ran on.
struct Seen
{
    int begin = -1, end = -1, calls = 0;
    std::thread::id thread;
};

std::vector<Seen> run_and_record(int n, int nb)
{
    std::vector<Seen> seen(static_cast<std::size_t>(nb));
    Parallel::run_ranges(n, nb, [&](int r, int begin, int end) {
        Seen& s = seen[std::size_t(r)];
        s.begin = begin;
        s.end = end;
        s.thread = std::this_thread::get_id();
        ++s.calls;
    });
    return seen;
}

/// Refuses the threads of the ranges named in 'refused' and starts the others.
struct Refusing_starter
{
    std::vector<int> refused;
    int next = 1; ///< the range whose thread is asked for next (run_ranges asks in order)

    template <class Job> bool operator()(std::vector<std::thread>& threads, Job&& job)
    {
        const int r = next++;
        if (std::find(refused.begin(), refused.end(), r) != refused.end()) return false;
        return Parallel::Thread_starter()(threads, std::forward<Job>(job));
    }
};

} // namespace

TEST(Parallel_ranges, ranges_cover_every_item_once_in_order)
{
    const struct
    {
        int n, nb;
    } cases[] = {{0, 1}, {0, 3}, {1, 1}, {7, 3}, {5, 8}, {1000, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " items in " << c.nb << " ranges");
        const std::vector<Seen> seen = run_and_record(c.n, c.nb);
        int next = 0;
        for (const Seen& s : seen) {
            EXPECT_EQ(s.calls, 1);
            EXPECT_EQ(s.begin, next);
            EXPECT_LE(s.begin, s.end);
            next = s.end;
        }
        EXPECT_EQ(next, c.n);
        EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
    }
}

TEST(Parallel_ranges, a_range_whose_thread_cannot_start_runs_on_the_caller)
{
    const std::thread::id caller = std::this_thread::get_id();
    const std::vector<std::vector<int>> refusals = {{1}, {2, 4}, {1, 2, 3, 4, 5}};
    for (const std::vector<int>& refused : refusals) {
        std::vector<Seen> seen(6);
        Parallel::run_ranges(
            60, 6,
            [&](int r, int begin, int end) {
                seen[std::size_t(r)] = {begin, end, seen[std::size_t(r)].calls + 1,
                                        std::this_thread::get_id()};
            },
            Refusing_starter{refused});
        for (int r = 0; r < 6; ++r) {
            SCOPED_TRACE(testing::Message() << "range " << r);
            EXPECT_EQ(seen[std::size_t(r)].calls, 1);
            EXPECT_EQ(seen[std::size_t(r)].begin, 10 * r);
            EXPECT_EQ(seen[std::size_t(r)].end, 10 * r + 10);
            const bool refused_here =
                r == 0 || std::find(refused.begin(), refused.end(), r) != refused.end();
            EXPECT_EQ(seen[std::size_t(r)].thread == caller, refused_here);
        }
    }
}

TEST(Parallel_ranges, a_throwing_range_lets_the_others_end_and_its_exception_reaches_the_caller)
{
    // Ranges that throw, on the calling thread (0) and on started ones; the first in range
    // order is the one rethrown, after every other range has run to its end.
    const struct
    {
        std::vector<int> throwing;
        int rethrown;
    } cases[] = {{{0}, 0}, {{3}, 3}, {{2, 5}, 2}, {{0, 1, 2, 3, 4, 5}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first throwing range " << c.rethrown);
        std::atomic<int> ended{0};
        std::string what;
        try {
            Parallel::run_ranges(6, 6, [&](int r, int, int) {
                if (std::find(c.throwing.begin(), c.throwing.end(), r) != c.throwing.end())
                    throw std::runtime_error("range " + std::to_string(r));
                // Still running while the caller's range has already thrown.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++ended;
            });
        } catch (const std::runtime_error& e) {
            what = e.what();
        }
        EXPECT_EQ(what, "range " + std::to_string(c.rethrown));
        EXPECT_EQ(ended, 6 - static_cast<int>(c.throwing.size()));
    }
}

namespace {

/// In a child process: becomes an unprivileged user that may not start a single thread, runs
/// eight ranges and exits with 0 when each ran once, all on the calling thread.
void run_ranges_without_threads()
{
    const rlimit none = {0, 0};
    if (setgid(65534) != 0 || setuid(65534) != 0 || setrlimit(RLIMIT_NPROC, &none) != 0) _exit(3);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> calls(8, 0);
    bool all_on_caller = true;
    Parallel::run_ranges(800, 8, [&](int r, int, int) {
        ++calls[std::size_t(r)];
        all_on_caller = all_on_caller && std::this_thread::get_id() == caller;
    });
    const bool once_each = std::all_of(calls.begin(), calls.end(), [](int c) { return c == 1; });
    // _exit: the leak check of a normal exit would need a thread of its own.
    _exit(once_each && all_on_caller ? 0 : 1);
}

} // namespace

TEST(Parallel_ranges_death, with_no_thread_left_to_the_user_every_range_runs_on_the_caller)
{
    if (geteuid() != 0) GTEST_SKIP() << "lowering another user's thread limit needs root";
    EXPECT_EXIT(run_ranges_without_threads(), testing::ExitedWithCode(0), "");
}

TEST(Parallel_ranges, run_beside_lets_the_consumer_wait_for_the_producer)
{
    // The consumer waits for each value as the producer makes it; with no thread to be had,
    // the producer runs first, on the caller, and the consumer never waits.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "no thread" : "a thread");
        std::promise<int> first_made, second_made;
        std::future<int> first = first_made.get_future(), second = second_made.get_future();
        std::thread::id producer_thread, consumer_thread;
        std::vector<int> got;
        Parallel::run_beside(
            [&] {
                std::promise<int> first_done = std::move(first_made);
                std::promise<int> second_done = std::move(second_made);
                producer_thread = std::this_thread::get_id();
                first_done.set_value(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                second_done.set_value(2);
            },
            [&] {
                consumer_thread = std::this_thread::get_id();
                got.push_back(first.get());
                got.push_back(second.get());
            },
            Refusing_starter{refused ? std::vector<int>{1} : std::vector<int>{}});
        EXPECT_EQ(got, (std::vector<int>{1, 2}));
        EXPECT_EQ(consumer_thread, std::this_thread::get_id());
        EXPECT_EQ(producer_thread == std::this_thread::get_id(), refused);
    }
}

TEST(Parallel_ranges, run_beside_ends_both_sides_when_one_throws)
{
    // A producer that throws before it makes what the consumer waits for breaks its promise:
    // the waiting consumer ends too, and the producer's exception reaches the caller. A
    // consumer that throws lets the producer end.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "no thread" : "a thread");
        std::promise<int> made;
        std::future<int> value = made.get_future();
        bool consumer_woke = false;
        std::string what;
        try {
            Parallel::run_beside(
                [&] {
                    std::promise<int> done = std::move(made);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    throw std::runtime_error("producer");
                },
                [&] {
                    try {
                        value.get();
                    } catch (const std::future_error&) {
                        consumer_woke = true;
                        throw;
                    }
                },
                Refusing_starter{refused ? std::vector<int>{1} : std::vector<int>{}});
        } catch (const std::runtime_error& e) {
            what = e.what();
        }
        EXPECT_TRUE(consumer_woke);
        EXPECT_EQ(what, "producer");

        std::atomic<bool> produced{false};
        what.clear();
        try {
            Parallel::run_beside(
                [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    produced = true;
                },
                [&] { throw std::runtime_error("consumer"); },
                Refusing_starter{refused ? std::vector<int>{1} : std::vector<int>{}});
        } catch (const std::runtime_error& e) {
            what = e.what();
        }
        EXPECT_TRUE(produced);
        EXPECT_EQ(what, "consumer");
    }
}
