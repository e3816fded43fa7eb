#include "rendering/marching_cubes/buffer_capacity.hpp"

#include <gtest/gtest.h>

using namespace Marching_cubes;

TEST(Buffer_capacity, grows_with_a_margin_and_shrinks_when_twice_too_large)
{
    const int64_t limit = 1000, floor = 10;
    const struct
    {
        int64_t needed, current, expected;
    } cases[] = {
        {0, 0, 0},                          // nothing to hold: no storage yet
        {5, 0, 10},                         // the floor
        {80, 10, 100},                      // a quarter more
        {60, 100, 100},                     // enough
        {100, 100, 100},                    // just enough
        {101, 100, 126},                    // too small
        {50, 100, 100},                     // at most twice too large
        {49, 100, 61},                      // more: shrunk
        {3, 8, 8},                          // within the floor
        {0, 100, 10},                       // emptied: down to the floor
        {900, 100, 1000},                   // never above the limit
        {1000, 1000, 1000}, {50, 2000, 62}, // above the limit (it was lowered): reallocated
    };
    for (const auto& c : cases)
        EXPECT_EQ(buffer_capacity(c.needed, c.current, limit, floor), c.expected)
            << "needed " << c.needed << ", current " << c.current;
}
