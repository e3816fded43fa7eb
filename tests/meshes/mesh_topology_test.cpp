/*
 * Checks the connectivity built from triangle and quad index arrays: the rank of a face at each of
 * its corners (piv), the ordered ring of neighbours around a vertex, the border and manifold
 * flags, and the edges. The helper run() takes one mesh through these steps, in which the edges
 * are derived from the finished rings, and also builds the rings by a second route that must
 * agree. Small meshes have results worked out by hand. Larger random ones are compared with slow,
 * simple reference versions written here, and with runs on other thread counts, which must give
 * the same results and messages.
 */
#include "meshes/mesh_topology.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace {

// Everything run() computes for one mesh, with the text the ring build printed, so that two runs
// can be compared field by field.
struct Topo
{
    std::vector<int> piv;
    int max_faces = 0;
    Mesh_topo::First_rings rings;
    std::vector<Mesh_topo::Edge> edges;
    std::vector<std::vector<int>> edge_lists;
    std::string out, err;

    // The offsets hold two numbers per vertex: where its ring starts in the list, then how long it
    // is. For a single triangle they are 0, 2, 2, 2, 4, 2.
    std::vector<int> ring(int v) const
    {
        const int* b = rings.list.data() + rings.offsets[2 * v];
        return std::vector<int>(b, b + rings.offsets[2 * v + 1]);
    }
    std::string edge_text() const
    {
        std::string s;
        for (const Mesh_topo::Edge& e : edges)
            s += "(" + std::to_string(e.a) + "," + std::to_string(e.b) + ")";
        return s;
    }
};

// Builds all the connectivity of a mesh and cross-checks the two ways of making rings with EXPECT,
// so each test calling it gets that check too. Vertex indices must lie in 0 to nb_vert - 1, as
// they index the arrays here directly.
Topo run(int nb_vert, const std::vector<int>& tri, const std::vector<int>& quad = {},
         int nb_threads = 0)
{
    Topo t;
    const int nb_tri = static_cast<int>(tri.size() / 3);
    const int nb_quad = static_cast<int>(quad.size() / 4);
    // The trailing parentheses set all flags to false; a vertex counts as connected once any face
    // names it.
    std::unique_ptr<bool[]> connected(new bool[nb_vert]());
    for (int v : tri)
        connected[v] = true;
    for (int v : quad)
        connected[v] = true;

    // There are four slots per face, triangles first and then quads, so quad q starts at 4 *
    // (nb_tri + q). The fill of -1 would expose a slot that was never written, including the spare
    // fourth slot of a triangle, which must be 0.
    t.piv.assign(4 * (nb_tri + nb_quad), -1);
    t.max_faces = Mesh_topo::compute_piv(nb_vert, tri.data(), nb_tri, quad.data(), nb_quad,
                                         t.piv.data(), nb_threads);
    // Triangles and quads get separate lists, whose face numbers count from 0 in their own index
    // array.
    std::vector<std::vector<int>> tri_lists, quad_lists;
    Mesh_topo::compute_face_lists(nb_vert, tri.data(), nb_tri, 3, tri_lists, nb_threads);
    Mesh_topo::compute_face_lists(nb_vert, quad.data(), nb_quad, 4, quad_lists, nb_threads);

    // This form of the ring build prints its warnings, so they are captured here to be compared
    // later with the messages the other form returns.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Mesh_topo::compute_1st_ring(nb_vert, connected.get(), tri.data(), quad.data(), tri_lists,
                                quad_lists, t.rings, nb_threads);
    t.err = testing::internal::GetCapturedStderr();
    t.out = testing::internal::GetCapturedStdout();
    // Reads the finished rings, so it has to come after compute_1st_ring.
    Mesh_topo::compute_edges(nb_vert, t.rings.list.data(), t.rings.offsets.data(), t.edges,
                             t.edge_lists, nb_threads);

    // The rings read from the corners grouped by vertex, as the build makes them, are the same.
    Mesh_topo::Vertex_corners tri_corners, quad_corners;
    Mesh_topo::group_corners(nb_vert, tri.data(), 3 * nb_tri, tri_corners, nb_threads);
    Mesh_topo::group_corners(nb_vert, quad.data(), 4 * nb_quad, quad_corners, nb_threads);
    // No start or length is -1, so this fill shows whether a pair was left unset, also for
    // vertices that no face uses.
    std::vector<int> offsets(2 * std::size_t(nb_vert), -1);
    std::unique_ptr<bool[]> is_side(new bool[std::size_t(nb_vert)]);
    Mesh_topo::Ring_arrays grouped;
    // The offsets and side flags are written into buffers owned by this function, which must
    // outlive the build; the ring list itself is held by grouped.
    grouped.offsets = offsets.data();
    grouped.is_side = is_side.get();
    Mesh_topo::Ring_messages messages;
    // This form takes no connected flags and gets a null pointer when there are no quads. Its
    // messages land in a struct instead of on the console, so nothing needs capturing.
    Mesh_topo::compute_1st_ring(tri.data(), quad.data(), tri_corners,
                                nb_quad > 0 ? &quad_corners : nullptr, grouped, nb_threads,
                                &messages);
    EXPECT_EQ(std::vector<int>(grouped.list.get(), grouped.list.get() + grouped.nb_neigh),
              t.rings.list);
    EXPECT_EQ(offsets, t.rings.offsets);
    // The flags are copied to a char vector because that is how First_rings keeps them.
    EXPECT_EQ(std::vector<char>(is_side.get(), is_side.get() + nb_vert), t.rings.is_side);
    EXPECT_EQ(grouped.not_manifold_verts, t.rings.not_manifold_verts);
    EXPECT_EQ(grouped.on_side_verts, t.rings.on_side_verts);
    EXPECT_EQ(grouped.is_closed, t.rings.is_closed);
    EXPECT_EQ(grouped.is_manifold, t.rings.is_manifold);
    EXPECT_EQ(messages.err, t.err);
    EXPECT_EQ(messages.out, t.out);
    return t;
}

/// piv as the counters of a pass over the triangles, then the quads, make it.
std::vector<int> counted_piv(int nb_vert, const std::vector<int>& tri, const std::vector<int>& quad)
{
    std::vector<int> count(std::size_t(nb_vert), 0), piv;
    for (std::size_t t = 0; t < tri.size() / 3; ++t) {
        // The old count is stored before it is raised, so a corner's rank is the number of earlier
        // faces using its vertex.
        for (int k = 0; k < 3; ++k)
            piv.push_back(count[std::size_t(tri[3 * t + k])]++);
        // Pads the triangle to four slots.
        piv.push_back(0);
    }
    // The counters carry on from the triangles, so quads rank after all triangles at a shared
    // vertex.
    for (std::size_t q = 0; q < quad.size() / 4; ++q)
        for (int k = 0; k < 4; ++k)
            piv.push_back(count[std::size_t(quad[4 * q + k])]++);
    return piv;
}

} // namespace

TEST(Mesh_topology, tetrahedron_is_closed_and_manifold)
{
    const Topo t = run(4, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2});
    // Four vertices with three neighbours each give 12 ring entries, and as an edge is seen from
    // both its ends, 12 / 2 = 6 edges.
    EXPECT_EQ(t.rings.list.size(), 12u);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(t.ring(v).size(), 3u) << v;
    EXPECT_TRUE(t.rings.is_closed);
    EXPECT_TRUE(t.rings.is_manifold);
    EXPECT_TRUE(t.rings.on_side_verts.empty());
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.err, "");
    EXPECT_EQ(t.edges.size(), 6u);
    EXPECT_EQ(t.max_faces, 3);
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(t.piv[4 * f + 3], 0);
    // Each vertex lists one edge per ring entry, and each edge joins it to that entry.
    for (int v = 0; v < 4; ++v) {
        const std::vector<int> ring = t.ring(v);
        ASSERT_EQ(t.edge_lists[v].size(), ring.size());
        for (size_t i = 0; i < ring.size(); ++i) {
            const Mesh_topo::Edge& e = t.edges[t.edge_lists[v][i]];
            EXPECT_TRUE((e.a == v && e.b == ring[i]) || (e.b == v && e.a == ring[i]));
            EXPECT_LT(e.a, e.b);
        }
    }
}

TEST(Mesh_topology, closed_fan_orders_the_ring)
{
    // Around vertex 0 the faces give the pairs (1,2), (2,3), (3,1). They chain to 1, 2, 3, 1, and
    // the repeated end is dropped.
    const Topo t = run(4, {0, 1, 2, 0, 2, 3, 0, 3, 1});
    EXPECT_EQ(t.ring(0), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(t.rings.is_side[0]);
    // Without the third face the same ring stays open.
    const Topo open = run(4, {0, 1, 2, 0, 2, 3});
    // The pairs (1,2), (2,3) give the same list as the closed fan, so only is_side tells an open
    // ring from a closed one.
    EXPECT_EQ(open.ring(0), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(open.rings.is_side[0]);
}

TEST(Mesh_topology, single_triangle_is_a_border)
{
    const Topo t = run(3, {0, 1, 2});
    EXPECT_EQ(t.ring(0), (std::vector<int>{1, 2}));
    // The neighbours follow the winding of the face, starting after the vertex: for vertex 1 in
    // (0, 1, 2) that is 2, then 0.
    EXPECT_EQ(t.ring(1), (std::vector<int>{2, 0}));
    EXPECT_EQ(t.ring(2), (std::vector<int>{0, 1}));
    EXPECT_EQ(t.rings.on_side_verts, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(t.rings.is_closed);
    EXPECT_TRUE(t.rings.is_manifold);
    EXPECT_EQ(t.out, "Mesh is not a closed mesh\n");
    EXPECT_EQ(t.edge_text(), "(0,1)(0,2)(1,2)");
}

TEST(Mesh_topology, single_quad_includes_the_diagonal_corner)
{
    const Topo t = run(4, {}, {0, 1, 2, 3});
    // A quad gives vertex 0 two pairs, (1,2) and (2,3), which chain through the opposite corner 2.
    // It therefore counts as a neighbour although no side of the quad joins them.
    EXPECT_EQ(t.ring(0), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(t.rings.is_side[0]);
    EXPECT_FALSE(t.rings.is_closed);
    EXPECT_EQ(t.piv, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(t.max_faces, 1);
}

TEST(Mesh_topology, bow_tie_is_reported_not_manifold)
{
    const Topo t = run(5, {0, 1, 2, 0, 3, 4});
    EXPECT_EQ(t.err, "WARNING : The mesh is clearly not 2-manifold !\nCheck vertex index : 0\n");
    EXPECT_EQ(t.rings.not_manifold_verts, (std::vector<int>{0}));
    EXPECT_FALSE(t.rings.is_manifold);
    // The pairs (1,2) and (3,4) share no end, so the chain breaks. The second pair is appended
    // anyway, and the vertex is reported once.
    EXPECT_EQ(t.ring(0), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(t.rings.is_side[0]);
    EXPECT_EQ(t.rings.on_side_verts, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(t.out, "Mesh is not a closed mesh\n");
}

TEST(Mesh_topology, unused_vertex_has_an_empty_ring)
{
    const Topo t = run(4, {0, 1, 2});
    EXPECT_EQ(t.rings.offsets[2 * 3 + 1], 0);
    // An unused vertex still gets a valid start, just past the three rings of two entries, with
    // length 0.
    EXPECT_EQ(t.rings.offsets[2 * 3], 6);
    EXPECT_TRUE(t.edge_lists[3].empty());
    // An empty ring does not make a vertex a border vertex.
    EXPECT_FALSE(t.rings.is_side[3]);
    EXPECT_EQ(t.edges.size(), 3u);
}

TEST(Mesh_topology, piv_counts_triangles_before_quads)
{
    // Vertex 0 is used by two triangles and a quad.
    const Topo t = run(5, {0, 1, 2, 2, 3, 0}, {4, 0, 2, 3});
    // Vertex 0 has rank 0 in the first triangle, 1 in the second and 2 in the quad. The fourth and
    // eighth numbers are the padding of the triangles, and vertices 0 and 2 reach the maximum of
    // three faces.
    EXPECT_EQ(t.piv, (std::vector<int>{0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 1}));
    EXPECT_EQ(t.max_faces, 3);
}

TEST(Mesh_topology, pairs_and_ring_attachment)
{
    const int tri[3] = {4, 5, 6};
    // The pair is the other two corners in winding order, or (-1, -1) when the vertex is not in
    // the face.
    EXPECT_EQ(Mesh_topo::pair_from_tri(tri, 4), std::make_pair(5, 6));
    EXPECT_EQ(Mesh_topo::pair_from_tri(tri, 5), std::make_pair(6, 4));
    EXPECT_EQ(Mesh_topo::pair_from_tri(tri, 6), std::make_pair(4, 5));
    EXPECT_EQ(Mesh_topo::pair_from_tri(tri, 7), std::make_pair(-1, -1));
    const int quad[4] = {0, 1, 2, 3};
    // Pair 0 is the next corner and the opposite one, pair 1 the opposite corner and the previous
    // one. Vertex 2 gives (3,0) first, as the corners wrap around.
    EXPECT_EQ(Mesh_topo::pair_from_quad(quad, 0, 0), std::make_pair(1, 2));
    EXPECT_EQ(Mesh_topo::pair_from_quad(quad, 0, 1), std::make_pair(2, 3));
    EXPECT_EQ(Mesh_topo::pair_from_quad(quad, 2, 0), std::make_pair(3, 0));
    EXPECT_EQ(Mesh_topo::pair_from_quad(quad, 3, 1), std::make_pair(1, 2));
    EXPECT_EQ(Mesh_topo::pair_from_quad(quad, 9, 1), std::make_pair(-1, -1));

    // A pair attaches when one of its vertices equals an end of the ring, and its other vertex
    // becomes the new end. The ring grows to 1 2 3, 1 2 3 4, 0 1 2 3 4 and 9 0 1 2 3 4; the pair
    // (7,8) touches neither end and changes nothing.
    std::deque<int> ring = {1, 2};
    EXPECT_TRUE(Mesh_topo::add_to_ring(ring, std::make_pair(2, 3))); // back is a
    EXPECT_TRUE(Mesh_topo::add_to_ring(ring, std::make_pair(4, 3))); // back is b
    EXPECT_TRUE(Mesh_topo::add_to_ring(ring, std::make_pair(0, 1))); // front is b
    EXPECT_TRUE(Mesh_topo::add_to_ring(ring, std::make_pair(0, 9))); // front is a
    EXPECT_FALSE(Mesh_topo::add_to_ring(ring, std::make_pair(7, 8)));
    EXPECT_EQ(ring, (std::deque<int>{9, 0, 1, 2, 3, 4}));
    // The form for a single vertex returns true when the vertex is already in the ring, and
    // otherwise appends it at the back and returns false.
    EXPECT_TRUE(Mesh_topo::add_to_ring(ring, 3));
    EXPECT_FALSE(Mesh_topo::add_to_ring(ring, 5));
    EXPECT_EQ(ring.back(), 5);
}

TEST(Mesh_topology_death, pair_from_quad_rejects_a_third_pair)
{
    const int quad[4] = {0, 1, 2, 3};
    // The bars are escaped because the expected text is a regular expression, where a bare bar
    // would separate alternatives.
    EXPECT_DEATH(Mesh_topo::pair_from_quad(quad, 0, 2), "n == 1 \\|\\| n == 0");
}

namespace {

/// The rings as the plain scan builds them: after the first pair, attach the
/// first remaining pair that touches an end; on a chain break append the
/// first remaining pair's new vertices.
std::vector<std::vector<int>> scanned_rings(int nb_vert, const std::vector<int>& tri,
                                            const std::vector<int>& quad, std::vector<int>& broken)
{
    std::vector<std::vector<int>> tri_lists, quad_lists;
    Mesh_topo::compute_face_lists(nb_vert, tri.data(), static_cast<int>(tri.size() / 3), 3,
                                  tri_lists);
    Mesh_topo::compute_face_lists(nb_vert, quad.data(), static_cast<int>(quad.size() / 4), 4,
                                  quad_lists);
    std::vector<std::vector<int>> rings(nb_vert);
    for (int v = 0; v < nb_vert; ++v) {
        std::vector<std::pair<int, int>> pairs;
        // The order of the pairs decides the result: triangles in list order first, then two pairs
        // per quad.
        for (int t : tri_lists[v])
            pairs.push_back(Mesh_topo::pair_from_tri(tri.data() + 3 * t, v));
        for (int q : quad_lists[v])
            for (int n = 0; n < 2; ++n)
                pairs.push_back(Mesh_topo::pair_from_quad(quad.data() + 4 * q, v, n));
        if (pairs.empty()) continue;
        std::deque<int> ring = {pairs[0].first, pairs[0].second};
        pairs.erase(pairs.begin());
        while (!pairs.empty()) {
            // The predicate changes the ring when it succeeds. As find_if stops at the first
            // success, one pass attaches at most one pair, and the next pass starts again from the
            // first remaining pair.
            auto it = std::find_if(pairs.begin(), pairs.end(), [&](std::pair<int, int> p) {
                return Mesh_topo::add_to_ring(ring, p);
            });
            if (it == pairs.end()) {
                // Adding the two vertices one at a time skips those already in the ring.
                Mesh_topo::add_to_ring(ring, pairs[0].first);
                Mesh_topo::add_to_ring(ring, pairs[0].second);
                it = pairs.begin();
                // Vertices are visited in rising order, so looking at the last entry is enough to
                // list each broken vertex once.
                if (broken.empty() || broken.back() != v) broken.push_back(v);
            }
            pairs.erase(it);
        }
        // A closed chain ends on the vertex it began with, which must appear only once.
        if (ring.front() == ring.back()) ring.pop_back();
        rings[v].assign(ring.begin(), ring.end());
    }
    return rings;
}

} // namespace

TEST(Mesh_topology, high_valence_rings_match_the_plain_scan)
{
    // A fixed seed makes a failing case repeatable.
    std::mt19937 rng(7);
    struct Case
    {
        const char* what;
        int nb_vert, nb_tri, nb_quad;
        bool fan;
    };
    const Case cases[] = {
        {"shuffled closed fan of 500 triangles", 501, 500, 0, true},
        {"dense random triangles (many chain breaks)", 12, 300, 0, false},
        {"dense random triangles and quads", 9, 120, 60, false},
        {"sparser random faces", 60, 400, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> tri, quad;
        if (c.fan) {
            for (int i = 0; i < c.nb_tri; ++i)
                tri.insert(tri.end(), {0, 1 + i, 1 + (i + 1) % c.nb_tri});
            // The faces are shuffled as whole triples, keeping their winding, so that pairs do not
            // arrive in ring order and the build has to search for the next one among 500.
            std::vector<int> order(c.nb_tri);
            for (int i = 0; i < c.nb_tri; ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), rng);
            std::vector<int> shuffled;
            for (int i : order)
                shuffled.insert(shuffled.end(), tri.begin() + 3 * i, tri.begin() + 3 * i + 3);
            tri.swap(shuffled);
        } else {
            // Distinct corners, from a small vertex set so every vertex has many faces.
            auto corners = [&](int n) {
                // Taking the first n entries of a shuffled list of all vertices gives n distinct
                // corners.
                std::vector<int> all(c.nb_vert);
                for (int v = 0; v < c.nb_vert; ++v)
                    all[v] = v;
                std::shuffle(all.begin(), all.end(), rng);
                return std::vector<int>(all.begin(), all.begin() + n);
            };
            for (int t = 0; t < c.nb_tri; ++t) {
                const std::vector<int> f = corners(3);
                tri.insert(tri.end(), f.begin(), f.end());
            }
            for (int q = 0; q < c.nb_quad; ++q) {
                const std::vector<int> f = corners(4);
                quad.insert(quad.end(), f.begin(), f.end());
            }
        }
        std::vector<int> broken;
        const std::vector<std::vector<int>> expected = scanned_rings(c.nb_vert, tri, quad, broken);
        // Several threads split the vertices into ranges: the results and messages must not
        // depend on how many.
        const Topo t = run(c.nb_vert, tri, quad, 1);
        // The run with one thread is the reference; 8 threads on 9 or 12 vertices also tests very
        // short ranges.
        for (int nb_threads : {2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << nb_threads << " threads");
            const Topo split = run(c.nb_vert, tri, quad, nb_threads);
            EXPECT_EQ(split.rings.list, t.rings.list);
            EXPECT_EQ(split.rings.offsets, t.rings.offsets);
            EXPECT_EQ(split.rings.is_side, t.rings.is_side);
            EXPECT_EQ(split.rings.on_side_verts, t.rings.on_side_verts);
            EXPECT_EQ(split.rings.not_manifold_verts, t.rings.not_manifold_verts);
            EXPECT_EQ(split.rings.is_closed, t.rings.is_closed);
            EXPECT_EQ(split.err, t.err);
            EXPECT_EQ(split.out, t.out);
            EXPECT_EQ(split.edge_text(), t.edge_text());
            EXPECT_EQ(split.edge_lists, t.edge_lists);
            EXPECT_EQ(split.piv, t.piv);
            EXPECT_EQ(split.max_faces, t.max_faces);
        }
        EXPECT_EQ(t.piv, counted_piv(c.nb_vert, tri, quad));
        for (int v = 0; v < c.nb_vert; ++v)
            ASSERT_EQ(t.ring(v), expected[v]) << "vertex " << v;
        // Chain breaks are exactly what marks a vertex as not manifold, and both lists are in
        // rising vertex order.
        EXPECT_EQ(t.rings.not_manifold_verts, broken);

        // Edges as the plain scan numbers them: each edge at its lower vertex,
        // looked up by a scan of the earlier vertex's list.
        std::vector<Mesh_topo::Edge> edges;
        std::vector<std::vector<int>> lists(c.nb_vert);
        std::vector<char> done(c.nb_vert, 0);
        for (int v = 0; v < c.nb_vert; ++v) {
            for (int w : expected[v]) {
                // A neighbour not yet done has a higher index, so the edge is new and is stored
                // with its lower vertex first.
                if (!done[w]) {
                    lists[v].push_back(static_cast<int>(edges.size()));
                    edges.push_back({v, w});
                    continue;
                }
                // A finished neighbour has already created this edge, so its number is looked up
                // and reused. This relies on neighbourhood being mutual: two vertices of one face
                // are in each other's rings.
                const auto it = std::find_if(lists[w].begin(), lists[w].end(), [&](int e) {
                    return (edges[e].a == v && edges[e].b == w) ||
                           (edges[e].a == w && edges[e].b == v);
                });
                ASSERT_NE(it, lists[w].end());
                lists[v].push_back(*it);
            }
            // Set only after the whole ring is handled, so that later vertices find a complete
            // edge list.
            done[v] = 1;
        }
        ASSERT_EQ(t.edges.size(), edges.size());
        for (size_t e = 0; e < edges.size(); ++e) {
            EXPECT_EQ(t.edges[e].a, edges[e].a);
            EXPECT_EQ(t.edges[e].b, edges[e].b);
        }
        // Compares the order inside the lists as well, which follows the ring of the vertex.
        EXPECT_EQ(t.edge_lists, lists);
        if (c.fan) {
            EXPECT_TRUE(t.rings.is_manifold);
            EXPECT_EQ(t.ring(0).size(), 500u);
        }
    }
}
