// A build large enough that every step of Mesh::load runs on several threads, checked against
// the plain form of each step: one pass over the faces in order, on one thread.
#include "meshes/mesh.hpp"

#include "meshes/mesh_gl_fixture.hpp"
#include "meshes/mesh_normals.hpp"
#include "meshes/mesh_topology.hpp"
#include "meshes/mesh_unpack.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

using namespace Mesh_gl_fixture;

namespace {

/// A 260 x 260 grid (a border, manifold inside) whose triangles come in shuffled runs, a fan
/// of 300 more triangles around vertex 0 (high valence, not manifold), 3 unused vertices;
/// corners with random normal and texture numbers or none, so that many vertices have several
/// unpacked vertices; groups of runs over 4 materials, in material order or not.
Loader::Abs_mesh large_mesh(bool runs_in_material_order)
{
    // The seed is fixed for each variant, so a failing mesh comes back on the next run. The order
    // from std::shuffle is left to the standard library, so another library may build a different
    // mesh.
    std::mt19937 rng(runs_in_material_order ? 1 : 2);
    const int n = 260;
    Loader::Abs_mesh m;
    // Row by row, so that grid point (i, j) gets index j * 260 + i, which the corner formula below
    // relies on.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m._vertices.push_back({float(i), float(j), float((i * 7 + j * 3) % 5) * 0.1f});
    // These get indices 67600 to 67602. No triangle below goes that high, so they keep empty face
    // lists and a face count of 0.
    for (int i = 0; i < 3; ++i)
        m._vertices.push_back({-1.f, -1.f, float(i)});
    for (int i = 0; i < 100; ++i)
        m._normals.push_back({float(i % 3), 1.f, float(i % 7) * 0.1f});
    for (int i = 0; i < 50; ++i)
        m._tex_coords.push_back({float(i) / 50.f, float(i % 9) / 9.f});
    std::vector<std::array<int, 3>> corners;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // The two triangles of a cell share the diagonal a-c and have the same winding. For i
            // = j = 1 the cell is a = 261, b = 262, c = 522, d = 521.
            const int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
            corners.push_back({a, b, c});
            corners.push_back({a, c, d});
        }
    // The pairs do not overlap (1000 and 1001, then 1007 and 1008, up to 3093 and 3094), so fan
    // triangles share no vertex but 0. With its two grid triangles, vertex 0 is used by 302 faces.
    for (int i = 0; i < 300; ++i)
        corners.push_back({0, 1000 + 7 * i, 1001 + 7 * i});
    // Runs of 64 triangles in shuffled order: faces of a vertex far apart in the face list.
    std::vector<int> runs(corners.size() / 64 + 1);
    for (std::size_t r = 0; r < runs.size(); ++r)
        runs[r] = int(r);
    std::shuffle(runs.begin(), runs.end(), rng);
    // 134462 triangles give 2101 runs, of which the last holds only 62 triangles; the min in the
    // inner condition stops there instead of reading past the end.
    for (int r : runs)
        for (std::size_t t = std::size_t(r) * 64;
             t < std::min(corners.size(), std::size_t(r + 1) * 64); ++t) {
            Loader::Tri_face f = tri(corners[t][0], corners[t][1], corners[t][2]);
            for (int k = 0; k < 3; ++k) {
                // Drawn anew at each corner, so triangles meeting at a vertex seldom agree on its
                // numbers and the vertex has to be split. -1 means that the corner has none.
                f.n[k] = rng() % 10 < 7 ? int(rng() % 100) : -1;
                f.t[k] = rng() % 10 < 8 ? int(rng() % 50) : -1;
            }
            m._triangles.push_back(f);
        }
    m._materials.resize(4);
    m._materials[1].Tf[0] = m._materials[1].Tf[1] = m._materials[1].Tf[2] = 0.5f;
    const int nb_tri = int(m._triangles.size());
    // Each group starts where the one before ended and has 1 to 3000 faces, the last one cut at
    // nb_tri, so every face is in exactly one group.
    for (int start = 0, g = 0; start < nb_tri; ++g) {
        const int end = std::min(nb_tri, start + 1 + int(rng() % 3000));
        Loader::Group group;
        group.start_face = start;
        group.end_face = end;
        // Out of order, every fifth group has no material: the default one, the last.
        if (runs_in_material_order || g % 5 != 4) {
            // The ordered choice never decreases along the face list: start = 70000 gives 280000 /
            // 134462 = 2. A group takes its material from its first face, even when it reaches
            // into the next quarter.
            const int mat =
                runs_in_material_order ? std::min(3, 4 * start / nb_tri) : int(rng() % 4);
            group.assigned_mats.push_back({mat, start, end});
        }
        m._groups.push_back(group);
        start = end;
    }
    return m;
}

/// lists[v] = the faces using v, by one pass over the corners in order.
std::vector<std::vector<int>> scanned_lists(int nb_list, const int* faces, int nb_face)
{
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(nb_list));
    // Corner 7 belongs to face 7 / 3 = 2. Scanning upwards leaves each list in ascending face
    // order, and a vertex without faces keeps an empty list; both matter as the lists are compared
    // whole.
    for (int c = 0; c < 3 * nb_face; ++c)
        lists[std::size_t(faces[c])].push_back(c / 3);
    return lists;
}

template <class T> std::vector<T> array(const T* a, std::size_t n)
{
    return std::vector<T>(a, a + n);
}

} // namespace

// Checks the results of load in the order they depend on each other. The corners come first,
// against the imported faces; after that the references are computed from mesh._tri and
// mesh._unpacked_tri, so they mean something only once those arrays have passed.
TEST(Mesh_build, a_large_build_matches_the_plain_steps)
{
    for (bool in_order : {true, false}) {
        SCOPED_TRACE(in_order ? "runs in material order" : "faces regrouped");
        const Loader::Abs_mesh abs = large_mesh(in_order);
        Mesh mesh;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(mesh.load(abs));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        const int nv = mesh._nb_vert, nt = mesh._nb_tri, su = mesh._size_unpacked_vert_array;
        ASSERT_EQ(nv, int(abs._vertices.size()));
        ASSERT_EQ(nt, int(abs._triangles.size()));

        // Unpacking, over the imported faces in their order.
        Mesh_unpack::Result unpacked;
        // The reference sees the faces as imported even when load regroups them: the numbering of
        // the unpacked vertices has to be the same in both cases.
        Mesh_unpack::unpack(nv, abs._triangles.data(), nt, unpacked, 1);
        ASSERT_EQ(su, unpacked.size_unpacked);
        for (int v = 0; v < nv; ++v) {
            // ASSERT rather than EXPECT in the long loops: the first mismatch ends the test
            // instead of printing tens of thousands of failures.
            ASSERT_EQ(mesh._packed_vert_map[v].idx_data_unpacked,
                      unpacked.packed_vert_map[std::size_t(v)].idx_data_unpacked);
            ASSERT_EQ(mesh._packed_vert_map[v].nb_ocurrence,
                      unpacked.packed_vert_map[std::size_t(v)].nb_ocurrence);
        }
        // The regrouping moves whole triangles: the same (positions, unpacked) corners.
        std::vector<std::array<int, 6>> imported, built;
        // Filled with zeros because an unpacked vertex whose corners have no normal or texture
        // number must hold zeros in the mesh too.
        std::vector<float> normals(3 * std::size_t(su), 0.f), tex(2 * std::size_t(su), 0.f);
        for (int t = 0; t < nt; ++t) {
            const Loader::Tri_face& f = abs._triangles[std::size_t(t)];
            // Three positions, then the three unpacked vertices, in one key: after sorting, a
            // triangle whose two halves were moved apart still shows up as a difference.
            std::array<int, 6> a, b;
            for (int k = 0; k < 3; ++k) {
                const int u = unpacked.unpacked_tri[std::size_t(3 * t + k)];
                a[std::size_t(k)] = f.v[k];
                a[std::size_t(k) + 3] = u;
                b[std::size_t(k)] = mesh._tri[3 * t + k];
                b[std::size_t(k) + 3] = mesh._unpacked_tri[3 * t + k];
                if (f.n[k] != -1) {
                    normals[3 * std::size_t(u)] = abs._normals[std::size_t(f.n[k])].x;
                    normals[3 * std::size_t(u) + 1] = abs._normals[std::size_t(f.n[k])].y;
                    normals[3 * std::size_t(u) + 2] = abs._normals[std::size_t(f.n[k])].z;
                }
                if (f.t[k] != -1) {
                    tex[2 * std::size_t(u)] = abs._tex_coords[std::size_t(f.t[k])].u;
                    tex[2 * std::size_t(u) + 1] = abs._tex_coords[std::size_t(f.t[k])].v;
                }
            }
            imported.push_back(a);
            built.push_back(b);
        }
        // Has to come before the sorts, which lose the order. With the materials already
        // ascending, load must leave every face in its place.
        if (in_order) EXPECT_EQ(built, imported);
        std::sort(imported.begin(), imported.end());
        std::sort(built.begin(), built.end());
        EXPECT_EQ(built, imported);
        EXPECT_EQ(array(mesh._normals, normals.size()), normals);
        EXPECT_EQ(array(mesh._tex_coords, tex.size()), tex);

        // Tangents, face lists, ranks, rings and edges over the built faces.
        std::vector<float> tangents(3 * std::size_t(nv));
        // The floats are compared exactly, so the reference takes the faces in their built order:
        // adding the same values in another order can round differently.
        Mesh_normals::compute_tangents(nv, mesh._vert, mesh._tri, mesh._unpacked_tri, nt, nullptr,
                                       nullptr, 0, mesh._tex_coords, tangents.data(), 1);
        std::vector<float> spread(3 * std::size_t(su));
        Mesh_normals::spread_to_unpacked(nv, mesh._packed_vert_map, tangents.data(), spread.data(),
                                         1);
        EXPECT_EQ(array(mesh._tangents, spread.size()), spread);
        const std::vector<std::vector<int>> lists = scanned_lists(nv, mesh._tri, nt);
        EXPECT_EQ(mesh._tri_list_per_vert, lists);
        EXPECT_EQ(mesh._tri_list_per_unpacked_vert, scanned_lists(su, mesh._unpacked_tri, nt));
        // A mesh without quads still has one empty list per vertex, not an empty outer vector.
        EXPECT_EQ(mesh._quad_list_per_vert, std::vector<std::vector<int>>(std::size_t(nv)));
        EXPECT_EQ(mesh._quad_list_per_unpacked_vert,
                  std::vector<std::vector<int>>(std::size_t(su)));
        std::vector<int> piv;
        std::vector<int> count(std::size_t(nv), 0);
        // Four entries per triangle: for each corner the number of earlier faces using that
        // vertex, then a 0 in the unused fourth place. Vertex 0 gets the ranks 0 to 301, and the
        // final counts serve the checks below.
        for (int t = 0; t < nt; ++t) {
            for (int k = 0; k < 3; ++k)
                piv.push_back(count[std::size_t(mesh._tri[3 * t + k])]++);
            piv.push_back(0);
        }
        EXPECT_EQ(array(mesh._piv, piv.size()), piv);
        EXPECT_EQ(mesh._max_faces_per_vert, *std::max_element(count.begin(), count.end()));
        for (int v = 0; v < nv; ++v)
            ASSERT_EQ(mesh._is_connected[v], count[std::size_t(v)] > 0) << "vertex " << v;

        Mesh_topo::First_rings rings;
        // The reference run is captured as well, because load must have printed exactly what the
        // ring step prints and nothing more.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Mesh_topo::compute_1st_ring(nv, mesh._is_connected, mesh._tri, nullptr, lists,
                                    std::vector<std::vector<int>>(std::size_t(nv)), rings, 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), out); // normals given: no "normals :"
        EXPECT_TRUE(mesh._has_normals);
        EXPECT_EQ(array(mesh._1st_ring_list, std::size_t(mesh._nb_neigh)), rings.list);
        EXPECT_EQ(array(mesh._1st_ring_list_offsets, 2 * std::size_t(nv)), rings.offsets);
        EXPECT_EQ(std::vector<char>(mesh._is_side, mesh._is_side + nv), rings.is_side);
        EXPECT_EQ(mesh._on_side_verts, rings.on_side_verts);
        EXPECT_EQ(mesh._not_manifold_verts, rings.not_manifold_verts);
        // The border of the grid leaves the mesh open, and the fan makes vertex 0 not manifold.
        EXPECT_FALSE(mesh._is_closed);
        EXPECT_FALSE(mesh._is_manifold);
        std::vector<Mesh_topo::Edge> edges;
        std::vector<std::vector<int>> edge_lists;
        // Edges are derived from the rings, which were compared with the mesh just above.
        Mesh_topo::compute_edges(nv, rings.list.data(), rings.offsets.data(), edges, edge_lists, 1);
        ASSERT_EQ(mesh._edges.size(), edges.size());
        for (std::size_t e = 0; e < edges.size(); ++e) {
            ASSERT_EQ(mesh._edges[e].a, edges[e].a);
            ASSERT_EQ(mesh._edges[e].b, edges[e].b);
        }
        EXPECT_EQ(mesh._edge_list_per_vert, edge_lists);

        // The buffers hold the arrays.
        EXPECT_EQ(read_back<int>(mesh._index_bo_tri, 3 * nt),
                  array(mesh._unpacked_tri, 3 * std::size_t(nt)));
        EXPECT_EQ(read_back<float>(mesh._normals_bo, 3 * su), normals);
        EXPECT_EQ(read_back<float>(mesh._tangents_bo, 3 * su), spread);
        EXPECT_EQ(read_back<float>(mesh._tex_bo, 2 * su), tex);
        const std::vector<float> vbo = read_back<float>(mesh._vbo, 3 * su);
        const std::vector<int> points = read_back<int>(mesh._index_bo_point, nv);
        // The copies of vertex v fill one block of unpacked vertices, all at the same position,
        // and the point index names the first. A block starting at 12 with 3 occurrences covers
        // 12, 13 and 14.
        for (int v = 0; v < nv; ++v) {
            const Mesh::Packed_data& p = mesh._packed_vert_map[v];
            ASSERT_EQ(points[std::size_t(v)], p.idx_data_unpacked);
            for (int u = p.idx_data_unpacked; u < p.idx_data_unpacked + p.nb_ocurrence; ++u)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(vbo[3 * std::size_t(u) + std::size_t(k)], mesh._vert[3 * v + k]);
        }
        const std::vector<float> colours = read_back<float>(mesh._color_bo, 4 * su);
        const std::vector<float> point_colours = read_back<float>(mesh._point_color_bo, 4 * su);
        // Four floats per unpacked vertex, so i % 4 == 3 is the alpha. It is 0.99 in the face
        // colours and 1 in the point colours.
        for (int i = 0; i < 4 * su; ++i) {
            ASSERT_EQ(colours[std::size_t(i)], i % 4 == 3 ? 0.99f : 1.f);
            ASSERT_EQ(point_colours[std::size_t(i)], 1.f);
        }
    }
}
