#include "rendering/marching_cubes/crossed_cubes.hpp"

#include "rendering/marching_cubes/grid_layout.hpp"
#include "rendering/marching_cubes/marching_cubes_cpu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Marching_cubes;

namespace {

/// A field of res values, value(i, j, k) at grid point (i, j, k).
std::vector<float> make_field(const Vec3i_cu& res, const std::function<float(int, int, int)>& value)
{
    std::vector<float> field(size_t(grid_point_count(res)));
    for (int k = 0; k < res.z; ++k)
        for (int j = 0; j < res.y; ++j)
            for (int i = 0; i < res.x; ++i)
                field[size_t(grid_index(i, j, k, res))] = value(i, j, k);
    return field;
}

/// A sphere of `radius` cells about `centre` (in cells), sampled at the cell centres.
std::function<float(int, int, int)> sphere(float cx, float cy, float cz, float radius)
{
    return [=](int i, int j, int k) {
        const float x = float(i) + 0.5f - cx, y = float(j) + 0.5f - cy, z = float(k) + 0.5f - cz;
        return x * x + y * y + z * z - radius * radius;
    };
}

struct Collected
{
    std::vector<Vec3_cu> points;
    int64_t triangles = 0;
};

/// Every grid point, in grid order, whose cube has a case other than 0 and 255.
Collected expected(const std::vector<float>& field, const Vec3i_cu& res)
{
    Collected c;
    for (int k = 0; k < res.z; ++k)
        for (int j = 0; j < res.y; ++j)
            for (int i = 0; i < res.x; ++i) {
                const int cube = cube_case(field, res, i, j, k, 0.f);
                if (cube == 0 || cube == 255) continue;
                c.points.emplace_back(float(i), float(j), float(k));
                c.triangles += case_triangles(cube);
            }
    return c;
}

std::vector<Vec3_cu> points_of(const Crossed_cubes& crossed)
{
    std::vector<Vec3_cu> all;
    crossed.for_each_run(
        [&](const Vec3_cu* p, int64_t n) { all.insert(all.end(), p, p + size_t(n)); });
    return all;
}

} // namespace

TEST(Crossed_cubes, collects_the_cubes_whose_case_is_mixed_in_grid_order)
{
    std::mt19937 gen(7u);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    const struct
    {
        const char* what;
        Vec3i_cu res;
        std::function<float(int, int, int)> value;
    } cases[] = {
        {"a sphere inside the grid", {16, 16, 16}, sphere(8.f, 7.5f, 8.2f, 5.f)},
        {"the start-up size", {64, 64, 64}, sphere(30.f, 33.f, 31.f, 22.f)},
        {"a sphere cut by the grid's faces", {33, 17, 9}, sphere(16.f, 8.f, 4.f, 9.f)},
        {"odd sizes", {7, 5, 3}, sphere(3.f, 2.f, 1.f, 2.f)},
        {"one layer", {12, 9, 1}, sphere(6.f, 4.f, 0.5f, 3.f)},
        {"one point", {1, 1, 1}, [](int, int, int) { return -1.f; }},
        {"all below", {9, 9, 9}, [](int, int, int) { return -1.f; }},
        {"all above", {9, 9, 9}, [](int, int, int) { return 1.f; }},
        // A value equal to the level counts as not below.
        {"a plane through a layer of points",
         {8, 8, 8},
         [](int i, int, int) { return float(i) - 4.f; }},
        {"noise", {20, 19, 18}, [&](int, int, int) { return u(gen); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> field = make_field(c.res, c.value);
        Crossed_cubes crossed;
        crossed.collect(field, c.res, 0.f);
        const Collected want = expected(field, c.res);
        EXPECT_EQ(points_of(crossed), want.points);
        EXPECT_EQ(crossed.points(), int64_t(want.points.size()));
        EXPECT_EQ(crossed.triangles(), want.triangles);
        EXPECT_TRUE(crossed.exact());
    }
}

// Only a small part of the start-up size is crossed: that is the point of drawing only those.
TEST(Crossed_cubes, a_smooth_surface_crosses_few_cubes)
{
    const Vec3i_cu res(64, 64, 64);
    const std::vector<float> field = make_field(res, sphere(32.f, 32.f, 32.f, 20.f));
    Crossed_cubes crossed;
    crossed.collect(field, res, 0.f);
    EXPECT_GT(crossed.points(), 0);
    EXPECT_LT(crossed.points(), grid_point_count(res) / 10);
}

// The geometry stage clamps the corners of the last layer to it: those cubes repeat the layer's
// values, and still cross the level along the other axes.
TEST(Crossed_cubes, the_last_layer_repeats_its_values)
{
    const std::vector<float> two = {-1.f, 1.f}; // along x
    EXPECT_EQ(cube_case(two, Vec3i_cu(2, 1, 1), 0, 0, 0, 0.f), 1 | 8 | 16 | 128);
    EXPECT_EQ(cube_case(two, Vec3i_cu(2, 1, 1), 1, 0, 0, 0.f), 0);
    EXPECT_EQ(cube_case(two, Vec3i_cu(1, 2, 1), 0, 0, 0, 0.f), 1 | 2 | 16 | 32); // along y
    EXPECT_EQ(cube_case(two, Vec3i_cu(1, 1, 2), 0, 0, 0, 0.f), 1 | 2 | 4 | 8);   // along z

    // The top layer of a grid cut through by a plane along z.
    const Vec3i_cu res(3, 3, 4);
    const std::vector<float> field =
        make_field(res, [](int i, int, int) { return float(i) - 1.5f; });
    Crossed_cubes crossed;
    crossed.collect(field, res, 0.f);
    const std::vector<Vec3_cu> points = points_of(crossed);
    EXPECT_EQ(points.size(), 3u * 4u); // the cubes at i = 1, every j and k
    EXPECT_NE(std::find(points.begin(), points.end(), Vec3_cu(1.f, 2.f, 3.f)), points.end());
}

// The tables of the GPU pass and of the CPU polygoniser agree on what a case yields.
TEST(Crossed_cubes, case_triangles_is_what_the_cpu_polygoniser_gives)
{
    for (int cube = 0; cube < 256; ++cube) {
        Cell cell;
        for (int c = 0; c < 8; ++c) {
            cell.val[c] = (cube >> c) & 1 ? -1.f : 1.f;
            cell.pos[c] = Vec3_cu(float(c), 0.f, 0.f);
        }
        Vec3_cu out[15];
        EXPECT_EQ(case_triangles(cube), polygonise(cell, 0.f, out) / 3) << "case " << cube;
    }
    EXPECT_EQ(case_triangles(0), 0);
    EXPECT_EQ(case_triangles(255), 0);
}

TEST(Crossed_cubes, the_side_of_nan_and_subnormal_values_is_unknown)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value, level;
        bool unknown;
    } cases[] = {
        {nan, 0.f, true},       {-1e-40f, 0.f, true},   {1e-40f, 0.f, false}, {-0.f, 0.f, false},
        {-FLT_MIN, 0.f, false}, {-1.f, 0.f, false},     {inf, 0.f, false},    {-inf, 0.f, false},
        {-1e-40f, 1.f, false},  {1e-40f, 1e-41f, true}, {0.5f, 1.f, false},   {nan, 1.f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_side_unknown(c.value, c.level), c.unknown) << c.value << " " << c.level;
}

// A driver may flush a subnormal to zero, or order a NaN either way: every cube with such a
// corner is drawn, and its triangles are not counted in advance.
TEST(Crossed_cubes, a_corner_of_unknown_side_makes_its_cubes_crossed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3i_cu res(6, 5, 4);
    const Vec3_cu odd(2.f, 3.f, 1.f); // the point with the odd value
    const struct
    {
        const char* what;
        float rest, odd;
        bool collected;
    } cases[] = {
        {"a negative subnormal below", -1.f, -1e-40f, true},
        {"a NaN above", 1.f, nan, true},
        {"a NaN below", -1.f, nan, true},
        {"a positive subnormal above", 1.f, 1e-40f, false},
        {"the smallest normal below", -1.f, -FLT_MIN, false},
        {"minus zero above", 1.f, -0.f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> field = make_field(res, [&](int i, int j, int k) {
            return Vec3_cu(float(i), float(j), float(k)) == odd ? c.odd : c.rest;
        });
        Crossed_cubes crossed;
        crossed.collect(field, res, 0.f);
        // The cubes that have the odd point as a corner: those at it and one step below it.
        std::vector<Vec3_cu> touching;
        for (float k : {odd.z - 1.f, odd.z})
            for (float j : {odd.y - 1.f, odd.y})
                for (float i : {odd.x - 1.f, odd.x})
                    touching.emplace_back(i, j, k);
        EXPECT_EQ(points_of(crossed), c.collected ? touching : std::vector<Vec3_cu>());
        EXPECT_EQ(crossed.exact(), !c.collected);
        EXPECT_EQ(crossed.triangles(), 0);
    }
}

TEST(Crossed_cubes, a_collection_replaces_the_one_before)
{
    Crossed_cubes crossed;
    const Vec3i_cu big(16, 16, 16), small(8, 8, 8);
    crossed.collect(make_field(big, sphere(8.f, 8.f, 8.f, 6.f)), big, 0.f);
    ASSERT_GT(crossed.points(), 0);

    const std::vector<float> field = make_field(small, sphere(4.f, 4.f, 4.f, 2.f));
    crossed.collect(field, small, 0.f);
    EXPECT_EQ(points_of(crossed), expected(field, small).points);

    crossed.collect(make_field(small, [](int, int, int) { return 1.f; }), small, 0.f);
    EXPECT_EQ(crossed.points(), 0);
    EXPECT_TRUE(points_of(crossed).empty());

    crossed.collect(field, small, 0.f);
    crossed.clear();
    EXPECT_EQ(crossed.points(), 0);
    EXPECT_EQ(crossed.triangles(), 0);
    EXPECT_TRUE(points_of(crossed).empty());

    crossed.collect(std::vector<float>(), Vec3i_cu(0, 4, 4), 0.f);
    EXPECT_EQ(crossed.points(), 0);
}
