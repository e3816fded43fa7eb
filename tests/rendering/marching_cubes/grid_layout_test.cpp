/*
 * Pins down the grid arithmetic with values worked out by hand: the storage order of points, the
 * size and centres of cells, and which boxes and resolutions are accepted. The expected floats are
 * exact binary fractions, so they are compared without a tolerance.
 */
#include "rendering/marching_cubes/grid_layout.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

using namespace Marching_cubes;

TEST(Grid_layout, index_runs_x_fastest_then_y_then_z)
{
    // 1 + 8 * (1 + 8 * 1) = 73. The unequal sizes below tell the axes apart: one step in y skips
    // res.x = 8 values, one in z skips 8 * 16 = 128.
    EXPECT_EQ(grid_index(1, 1, 1, Vec3i_cu(8, 8, 8)), 73);
    EXPECT_EQ(grid_index(0, 1, 0, Vec3i_cu(8, 16, 32)), 8);
    EXPECT_EQ(grid_index(0, 0, 1, Vec3i_cu(8, 16, 32)), 128);
}

TEST(Grid_layout, samples_sit_at_cell_centres_of_extent_over_resolution)
{
    const BBox_cu box(Point_cu(-1.f, -1.f, -1.f), Point_cu(1.f, 1.f, 1.f));
    const Vec3_cu s = world_step(box, Vec3i_cu(64, 64, 64));
    EXPECT_EQ(s, Vec3_cu(0.03125f, 0.03125f, 0.03125f));
    // The first centre is half a step inside the box: -1 + 0.03125 / 2 = -0.984375.
    EXPECT_EQ(cell_centre(0, -1.f, s.x), -0.984375f);
    EXPECT_EQ(cell_centre(63, -1.f, s.x), 0.984375f);

    const BBox_cu setup(Point_cu(-5.f, -5.f, -5.f), Point_cu(5.f, 5.f, 5.f));
    EXPECT_EQ(world_step(setup, Vec3i_cu(64, 64, 64)), Vec3_cu(0.15625f, 0.15625f, 0.15625f));
    // An axis without cells gets a step of 0 instead of a division by zero, and the others keep 10
    // / 4 = 2.5.
    EXPECT_EQ(world_step(setup, Vec3i_cu(4, 0, 4)), Vec3_cu(2.5f, 0.f, 2.5f));
}

TEST(Grid_layout, drawable_boxes)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        BBox_cu box;
        bool drawable;
    } cases[] = {
        {BBox_cu(Point_cu(-1, -1, -1), Point_cu(1, 1, 1)), true},
        {BBox_cu(Point_cu(0, 2, 0), Point_cu(1, 2, 1)), true}, // flat: one layer of samples
        {BBox_cu(), false},                                    // no samples
        {BBox_cu(Point_cu(0, 0, 0), Point_cu(1, -1, 1)), false},
        {BBox_cu(Point_cu(nan, 0, 0), Point_cu(1, 1, 1)), false},
        {BBox_cu(Point_cu(0, 0, 0), Point_cu(1, 1, inf)), false},
        {BBox_cu(Point_cu(-FLT_MAX, 0, 0), Point_cu(FLT_MAX, 1, 1)), false}, // extent overflows
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_drawable_box(c.box), c.drawable)
            << "(" << c.box.pmin.x << ", " << c.box.pmin.y << ", " << c.box.pmin.z << ") to ("
            << c.box.pmax.x << ", " << c.box.pmax.y << ", " << c.box.pmax.z << ")";
}

TEST(Grid_layout, grids_that_can_be_held)
{
    EXPECT_TRUE(grid_fits(Vec3i_cu(512, 512, 512), 2048));
    EXPECT_TRUE(grid_fits(Vec3i_cu(0, 4, 4), 2048));
    // A single long side is enough to be refused, although this grid has just 16384 points.
    EXPECT_FALSE(grid_fits(Vec3i_cu(4096, 2, 2), 2048));
    EXPECT_FALSE(grid_fits(Vec3i_cu(-4, 4, 4), 2048));
    EXPECT_FALSE(grid_fits(Vec3i_cu(1024, 1024, 1024), 2048)); // three floats a point overflow
    // 2^33 exceeds 32 bits, so the product has to be formed in 64.
    EXPECT_EQ(grid_point_count(Vec3i_cu(2048, 2048, 2048)), int64_t(1) << 33);
}
