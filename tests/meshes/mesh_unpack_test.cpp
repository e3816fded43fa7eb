/*
 * Checks that unpacking gives a vertex one output vertex per distinct pair of texture coordinate
 * and normal among its corners. The expected values come either from small meshes counted by hand
 * or from a slow form built on ordered maps, and both results are compared field by field. The
 * larger meshes are unpacked with several thread counts, which must not change the numbering. The
 * last test runs the steps separately: corners are grouped by vertex, the groups are unpacked, and
 * the faces are listed per unpacked vertex.
 */
#include "meshes/mesh_unpack.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// All three corners get the same normal and texture index; -1 stands for a corner that has none.
Loader::Tri_face face(int a, int b, int c, int n = -1, int t = -1)
{
    Loader::Tri_face f;
    const int v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        f.v[k] = v[k];
        f.n[k] = n;
        f.t[k] = t;
    }
    return f;
}

/// The straightforward form: one ordered map per vertex, corners in order.
Mesh_unpack::Result reference(int nb_vert, const std::vector<Loader::Tri_face>& tris)
{
    std::vector<std::map<std::pair<int, int>, int>> maps(nb_vert);
    // The next occurrence number of each vertex, which is also the count of distinct pairs seen so
    // far.
    std::vector<int> counter(nb_vert, 0);
    // An insert succeeds only for a pair not yet seen at that vertex, so a repeated pair keeps the
    // number of its first use and the counter stays put.
    for (const Loader::Tri_face& f : tris)
        for (int k = 0; k < 3; ++k)
            if (maps[f.v[k]].insert({{f.t[k], f.n[k]}, counter[f.v[k]]}).second) ++counter[f.v[k]];
    Mesh_unpack::Result r;
    int s = 0;
    for (int v = 0; v < nb_vert; ++v) {
        // A vertex without corners still takes one slot. Counts 2, 2, 2, 0 give starts 0, 2, 4, 6
        // and a size of 7.
        const int nb = counter[v] < 2 ? 1 : counter[v];
        r.packed_vert_map.push_back({s, nb});
        s += nb;
    }
    r.size_unpacked = s;
    // This needs a second pass, because the start of a vertex is known only once the pairs of all
    // vertices before it are counted.
    for (const Loader::Tri_face& f : tris)
        for (int k = 0; k < 3; ++k)
            r.unpacked_tri.push_back(r.packed_vert_map[f.v[k]].idx_data_unpacked +
                                     maps[f.v[k]].at({f.t[k], f.n[k]}));
    return r;
}

void expect_same(const Mesh_unpack::Result& a, const Mesh_unpack::Result& b)
{
    EXPECT_EQ(a.size_unpacked, b.size_unpacked);
    // The loop indexes both maps with the size of the first, so a difference in size has to leave
    // the function here.
    ASSERT_EQ(a.packed_vert_map.size(), b.packed_vert_map.size());
    for (size_t v = 0; v < a.packed_vert_map.size(); ++v) {
        EXPECT_EQ(a.packed_vert_map[v].idx_data_unpacked, b.packed_vert_map[v].idx_data_unpacked);
        EXPECT_EQ(a.packed_vert_map[v].nb_ocurrence, b.packed_vert_map[v].nb_ocurrence);
    }
    EXPECT_EQ(a.unpacked_tri, b.unpacked_tri);
}

} // namespace

TEST(Mesh_unpack, cube_with_one_normal_per_face_gives_24_vertices)
{
    // 8 corners, 12 triangles, normal number = face side.
    const int quads[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                             {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    std::vector<Loader::Tri_face> tris, no_normals;
    for (int s = 0; s < 6; ++s) {
        const int* q = quads[s];
        tris.push_back(face(q[0], q[1], q[2], s));
        tris.push_back(face(q[0], q[2], q[3], s));
        no_normals.push_back(face(q[0], q[1], q[2]));
        no_normals.push_back(face(q[0], q[2], q[3]));
    }
    Mesh_unpack::Result r;
    Mesh_unpack::unpack(8, tris.data(), 12, r);
    // Each cube corner touches three sides, and the two triangles of a side share one pair, so 8 *
    // 3 = 24.
    EXPECT_EQ(r.size_unpacked, 24);
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(r.packed_vert_map[v].idx_data_unpacked, 3 * v);
        EXPECT_EQ(r.packed_vert_map[v].nb_ocurrence, 3);
    }
    expect_same(r, reference(8, tris));

    // The Result of the first call is passed again and must be replaced, not added to. Without
    // normals every corner has the pair (-1, -1), which leaves one slot per vertex.
    Mesh_unpack::unpack(8, no_normals.data(), 12, r);
    EXPECT_EQ(r.size_unpacked, 8);
}

TEST(Mesh_unpack, missing_normal_is_its_own_pair_and_unused_vertex_keeps_one)
{
    // Vertex 0 is used with keys (-1, 0) and (-1, -1); vertex 3 by nobody.
    const std::vector<Loader::Tri_face> tris = {face(0, 1, 2, 0), face(0, 2, 1)};
    Mesh_unpack::Result r;
    Mesh_unpack::unpack(4, tris.data(), 2, r);
    EXPECT_EQ(r.packed_vert_map[0].nb_ocurrence, 2);
    EXPECT_EQ(r.packed_vert_map[3].nb_ocurrence, 1);
    // Vertices 0, 1 and 2 have two pairs each and start at 0, 2 and 4, so vertex 3 starts at 6.
    // The first triangle takes occurrence 0 of its vertices, the second takes occurrence 1 in its
    // own corner order 0, 2, 1.
    EXPECT_EQ(r.packed_vert_map[3].idx_data_unpacked, 6);
    EXPECT_EQ(r.size_unpacked, 7);
    // Occurrence numbers follow first use.
    EXPECT_EQ(r.unpacked_tri, (std::vector<int>{0, 2, 4, 1, 5, 3}));
}

TEST(Mesh_unpack, high_valence_vertices_match_the_ordered_maps)
{
    // A fan of 200 triangles around vertex 0 with keys in shuffled order, so
    // that vertex 0 goes through the sorting path.
    std::mt19937 rng(7);
    std::vector<Loader::Tri_face> tris;
    for (int i = 0; i < 200; ++i) {
        // The rim has 50 vertices, so the 200 triangles go round it four times: vertex 0 gets 200
        // corners and each rim vertex gets 8.
        Loader::Tri_face f = face(0, 1 + i % 50, 1 + (i + 1) % 50);
        for (int k = 0; k < 3; ++k) {
            // Normals run from -1 to 38 and texture indices from -1 to 1, so at most 120 distinct
            // pairs exist and the 200 corners of vertex 0 must contain repeats.
            f.n[k] = static_cast<int>(rng() % 40) - 1;
            f.t[k] = static_cast<int>(rng() % 3) - 1;
        }
        tris.push_back(f);
    }
    // Vertex 51 is used by nothing. Any number of threads (ranges of vertices and of
    // corners) gives the same result.
    const Mesh_unpack::Result expected = reference(52, tris);
    // 60 is more threads than there are vertices.
    for (int nb_threads : {1, 2, 3, 8, 60}) {
        SCOPED_TRACE(testing::Message() << nb_threads << " threads");
        Mesh_unpack::Result r;
        Mesh_unpack::unpack(52, tris.data(), 200, r, nb_threads);
        expect_same(r, expected);
    }
}

TEST(Mesh_unpack, unpacked_face_lists_split_the_packed_ones)
{
    // Random pairs at a few vertices, so that most have several unpacked vertices; vertex 39
    // is used by nothing.
    std::mt19937 rng(5);
    std::vector<Loader::Tri_face> tris;
    // The vertex of corner k of face i at index 3 * i + k, the flat form that the grouping takes.
    std::vector<int> corner_vert;
    for (int i = 0; i < 400; ++i) {
        // C++ does not fix the order in which the three arguments are evaluated, so compilers may
        // build different meshes. The test holds anyway, since its expected values come from the
        // same triangles.
        Loader::Tri_face f = face(static_cast<int>(rng() % 39), static_cast<int>(rng() % 39),
                                  static_cast<int>(rng() % 39));
        for (int k = 0; k < 3; ++k) {
            f.n[k] = static_cast<int>(rng() % 4) - 1;
            f.t[k] = static_cast<int>(rng() % 2) - 1;
            corner_vert.push_back(f.v[k]);
        }
        tris.push_back(f);
    }
    const Mesh_unpack::Result r = reference(40, tris);
    // The faces of each unpacked vertex, by a plain scan of the unpacked corners.
    std::vector<std::vector<int>> expected(static_cast<std::size_t>(r.size_unpacked));
    // Corner c belongs to face c / 3, so each list comes out in ascending order. A face that
    // repeats a vertex with the same pair is listed twice.
    for (int c = 0; c < 3 * 400; ++c)
        expected[std::size_t(r.unpacked_tri[std::size_t(c)])].push_back(c / 3);
    for (int nb_threads : {1, 2, 3, 8, 60}) {
        SCOPED_TRACE(testing::Message() << nb_threads << " threads");
        // The order of the calls matters: unpacking reads the groups and fills map and
        // unpacked_tri, and the face lists are then built from all three.
        Mesh_topo::Vertex_corners by_vertex;
        Mesh_topo::group_corners(40, corner_vert.data(), 3 * 400, by_vertex, nb_threads);
        std::vector<Mesh_unpack::Packed_data> map(40);
        std::vector<int> unpacked_tri(3 * 400);
        EXPECT_EQ(Mesh_unpack::unpack(by_vertex, tris.data(), map.data(), unpacked_tri.data(),
                                      nb_threads),
                  r.size_unpacked);
        EXPECT_EQ(unpacked_tri, r.unpacked_tri);
        std::vector<std::vector<int>> lists = {{7}}; // replaced
        Mesh_unpack::face_lists(by_vertex, unpacked_tri.data(), 3, map.data(), r.size_unpacked,
                                lists, nb_threads);
        EXPECT_EQ(lists, expected);
    }
}
