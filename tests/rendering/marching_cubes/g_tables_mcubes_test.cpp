/*
 * Checks the marching cubes lookup tables for all 256 corner patterns against a corner and edge
 * numbering written out a second time here, so that the tables are not merely compared with
 * themselves. The early tests cover the encoding: edge ends, edge masks, and the triangle rows
 * with their terminators. The later ones treat the rows as geometry: which way triangles face, how
 * they join inside a cube, and how the surfaces of neighbouring cubes meet. That geometry uses
 * doubled edge midpoints, which are whole numbers, so points compare exactly and can be keys in
 * the maps and sets.
 */
#include "rendering/marching_cubes/g_tables_mcubes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace Marching_cubes;

namespace {

// The numbering the tables are written in, restated here: corners 0 to 3 at z = 0 in cyclic
// order from the origin, 4 to 7 above them; twelve edges.
const int k_pos[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Edges 0 to 3 go round the z = 0 face, 4 to 7 round the z = 1 face, and 8 to 11 rise from corner
// c to corner c + 4. An edge's position here is both its bit in g_edge_table and its number in the
// rows of g_tri_table, so the order must not change.
const int k_edge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                           {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Bit c of the case number holds the side of corner c: in case 3, corners 0 and 1 are below the
// level.
bool below(int cube, int c)
{
    return (cube >> c) & 1;
}

typedef std::array<int, 3> Ipt; // twice an edge midpoint: integer coordinates

// Adding the two ends gives twice the midpoint without dividing: edge 10, from (1, 1, 0) to (1, 1,
// 1), yields (2, 2, 1). A coordinate of 0 or 2 therefore lies on a face of the cube. The offset
// counts whole cubes and is doubled to match.
Ipt midpoint2(int e, const Ipt& offset = {0, 0, 0})
{
    Ipt p;
    for (int a = 0; a < 3; ++a)
        p[a] = k_pos[k_edge[e][0]][a] + k_pos[k_edge[e][1]][a] + 2 * offset[a];
    return p;
}

// Splits a row into triples of edge numbers, up to the first triple that starts with -1. The limit
// of 5 keeps reads inside the 16 entries: a sixth triple would start at 15 and run past the end.
std::vector<std::array<int, 3>> triangles(int cube)
{
    std::vector<std::array<int, 3>> out;
    for (int t = 0; t < 5 && g_tri_table[cube][3 * t] != -1; ++t)
        out.push_back(
            {g_tri_table[cube][3 * t], g_tri_table[cube][3 * t + 1], g_tri_table[cube][3 * t + 2]});
    return out;
}

typedef std::pair<Ipt, Ipt> Side; // directed, as the triangle runs

/// The sides that belong to one triangle of the cube only: where its surface meets the faces.
std::vector<Side> boundary_sides(int cube, const Ipt& offset)
{
    // Taking the smaller number first gives both directions of a side the same key, so a side
    // shared by two triangles counts 2 and is dropped below.
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : triangles(cube))
        for (int k = 0; k < 3; ++k)
            ++uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}];
    std::vector<Side> out;
    for (const auto& t : triangles(cube))
        for (int k = 0; k < 3; ++k) {
            // The side keeps its triangle's direction here; only the lookup ignores it. Comparing
            // neighbouring cubes depends on that direction.
            const int a = t[k], b = t[(k + 1) % 3];
            if (uses[{std::min(a, b), std::max(a, b)}] == 1)
                out.push_back({midpoint2(a, offset), midpoint2(b, offset)});
        }
    return out;
}

} // namespace

TEST(Mcubes_tables, edge_corners_follow_the_numbering)
{
    for (int e = 0; e < 12; ++e) {
        // The two ends are compared in order, so a swapped pair fails as well.
        EXPECT_EQ(g_edge_corners[e][0], k_edge[e][0]) << "edge " << e;
        EXPECT_EQ(g_edge_corners[e][1], k_edge[e][1]) << "edge " << e;
    }
}

TEST(Mcubes_tables, edge_mask_marks_exactly_the_crossed_edges)
{
    for (int cube = 0; cube < 256; ++cube) {
        int mask = 0;
        for (int e = 0; e < 12; ++e)
            if (below(cube, k_edge[e][0]) != below(cube, k_edge[e][1])) mask |= 1 << e;
        EXPECT_EQ(g_edge_table[cube], mask) << "case " << cube;
    }
    // Corner 0 alone differs from corners 1, 3 and 4, which crosses edges 0, 3 and 8: 1 + 8 + 256
    // = 0x109.
    EXPECT_EQ(g_edge_table[1], 0x109);
    EXPECT_EQ(g_edge_table[255], 0);
}

TEST(Mcubes_tables, rows_use_exactly_their_edges_and_end_with_minus_one)
{
    for (int cube = 0; cube < 256; ++cube) {
        const int* row = g_tri_table[cube];
        int n = 0;
        // A row without any -1 stops at 16, which the two checks below then report, instead of
        // reading into the next row.
        while (n < 16 && row[n] != -1)
            ++n;
        EXPECT_EQ(n % 3, 0) << "case " << cube;
        EXPECT_LE(n, 15) << "case " << cube;
        for (int k = n; k < 16; ++k)
            EXPECT_EQ(row[k], -1) << "case " << cube << " entry " << k;
        int used = 0;
        for (int t = 0; t + 2 < n; t += 3) {
            EXPECT_NE(row[t], row[t + 1]);
            EXPECT_NE(row[t + 1], row[t + 2]);
            EXPECT_NE(row[t], row[t + 2]);
            for (int k = t; k < t + 3; ++k) {
                // These are ASSERTs because the entry becomes a shift count below, and shifting by
                // a negative number is undefined.
                ASSERT_GE(row[k], 0);
                ASSERT_LT(row[k], 12);
                used |= 1 << row[k];
            }
        }
        // Equality works both ways: no triangle touches an uncrossed edge, and no crossed edge is
        // left without a triangle.
        EXPECT_EQ(used, g_edge_table[cube]) << "case " << cube;
    }
}

TEST(Mcubes_tables, known_rows)
{
    const std::map<int, std::vector<int>> rows = {{0, {}},          {1, {0, 8, 3}},
                                                  {2, {0, 1, 9}},   {3, {1, 8, 3, 9, 8, 1}},
                                                  {254, {0, 3, 8}}, {255, {}}};
    for (const auto& r : rows) {
        std::vector<int> row(r.second);
        // Padding with -1 to the full 16 entries lets the comparison cover the terminator and the
        // tail too.
        row.resize(16, -1);
        EXPECT_EQ(std::vector<int>(g_tri_table[r.first], g_tri_table[r.first] + 16), row)
            << "case " << r.first;
    }
}

TEST(Mcubes_tables, every_triangle_faces_the_corners_below_on_each_of_its_edges)
{
    for (int cube = 0; cube < 256; ++cube)
        for (const auto& t : triangles(cube)) {
            const Ipt p = midpoint2(t[0]), q = midpoint2(t[1]), r = midpoint2(t[2]);
            const int u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            const int v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
            // The cross product u x v, normal to the triangle by the right-hand rule. Doubled
            // midpoints make it four times as long but leave its direction unchanged.
            const int n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                              u[0] * v[1] - u[1] * v[0]};
            for (int e : t) {
                const int a = k_edge[e][0], b = k_edge[e][1];
                // A used edge has exactly one end below, as the test of the rows establishes, so
                // lo and hi are always on opposite sides.
                const int lo = below(cube, a) ? a : b, hi = below(cube, a) ? b : a;
                // For case 1 the points are (1, 0, 0), (0, 0, 1) and (0, 1, 0), so n = (-1, -1,
                // -1). On edge 0, lo - hi = (-1, 0, 0) and the product is 1. Requiring more than 0
                // also rejects triangles without area, whose normal is zero.
                int towards_below = 0;
                for (int c = 0; c < 3; ++c)
                    towards_below += n[c] * (k_pos[lo][c] - k_pos[hi][c]);
                EXPECT_GT(towards_below, 0) << "case " << cube << " edge " << e;
            }
        }
}

TEST(Mcubes_tables, inside_a_cube_each_side_is_shared_by_two_triangles_or_lies_on_a_face)
{
    for (int cube = 0; cube < 256; ++cube) {
        std::map<std::pair<int, int>, int> directed;
        for (const auto& t : triangles(cube))
            for (int k = 0; k < 3; ++k)
                ++directed[{t[k], t[(k + 1) % 3]}];
        for (const auto& d : directed) {
            const int a = d.first.first, b = d.first.second;
            // Two triangles that run along a side in the same direction would face opposite ways
            // across it.
            EXPECT_EQ(d.second, 1) << "case " << cube << ": side " << a << "-" << b << " twice";
            if (directed.count({b, a})) continue; // interior, shared with opposite direction
            // A boundary side: both points on one face of the cube.
            const Ipt p = midpoint2(a), q = midpoint2(b);
            // Sharing a coordinate of 1 is not enough: that plane cuts through the middle of the
            // cube, and an unpaired side there would be a hole.
            bool on_face = false;
            for (int axis = 0; axis < 3; ++axis)
                on_face |= p[axis] == q[axis] && (p[axis] == 0 || p[axis] == 2);
            EXPECT_TRUE(on_face) << "case " << cube << ": side " << a << "-" << b;
        }
    }
}

// Two cubes that agree on their shared face meet along the same segments there, run in opposite
// directions: the surface is closed and consistently oriented across cubes.
TEST(Mcubes_tables, neighbouring_cubes_meet_along_the_same_segments)
{
    for (int axis = 0; axis < 3; ++axis) {
        Ipt offset = {0, 0, 0};
        offset[axis] = 1;
        for (int a = 0; a < 256; ++a) {
            // A multiset, so that a segment present twice on one side and once on the other does
            // not compare equal.
            std::multiset<Side> a_sides;
            for (const Side& s : boundary_sides(a, {0, 0, 0}))
                if (s.first[axis] == 2 && s.second[axis] == 2) a_sides.insert(s);
            // Every b whose face at 0 on this axis carries a's face at 1.
            for (int b = 0; b < 256; ++b) {
                // Only the four corners of b on the shared face are constrained. The other four
                // are free, so each a is compared with 16 cases of b.
                bool agrees = true;
                for (int c = 0; c < 8 && agrees; ++c) {
                    if (k_pos[c][axis] != 0) continue;
                    // With axis 0, corner 0 of b moves by (1, 0, 0) onto corner 1 of a. Each
                    // corner that gets this far has such a twin, so -1 never reaches below().
                    int twin = -1; // the corner of a at the same place
                    for (int d = 0; d < 8; ++d) {
                        bool same = true;
                        for (int k = 0; k < 3; ++k)
                            same &= k_pos[d][k] == k_pos[c][k] + offset[k];
                        if (same) twin = d;
                    }
                    agrees = below(a, twin) == below(b, c);
                }
                if (!agrees) continue;
                std::multiset<Side> b_sides;
                // The offset moves b's face at 0 to the doubled coordinate 2, the same plane as
                // a's face at 1, so both filters select the shared face.
                for (const Side& s : boundary_sides(b, offset))
                    if (s.first[axis] == 2 && s.second[axis] == 2)
                        b_sides.insert({s.second, s.first});
                EXPECT_EQ(a_sides, b_sides) << "axis " << axis << " cases " << a << ", " << b;
            }
        }
    }
}
