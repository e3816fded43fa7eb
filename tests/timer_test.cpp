/*
 * Checks that the timer's value changes at stop() and reset(), not as time passes, by burning
 * processor time between calls.
 */
#include "timer.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Burns processor time until the process clock has advanced.
void burn()
{
    const std::clock_t t0 = std::clock();
    volatile double x = 0.;
    while (std::clock() - t0 < CLOCKS_PER_SEC / 100)
        x = x + 1.;
}

} // namespace

TEST(Timer, reset_reads_zero_until_the_next_stop)
{
    Timer t;
    t.start();
    burn();
    t.stop();
    EXPECT_GT(t.get_value(), 0.);
    t.reset();
    EXPECT_EQ(t.get_value(), 0.);
    burn();
    EXPECT_EQ(t.get_value(), 0.);
    // The timer can measure again after a reset() without a new start().
    t.stop();
    EXPECT_GT(t.get_value(), 0.);
}

TEST(Timer, two_stops_measure_from_the_same_start)
{
    Timer t;
    t.start();
    burn();
    t.stop();
    const double first = t.get_value();
    burn();
    t.stop();
    EXPECT_GE(t.get_value(), first + 0.005);
}
