#include "rendering/marching_cubes/marching_cubes_cpu.hpp"

#include "support/sphere_surface.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

using namespace Marching_cubes;

namespace {

const BBox_cu k_unit_box(Point_cu(-1.f, -1.f, -1.f), Point_cu(1.f, 1.f, 1.f));

/// The unit cell in the CPU layout, with the given corner values.
Cell unit_cell(const std::array<float, 8>& values)
{
    Cell c;
    const Cpu_grid grid{Vec3_cu(), Vec3i_cu(1, 1, 1), Vec3_cu(1.f, 1.f, 1.f)};
    const Sphere_surface unused(1.f, BBox_cu());
    fill_cell(unused, grid, 0, 0, 0, c);
    for (int k = 0; k < 8; ++k)
        c.val[k] = values[k];
    return c;
}

std::vector<Vec3_cu> polygonise_values(const std::array<float, 8>& values)
{
    Cell c = unit_cell(values);
    Vec3_cu out[15];
    const int n = polygonise(c, 0.f, out);
    return std::vector<Vec3_cu>(out, out + n);
}

} // namespace

TEST(Mcubes_cpu, vert_lerp_finds_the_crossing)
{
    EXPECT_EQ(vert_lerp(0.f, Vec3_cu(0, 0, 0), Vec3_cu(1, 0, 0), -1.f, 3.f), Vec3_cu(0.25f, 0, 0));
    EXPECT_EQ(vert_lerp(2.f, Vec3_cu(0, 4, 0), Vec3_cu(0, 0, 0), 0.f, 4.f), Vec3_cu(0, 2, 0));
}

TEST(Mcubes_cpu, cells_with_all_corners_on_one_side_give_nothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 8> cases[] = {
        {1, 1, 1, 1, 1, 1, 1, 1},                 // case 0
        {-1, -1, -1, -1, -1, -1, -1, -1},         // case 255
        {0, 1, 1, 1, 1, 1, 1, 1},                 // equal to the level is not below
        {nan, nan, nan, nan, nan, nan, nan, nan}, // NaN is not below
    };
    for (const auto& v : cases)
        EXPECT_TRUE(polygonise_values(v).empty()) << v[0];
}

TEST(Mcubes_cpu, one_corner_cut_off_faces_the_larger_values)
{
    // Case 1: corner 0 alone below, triangle on edges 0, 8, 3 in that order.
    EXPECT_EQ(polygonise_values({-1, 1, 1, 1, 1, 1, 1, 1}),
              (std::vector<Vec3_cu>{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}));
    // Case 254: corner 0 alone above, edges 0, 3, 8.
    EXPECT_EQ(polygonise_values({1, -1, -1, -1, -1, -1, -1, -1}),
              (std::vector<Vec3_cu>{{0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0.5f, 0}}));
    // A NaN corner counts as above: case 1 again, its two edges interpolate the NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(polygonise_values({-1, nan, 1, 1, 1, 1, 1, 1}).size(), 3u);

    // In this layout the counter-clockwise normal points to the larger values.
    const std::vector<Vec3_cu> t = polygonise_values({-1, 1, 1, 1, 1, 1, 1, 1});
    const Vec3_cu n = (t[1] - t[0]).cross(t[2] - t[0]);
    EXPECT_GT(n.dot(Vec3_cu(1, 1, 1)), 0.f);
}

TEST(Mcubes_cpu, grid_corners_run_from_the_box_minimum_to_its_maximum)
{
    const Cpu_grid grid = cpu_grid(k_unit_box, Vec3i_cu(16, 16, 16), Vec3i_cu(64, 64, 64));
    EXPECT_EQ(grid.step, Vec3_cu(0.125f, 0.125f, 0.125f));
    const Sphere_surface s(0.5f, k_unit_box);
    Cell c;
    fill_cell(s, grid, 0, 0, 0, c);
    EXPECT_EQ(c.pos[0], Vec3_cu(-1, -1, -1));
    EXPECT_EQ(c.pos[6], Vec3_cu(-0.875f, -0.875f, -0.875f));
    EXPECT_EQ(c.pos[3], Vec3_cu(-1, -1, -0.875f)); // corners 0 to 3 at the smaller y
    EXPECT_EQ(c.val[0], 2.75f);
    fill_cell(s, grid, 15, 15, 15, c);
    EXPECT_EQ(c.pos[6], Vec3_cu(1, 1, 1));

    // A negative component takes the fallback on every axis.
    EXPECT_EQ(cpu_grid(k_unit_box, Vec3i_cu(-1, 16, 16), Vec3i_cu(64, 64, 64)).res,
              Vec3i_cu(64, 64, 64));
}

TEST(Mcubes_cpu, cell_loop_visits_every_cell_once_and_none_without_cells)
{
    for (const Vec3i_cu& res : {Vec3i_cu(3, 4, 5), Vec3i_cu(0, 16, 16), Vec3i_cu(16, 16, 0)}) {
        const Sphere_surface s(0.6f, k_unit_box);
        long cells = 0, vertices = 0;
        polygonise_cells(s, cpu_grid(k_unit_box, res, res), 0.f, [&](const Vec3_cu*, int n) {
            ++cells;
            vertices += n;
        });
        EXPECT_EQ(cells, long(res.x) * res.y * res.z);
        if (cells == 0) EXPECT_EQ(s._calls, 0);
    }
}

// The surface of a sphere is one closed, consistently oriented 2-manifold of genus 0, with
// every triangle facing outwards.
TEST(Mcubes_cpu, a_sphere_polygonises_to_a_closed_outward_surface)
{
    // Steps of powers of two: the corners of neighbouring cells are the same floats.
    for (int res : {8, 16, 32}) {
        SCOPED_TRACE(res);
        const Sphere_surface s(0.71f, k_unit_box, Vec3_cu(0.03f, -0.05f, 0.02f));
        const Cpu_grid grid = cpu_grid(k_unit_box, Vec3i_cu(res, res, res), Vec3i_cu());

        // A vertex is named by the grid edge it lies on: the two coordinates on grid lines and
        // the lower end of the third.
        typedef std::array<int, 4> Key; // axis, i, j, k
        auto key_of = [&](const Vec3_cu& p) {
            Key key = {-1, 0, 0, 0};
            for (int a = 0; a < 3; ++a) {
                const float u = (p[a] - grid.start[a]) / grid.step[a];
                if (u == std::round(u)) {
                    key[1 + a] = int(u);
                } else {
                    EXPECT_EQ(key[0], -1) << "vertex off the grid edges";
                    key[0] = a;
                    key[1 + a] = int(std::floor(u));
                }
            }
            EXPECT_NE(key[0], -1) << "vertex on a grid point";
            return key;
        };

        std::map<std::pair<Key, Key>, int> directed;
        std::set<Key> vertices;
        long faces = 0;
        int inward = 0;
        polygonise_cells(s, grid, 0.f, [&](const Vec3_cu* t, int n) {
            for (int v = 0; v + 2 < n; v += 3) {
                ++faces;
                const Key k[3] = {key_of(t[v]), key_of(t[v + 1]), key_of(t[v + 2])};
                for (int e = 0; e < 3; ++e) {
                    vertices.insert(k[e]);
                    ++directed[{k[e], k[(e + 1) % 3]}];
                }
                const Vec3_cu normal = (t[v + 1] - t[v]).cross(t[v + 2] - t[v]);
                inward += normal.dot(s.gf(t[v])) <= 0.f;
            }
        });

        int bad_sides = 0;
        for (const auto& d : directed)
            bad_sides += d.second != 1 || !directed.count({d.first.second, d.first.first});
        EXPECT_EQ(bad_sides, 0) << "each side must be shared by two triangles running opposite";
        const long edges = long(directed.size()) / 2;
        EXPECT_EQ(long(vertices.size()) - edges + faces, 2);
        EXPECT_EQ(inward, 0);
        EXPECT_GT(faces, 0);
    }
}
