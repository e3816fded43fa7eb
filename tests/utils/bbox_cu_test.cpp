/*
 * Checks how axis-aligned boxes grow from points and list their corners, and how an oriented box
 * carries those corners through its frame. An empty box is stored inverted, so its first point
 * replaces both bounds. Corner order is a contract: bit 0 of the index picks x, bit 1 y and bit 2
 * z, min when clear and max when set.
 */
#include "utils/bbox_cu.hpp"
#include "utils/obbox_cu.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

TEST(BBox_cu, default_box_is_empty_and_first_point_makes_it_that_point)
{
    BBox_cu b;
    EXPECT_EQ(b.pmin, Point_cu(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(b.pmax, Point_cu(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_TRUE(b.is_empty());
    const Point_cu p(1.f, -2.f, 3.f);
    b.add_point(p);
    EXPECT_EQ(b.pmin, p);
    EXPECT_EQ(b.pmax, p);
    EXPECT_FALSE(b.is_empty());
    b.add_point(Point_cu(0.f, 5.f, 3.f));
    EXPECT_EQ(b.pmin, Point_cu(0.f, -2.f, 3.f));
    EXPECT_EQ(b.pmax, Point_cu(1.f, 5.f, 3.f));
    EXPECT_EQ(b.lengths(), Vec3_cu(1.f, 7.f, 0.f));
}

TEST(BBox_cu, nan_coordinate_leaves_its_axis_unchanged)
{
    BBox_cu b(Point_cu(0, 0, 0), Point_cu(1, 1, 1));
    // Comparisons with NaN are false, so x keeps 0 to 1, while the same call still raises the y
    // max to 2 and lowers the z min to -1.
    b.add_point(Point_cu(std::nanf(""), 2.f, -1.f));
    EXPECT_EQ(b.pmin, Point_cu(0, 0, -1));
    EXPECT_EQ(b.pmax, Point_cu(1, 2, 1));
}

TEST(BBox_cu, corners_in_bit_order)
{
    const BBox_cu b(Point_cu(0, 0, 0), Point_cu(1, 2, 3));
    std::vector<Point_cu> c(3); // resized by the call
    b.get_corners(c);
    // For example corner 5 is binary 101: max x, min y, max z, so (1, 0, 3).
    const Point_cu expected[] = {Point_cu(0, 0, 0), Point_cu(1, 0, 0), Point_cu(0, 2, 0),
                                 Point_cu(1, 2, 0), Point_cu(0, 0, 3), Point_cu(1, 0, 3),
                                 Point_cu(0, 2, 3), Point_cu(1, 2, 3)};
    ASSERT_EQ(c.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], expected[i]) << "corner " << i;
}

TEST(BBox_cu, corners_are_exact_and_finite_for_extreme_boxes)
{
    // Interpolating min + (max - min) * t would overflow for these; picking does not.
    const BBox_cu boxes[] = {
        BBox_cu(), BBox_cu(Point_cu(-FLT_MAX, -1e30f, 0.1f), Point_cu(FLT_MAX, 3e38f, 0.3f)),
        BBox_cu(Point_cu(0.1f, 0.2f, 0.3f), Point_cu(0.7f, 1e-7f, 1e20f))};
    // The second box's x extent, 2 * FLT_MAX, is infinite in float.
    for (const BBox_cu& b : boxes) {
        std::vector<Point_cu> c;
        b.get_corners(c);
        ASSERT_EQ(c.size(), 8u);
        for (const Point_cu& p : c)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_EQ(c[0], b.pmin);
        EXPECT_EQ(c[7], b.pmax);
        EXPECT_EQ(c[1], Point_cu(b.pmax.x, b.pmin.y, b.pmin.z));
    }
}

TEST(OBBox_cu, corners_follow_the_frame)
{
    // The rotation acts first. The other order would put corner 3 at (-2, 11, 0).
    const OBBox_cu ob(BBox_cu(Point_cu(0, 0, 0), Point_cu(1, 2, 3)),
                      Transfo::translate(10.f, 0.f, 0.f) *
                          Transfo::rotate(Vec3_cu(0, 0, 1), 3.14159265f / 2.f));
    std::vector<Point_cu> local, world;
    ob._bb.get_corners(local);
    ob.get_corners(world);
    ASSERT_EQ(world.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const Point_cu e = ob._tr * local[i];
        EXPECT_EQ(world[i], e);
    }
    // Corner 3 = (1, 2, 0) rotated a quarter turn to (-2, 1, 0), then moved by 10 along x.
    EXPECT_NEAR(world[3].x, 8.f, 1e-5f);
    EXPECT_NEAR(world[3].y, 1.f, 1e-5f);
    EXPECT_NEAR(world[3].z, 0.f, 1e-5f);
}
