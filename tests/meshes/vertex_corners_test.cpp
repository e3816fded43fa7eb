/*
 * Checks the grouping of face corners by vertex against a plain scan. Each case is grouped with
 * several thread counts and read back through the begin and end of every vertex, so both the
 * offsets and the order inside a group are compared. A negative vertex index must stop the
 * process.
 */
#include "meshes/vertex_corners.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

/// The corners of each vertex by a plain scan of all corners per vertex.
std::vector<std::vector<int>> scanned(int nb_vert, const std::vector<int>& faces)
{
    // Corners are visited in ascending order, so each list is ascending, and the grouping has to
    // match that order too.
    std::vector<std::vector<int>> by_vertex(static_cast<std::size_t>(nb_vert));
    for (int c = 0; c < static_cast<int>(faces.size()); ++c)
        by_vertex[std::size_t(faces[std::size_t(c)])].push_back(c);
    return by_vertex;
}

std::vector<std::vector<int>> lists(const Mesh_topo::Vertex_corners& g)
{
    std::vector<std::vector<int>> out;
    for (int v = 0; v < g.nb_vert; ++v) {
        // The count of a vertex must agree with the length of its range, also when the range is
        // empty.
        EXPECT_EQ(g.count(v), g.end(v) - g.begin(v));
        out.emplace_back(g.begin(v), g.end(v));
    }
    return out;
}

} // namespace

TEST(Vertex_corners, groups_like_a_scan_for_any_number_of_threads)
{
    std::mt19937 rng(11);
    struct Case
    {
        const char* what;
        int nb_vert;
        std::vector<int> faces;
    };
    std::vector<Case> cases;
    cases.push_back({"no corners", 5, {}});
    cases.push_back({"one triangle, unused vertices around it", 7, {4, 1, 5}});
    cases.push_back({"a vertex repeated in a face", 3, {0, 0, 1, 2, 1, 1}});
    {
        // Corners of one vertex in every range of corners, others in one range only.
        std::vector<int> fan;
        // Corner 3 * i is at the centre, so vertex 0 gets 300 corners spread over the whole array,
        // while each rim vertex gets two.
        for (int i = 0; i < 300; ++i)
            fan.insert(fan.end(), {0, 1 + i, 1 + (i + 1) % 300});
        cases.push_back({"fan of 300 triangles", 301, fan});
    }
    {
        std::vector<int> random(3000);
        for (int& v : random)
            v = static_cast<int>(rng() % 500);
        // The values stay below 500, so vertices 500 to 519 are certain to be unused.
        cases.push_back({"random corners, some vertices unused", 520, random});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::vector<int>> expected = scanned(c.nb_vert, c.faces);
        // With 60 threads the small cases have fewer corners than threads.
        for (int nb_threads : {1, 2, 3, 8, 60}) {
            SCOPED_TRACE(testing::Message() << nb_threads << " threads");
            Mesh_topo::Vertex_corners g;
            Mesh_topo::group_corners(c.nb_vert, c.faces.data(), static_cast<int>(c.faces.size()), g,
                                     nb_threads);
            ASSERT_EQ(g.nb_vert, c.nb_vert);
            EXPECT_EQ(g.start[0], 0);
            // The offsets have one entry more than there are vertices; the last one is the total
            // number of corners, 0 when there are none.
            EXPECT_EQ(g.start[c.nb_vert], static_cast<int>(c.faces.size()));
            EXPECT_EQ(lists(g), expected);
        }
    }
}

TEST(Vertex_corners_death, a_negative_vertex_stops)
{
    const int faces[3] = {0, -1, 1};
    Mesh_topo::Vertex_corners g;
    EXPECT_DEATH(Mesh_topo::group_corners(2, faces, 3, g, 1), "v>=0");
}
