/*
 * Lets tests accept transformations that differ only by rounding.
 */
#pragma once

#include "utils/transfo.hpp"

#include <gtest/gtest.h>

/// Element-wise comparison of two transformations.
inline void expect_near(const Transfo& a, const Transfo& b, float eps = 1e-4f)
{
    // EXPECT_NEAR does not return, so one call reports every mismatch.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}
