/*
 * Points are turned into vectors for both printing and comparing, so the Vec3_cu overloads hold
 * the one output format and the one tolerance test.
 */
#pragma once

// Comparisons of vectors and points within a tolerance, with a readable failure:
// EXPECT_TRUE(near(a, b, 1e-5f)). Transforms: expect_transfo.hpp.

#include "utils/point_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

inline std::ostream& operator<<(std::ostream& o, const Vec3_cu& v)
{
    return o << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& o, const Point_cu& p)
{
    return o << p.to_vec3();
}

inline ::testing::AssertionResult near(const Vec3_cu& a, const Vec3_cu& b, float tol)
{
    // Each axis is tested alone, bounds included: with tol 1, (0, 0, 0) and (1, 1, 1) pass though
    // 1.73 apart. A NaN coordinate fails.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not within " << tol << " of " << b;
}

inline ::testing::AssertionResult near(const Point_cu& a, const Point_cu& b, float tol)
{
    return near(a.to_vec3(), b.to_vec3(), tol);
}
