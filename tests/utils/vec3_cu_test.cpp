/*
 * Checks vector arithmetic and the split between points and vectors: subtracting points gives a
 * vector, adding a vector to a point gives a point.
 */
#include "utils/point_cu.hpp"
#include "utils/ray_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(Vec3_cu, arithmetic_dot_cross_norm)
{
    // The components are multiples of 0.5, so sums and products are exact in float and need no
    // tolerance.
    const Vec3_cu a(1, 2, 3), b(-2, 0.5f, 4);
    EXPECT_EQ(a + b, Vec3_cu(-1, 2.5f, 7));
    EXPECT_EQ(a - b, Vec3_cu(3, 1.5f, -1));
    EXPECT_EQ(-a, Vec3_cu(-1, -2, -3));
    EXPECT_EQ(a * 2.f, Vec3_cu(2, 4, 6));
    EXPECT_EQ(2.f * a, Vec3_cu(2, 4, 6));
    EXPECT_EQ(a / 2.f, Vec3_cu(0.5f, 1, 1.5f));
    EXPECT_EQ(a.dot(b), -2.f + 1.f + 12.f);
    EXPECT_EQ(Vec3_cu(1, 0, 0).cross(Vec3_cu(0, 1, 0)), Vec3_cu(0, 0, 1));
    EXPECT_EQ(a.cross(b), Vec3_cu(2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2));
    EXPECT_EQ(Vec3_cu(3, 4, 0).norm(), 5.f);
    EXPECT_NEAR(a.normalized().norm(), 1.f, 1e-6f);
    Vec3_cu c = a;
    c.normalize();
    EXPECT_EQ(c, a.normalized());
    // Documented: no direction, no finite result.
    EXPECT_FALSE(std::isfinite(Vec3_cu().normalized().x));
}

TEST(Point_cu, points_and_vectors)
{
    const Point_cu p(1, 2, 3), q(0, 0, 1);
    EXPECT_EQ(p - q, Vec3_cu(1, 2, 2));
    EXPECT_EQ(q + Vec3_cu(1, 2, 2), p);
    EXPECT_EQ(p - Vec3_cu(1, 2, 2), q);
    EXPECT_EQ(p.distance(q), 3.f);
    // The direction keeps its own length: (0, 0, 1) + 1.5 * (0, 0, 2) = (0, 0, 4).
    const Ray_cu r(q, Vec3_cu(0, 0, 2));
    EXPECT_EQ(r(1.5f), Point_cu(0, 0, 4));
}
