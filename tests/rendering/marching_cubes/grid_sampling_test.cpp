/*
 * Tests sample_grid with surfaces that reveal where they were evaluated. Recording_surface maps
 * each sample back to its cell, counts the visit and returns a value unique to that cell, so a
 * test can check both the point asked for and the slot its value landed in. Height_surface returns
 * y, for a box without height. Fields start out as NaN, which equals nothing, so a slot left
 * unwritten fails its comparison.
 */
#include "rendering/marching_cubes/grid_sampling.hpp"

#include "hrbf/node_implicit_surface.hpp"
#include "rendering/marching_cubes/grid_layout.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

using namespace Marching_cubes;

namespace {

/// Counts the visits of every grid point of a box whose cells are unit cubes from `start`, checks
/// that each sample lies exactly at its cell's centre, and returns tag + the point's index.
class Recording_surface : public Node_implicit_surface
{
public:
    Recording_surface(const Vec3i_cu& res, const Vec3_cu& start, float tag)
        : _res(res), _start(start), _tag(tag), _visits(size_t(grid_point_count(res)))
    {
    }

    // The extent equals the resolution, so cells have side 1 and centres lie at start + i + 0.5.
    // With the small whole-number starts used here these are exact floats, which the strict
    // comparison in f needs.
    BBox_cu box() const
    {
        return BBox_cu(Point_cu(_start),
                       Point_cu(_start + Vec3_cu(float(_res.x), float(_res.y), float(_res.z))));
    }

    float f(const Vec3_cu& p) const override
    {
        const Vec3_cu local = p - _start;
        // A plain cast rounds towards zero and would put -0.5 in cell 0; floor gives -1, which is
        // rejected below.
        const int i = int(std::floor(local.x)), j = int(std::floor(local.y)),
                  k = int(std::floor(local.z));
        const bool centred =
            local.x == float(i) + 0.5f && local.y == float(j) + 0.5f && local.z == float(k) + 0.5f;
        // The range check must come before _visits is indexed. A stray sample is only counted, and
        // the test reads the count afterwards.
        if (!centred || i < 0 || j < 0 || k < 0 || i >= _res.x || j >= _res.y || k >= _res.z) {
            ++_misplaced;
            return 0.f;
        }
        const int64_t idx = grid_index(i, j, k, _res);
        ++_visits[size_t(idx)];
        // Exact as long as the sum stays below 2^24; the largest grid here, 64 * 64 * 64, has
        // 262144 points.
        return _tag + float(idx);
    }
    Vec3_cu gf(const Vec3_cu&) const override { return Vec3_cu(); }
    // Goes through f, so samples taken together with a gradient are counted too.
    float fngf(const Vec3_cu& p, Vec3_cu& g) const override
    {
        g = Vec3_cu();
        return f(p);
    }
    BBox_cu get_bbox() const override { return box(); }

    Vec3i_cu _res;
    Vec3_cu _start;
    float _tag;
    // Atomics keep the counts right if f is called from several threads. They cannot be moved, so
    // the vector gets its full size in the constructor and is never resized.
    mutable std::vector<std::atomic<int>> _visits;
    mutable std::atomic<int> _misplaced{0};
};

/// Returns the sample's y.
class Height_surface : public Node_implicit_surface
{
public:
    float f(const Vec3_cu& p) const override { return p.y; }
    Vec3_cu gf(const Vec3_cu&) const override { return Vec3_cu(0.f, 1.f, 0.f); }
    float fngf(const Vec3_cu& p, Vec3_cu& g) const override
    {
        g = gf(p);
        return f(p);
    }
    BBox_cu get_bbox() const override { return BBox_cu(); }
};

std::vector<float> field_for(const Vec3i_cu& res)
{
    return std::vector<float>(size_t(grid_point_count(res)),
                              std::numeric_limits<float>::quiet_NaN());
}

} // namespace

// Resolutions that are not multiples of 4 used to leave points unwritten.
TEST(Grid_sampling, every_cell_centre_is_sampled_exactly_once)
{
    // The sizes cover multiples of 4, remainders of 1, 2 and 3, and sides shorter than 4. Unequal
    // sides would expose swapped axes.
    const Vec3i_cu resolutions[] = {{4, 4, 4},  {5, 5, 5}, {6, 6, 6},    {7, 7, 7},
                                    {8, 8, 8},  {9, 9, 9}, {64, 64, 64}, {4, 9, 6},
                                    {64, 5, 7}, {1, 2, 3}, {1, 1, 1}};
    for (const Vec3i_cu& res : resolutions) {
        SCOPED_TRACE(testing::Message() << res.x << " x " << res.y << " x " << res.z);
        const Recording_surface s(res, Vec3_cu(-2.f, -1.f, 3.f), 1000.f);
        std::vector<float> field = field_for(res);
        sample_grid(&s, s.box(), res, field);
        EXPECT_EQ(s._misplaced, 0);
        // Counting the failures gives one message for each grid instead of one for each point.
        int wrong = 0;
        for (size_t idx = 0; idx < field.size(); ++idx)
            wrong += s._visits[idx] != 1 || field[idx] != 1000.f + float(idx);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Grid_sampling, a_second_surface_overwrites_every_value_of_the_first)
{
    for (const Vec3i_cu& res : {Vec3i_cu(8, 8, 8), Vec3i_cu(6, 7, 5)}) {
        // The tags keep the two sets of values far apart, so a leftover from the first surface
        // cannot pass for one of the second.
        const Recording_surface first(res, Vec3_cu(), 1e6f), second(res, Vec3_cu(), -1e6f);
        std::vector<float> field = field_for(res);
        sample_grid(&first, first.box(), res, field);
        sample_grid(&second, second.box(), res, field);
        int left = 0;
        for (size_t idx = 0; idx < field.size(); ++idx)
            left += field[idx] != -1e6f + float(idx);
        EXPECT_EQ(left, 0) << res.x << " x " << res.y << " x " << res.z;
    }
}

TEST(Grid_sampling, no_cells_no_samples)
{
    const Vec3i_cu res(0, 4, 4);
    const Recording_surface s(res, Vec3_cu(), 0.f);
    std::vector<float> field;
    sample_grid(&s, s.box(), res, field);
    // With _res.x = 0 any sample is out of range and would be counted as misplaced, so 0 here
    // means f was never called.
    EXPECT_EQ(s._misplaced, 0);
}

TEST(Grid_sampling, a_flat_box_samples_in_its_plane)
{
    const Height_surface s;
    const Vec3i_cu res(4, 4, 4);
    std::vector<float> field = field_for(res);
    // The box has no extent in y, so all four layers along that axis fall on y = 0.5.
    sample_grid(&s, BBox_cu(Point_cu(0.f, 0.5f, 0.f), Point_cu(1.f, 0.5f, 1.f)), res, field);
    for (float v : field)
        ASSERT_EQ(v, 0.5f);
}
