/*
 * Checks the bases Mat3_cu builds around a direction, then its column normalization, products and
 * element layout. The basis tests go from exact expected axes, through general properties on
 * arbitrary directions, to inputs that have no direction. Vectors are compared per component
 * within a tolerance, and exact equality is kept for results that need no rounding.
 */
#include "utils/mat3_cu.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_near(const Vec3_cu& a, const Vec3_cu& b, float eps = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

bool all_finite(const Mat3_cu& m)
{
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// Input direction with the second and third columns expected from it; the first column is the
// normalized input.
struct Basis_case
{
    Vec3_cu v;
    Vec3_cu second, third;
};

TEST(Mat3_cu, coordinate_system_branches)
{
    const Basis_case cases[] = {
        // |n.x| == |n.y|: second branch.
        {Vec3_cu(0, 0, 5), Vec3_cu(0, 1, 0), Vec3_cu(-1, 0, 0)},
        // |n.x| > |n.y|: first branch.
        {Vec3_cu(1, 0, 0), Vec3_cu(0, 0, 1), Vec3_cu(0, -1, 0)},
        {Vec3_cu(0, -2, 0), Vec3_cu(0, 0, 1), Vec3_cu(-1, 0, 0)},
    };
    for (const Basis_case& c : cases) {
        const Mat3_cu b = Mat3_cu::coordinate_system(c.v);
        expect_near(b.x(), c.v.normalized());
        expect_near(b.y(), c.second);
        // The third column is the first crossed with the second: (0,0,1) x (0,1,0) = (-1,0,0).
        expect_near(b.z(), c.third);
    }
}

TEST(Mat3_cu, coordinate_system_is_orthonormal_and_right_handed)
{
    const Vec3_cu dirs[] = {Vec3_cu(1, 2, 3), Vec3_cu(-0.1f, 0.f, 7.f), Vec3_cu(1e-3f, -1e-3f, 0.f),
                            Vec3_cu(3, 3, 0), Vec3_cu(-5, 1, -1)};
    for (const Vec3_cu& v : dirs) {
        const Mat3_cu b = Mat3_cu::coordinate_system(v);
        // The transpose times the matrix holds the dot products of its columns, so identity means
        // unit length and mutually perpendicular. A determinant of +1 then rules out a mirrored
        // basis.
        const Mat3_cu p = b.transpose() * b;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p(r, c), r == c ? 1.f : 0.f, 1e-5f);
        EXPECT_NEAR(b.det(), 1.f, 1e-5f);
        expect_near(b.x(), v.normalized());
    }
}

TEST(Mat3_cu, coordinate_system_without_direction_is_identity)
{
    const float nan = std::nanf("");
    // Zero, signed zero and NaN cannot be normalized; dividing by their length would spread NaN
    // through the matrix.
    const Vec3_cu degenerate[] = {Vec3_cu(0, 0, 0), Vec3_cu(-0.f, 0.f, -0.f), Vec3_cu(nan, 0, 1)};
    for (const Vec3_cu& v : degenerate) {
        const Mat3_cu b = Mat3_cu::coordinate_system(v);
        EXPECT_TRUE(all_finite(b));
        EXPECT_EQ(b, Mat3_cu::identity());
    }
}

TEST(Mat3_cu, normalized_divides_each_column_by_its_length)
{
    // The three vectors are columns. The second has length 5 and becomes (0, 0.6, 0.8); the third
    // keeps its sign.
    const Mat3_cu m(Vec3_cu(2, 0, 0), Vec3_cu(0, 3, 4), Vec3_cu(0, 0, -0.5f));
    const Mat3_cu n = m.normalized();
    expect_near(n.x(), Vec3_cu(1, 0, 0));
    expect_near(n.y(), Vec3_cu(0, 0.6f, 0.8f));
    expect_near(n.z(), Vec3_cu(0, 0, -1));
}

TEST(Mat3_cu, product_and_columns)
{
    // Scalars are given row by row, so row 1, column 2 is 6 and the middle column is (2, 5, 8).
    const Mat3_cu m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m(1, 2), 6.f);
    EXPECT_EQ(m.y(), Vec3_cu(2, 5, 8));
    EXPECT_EQ(m * Vec3_cu(1, 0, 0), m.x());
    EXPECT_EQ(m * Mat3_cu::identity(), m);
    EXPECT_EQ((m * m)(0, 0), 1.f * 1 + 2 * 4 + 3 * 7);
}
