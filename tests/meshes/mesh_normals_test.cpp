/*
 * Checks per-vertex normals and tangents computed from triangles and quads, on shapes whose answer
 * is known by hand and on random faces. The helpers lay vertices out as flat arrays of three
 * floats, call the plain forms and hand back the result for comparison. The last test works the
 * same sums out a second way in double precision, to check the plain forms. It then spreads the
 * plain results over the unpacked vertices and expects exactly those values from the grouped
 * forms, whatever the number of threads.
 */
#include "meshes/mesh_normals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <random>
#include <string>

namespace {

struct Vec
{
    float x, y, z;
};

// Vertex v owns the floats 3v to 3v + 2, so v must be below a.size() / 3.
Vec at(const std::vector<float>& a, int v)
{
    return {a[3 * v], a[3 * v + 1], a[3 * v + 2]};
}

// Compares within 1e-6 per component, since the expected vectors may hold rounded values such as
// 2/3. The vertex number goes into the message because callers loop over vertices.
void expect_vec(const std::vector<float>& a, int v, float x, float y, float z)
{
    const Vec r = at(a, v);
    EXPECT_NEAR(r.x, x, 1e-6f) << "vertex " << v;
    EXPECT_NEAR(r.y, y, 1e-6f) << "vertex " << v;
    EXPECT_NEAR(r.z, z, 1e-6f) << "vertex " << v;
}

// Catches the NaN or infinity that dividing by a zero length or a zero determinant would leave
// behind.
void expect_finite(const std::vector<float>& a)
{
    for (float f : a)
        EXPECT_TRUE(std::isfinite(f));
}

std::vector<float> normals(const std::vector<float>& vert, const std::vector<int>& tri,
                           const std::vector<int>& quad, std::string* out = nullptr)
{
    const int nb_vert = static_cast<int>(vert.size() / 3);
    // No component of a unit or zero vector can be -7, so an entry that compute_normals leaves
    // unwritten fails the comparison.
    std::vector<float> n(3 * nb_vert, -7.f);
    // compute_normals prints a line to standard output. Capturing keeps it out of the test log and
    // lets a caller check it through 'out'.
    testing::internal::CaptureStdout();
    Mesh_normals::compute_normals(nb_vert, vert.data(), tri.data(), int(tri.size() / 3),
                                  quad.data(), int(quad.size() / 4), n.data());
    const std::string s = testing::internal::GetCapturedStdout();
    if (out) *out = s;
    return n;
}

/// Tangents with one unpacked vertex per packed vertex (uv: 2 per vertex).
std::vector<float> tangents(const std::vector<float>& vert, const std::vector<float>& uv,
                            const std::vector<int>& tri, const std::vector<int>& quad = {})
{
    const int nb_vert = static_cast<int>(vert.size() / 3);
    // The same -7 marker as for the normals, to reveal a vertex that gets no tangent.
    std::vector<float> t(3 * nb_vert, -7.f);
    // The index arrays are passed twice, as packed and as unpacked corners, so one number picks
    // both a position and its texture coordinates.
    Mesh_normals::compute_tangents(nb_vert, vert.data(), tri.data(), tri.data(),
                                   int(tri.size() / 3), quad.data(), quad.data(),
                                   int(quad.size() / 4), uv.data(), t.data());
    return t;
}

// The unit square in z = 0, corners 0 (0,0) 1 (1,0) 2 (1,1) 3 (0,1).
const std::vector<float> g_square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
// Both triangles run counter-clockwise seen from +z, which is what makes the expected normal +z
// and not -z.
const std::vector<int> g_square_tris = {0, 1, 2, 0, 2, 3};

} // namespace

TEST(Mesh_normals, flat_square_points_up)
{
    std::string out;
    const std::vector<float> n = normals(g_square, g_square_tris, {}, &out);
    for (int v = 0; v < 4; ++v)
        expect_vec(n, v, 0, 0, 1);
    EXPECT_EQ(out, "normals :\n");
}

// The same square as one quad and no triangle, so the result comes from the quad path alone.
TEST(Mesh_normals, quad_points_up)
{
    const std::vector<float> n = normals(g_square, {}, {0, 1, 2, 3});
    for (int v = 0; v < 4; ++v)
        expect_vec(n, v, 0, 0, 1);
}

TEST(Mesh_normals, cube_corner_weighs_each_triangle)
{
    // Unit cube, 12 outward triangles; corner 0 has two triangles on the face
    // z = 0, one on x = 0 and two on y = 0 in this triangulation.
    const std::vector<float> cube = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
                                     0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    const std::vector<int> tris = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                   1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    const std::vector<float> n = normals(cube, tris, {});
    // Corner 0: z = 0 face twice (-z), y = 0 face twice (-y), x = 0 face once (-x).
    const float l = std::sqrt(4.f + 4.f + 1.f);
    // The five unit normals sum to (-1, -2, -2), whose length is 3, so the result is (-1/3, -2/3,
    // -2/3). Counting each cube face once would give three equal components instead.
    expect_vec(n, 0, -1.f / l, -2.f / l, -2.f / l);
}

TEST(Mesh_normals, unused_vertex_and_degenerate_triangle_stay_finite)
{
    // Vertex 4 is unused; triangle (0, 1, 5) has zero area (5 lies on 0-1).
    std::vector<float> vert = g_square;
    // Vertex 4 lies at (5, 5, 5) and vertex 5 at (0.5, 0, 0), the middle of the side 0-1.
    vert.insert(vert.end(), {5, 5, 5, 0.5f, 0, 0});
    const std::vector<float> n = normals(vert, {0, 1, 2, 0, 2, 3, 0, 1, 5}, {});
    expect_finite(n);
    // With nothing to add up, the sum stays zero and is returned as it is, not divided by its
    // length.
    expect_vec(n, 4, 0, 0, 0);
    expect_vec(n, 5, 0, 0, 0);
    // The degenerate triangle also touches vertices 0 and 1, and must leave their normals
    // unchanged.
    for (int v = 0; v < 4; ++v)
        expect_vec(n, v, 0, 0, 1);
    // A triangle with all three corners at one point.
    const std::vector<float> point = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<float> p = normals(point, {0, 1, 2}, {});
    expect_finite(p);
}

TEST(Mesh_normals, tangent_follows_u)
{
    // Texture coordinates equal to x, y give (1, 0, 0); with u and v swapped (0, 1, 0).
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
    // Here u grows with y. For triangle (0, 1, 2) the UV edges are (0, 1) and (1, 1), the
    // determinant is -1, and (e1 - e2) / -1 = (0, 1, 0). The negative sign checks that a mirrored
    // layout still gives a tangent along growing u.
    const std::vector<float> swapped = {0, 0, 0, 1, 1, 1, 1, 0};
    std::vector<float> t = tangents(g_square, uv, g_square_tris);
    for (int v = 0; v < 4; ++v)
        expect_vec(t, v, 1, 0, 0);
    t = tangents(g_square, swapped, g_square_tris);
    for (int v = 0; v < 4; ++v)
        expect_vec(t, v, 0, 1, 0);
    // The quad alone must give the same tangents as its two triangles.
    t = tangents(g_square, uv, {}, {0, 1, 2, 3});
    for (int v = 0; v < 4; ++v)
        expect_vec(t, v, 1, 0, 0);
}

TEST(Mesh_normals, degenerate_tangents_get_a_finite_fallback)
{
    // Vertex 4 unused; triangle (0, 1, 5) has zero UV area; vertex 5 only in it.
    std::vector<float> vert = g_square;
    // Vertex 5 sits at (0, 0, 3), so triangle (0, 1, 5) has a real area in space. Its texture
    // coordinates (0, 0), (1, 0) and (0.5, 0) lie on one line, so it is degenerate in UV alone.
    vert.insert(vert.end(), {5, 5, 5, 0, 0, 3});
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0.5f, 0};
    const std::vector<float> t = tangents(vert, uv, {0, 1, 2, 0, 2, 3, 0, 1, 5});
    expect_finite(t);
    // A tangent with nothing to add up becomes (1, 0, 0), unlike a normal, which stays zero.
    expect_vec(t, 4, 1, 0, 0);
    expect_vec(t, 5, 1, 0, 0);
    for (int v = 0; v < 4; ++v)
        expect_vec(t, v, 1, 0, 0);
    // All texture coordinates equal: every face degenerate.
    const std::vector<float> flat_uv(8, 0.25f);
    expect_finite(tangents(g_square, flat_uv, g_square_tris));
}

TEST(Mesh_normals, spread_gives_every_unpacked_vertex_the_packed_vector)
{
    // Each entry holds the first unpacked index and the number of copies. Packed vertex 0 fills
    // unpacked vertices 0 and 1, and packed vertex 1 fills unpacked vertex 2, which makes nine
    // floats.
    const std::vector<Mesh_unpack::Packed_data> map = {{0, 2}, {2, 1}};
    const std::vector<float> packed = {1, 2, 3, 4, 5, 6};
    std::vector<float> unpacked(9, 0.f);
    Mesh_normals::spread_to_unpacked(2, map.data(), packed.data(), unpacked.data());
    EXPECT_EQ(unpacked, (std::vector<float>{1, 2, 3, 1, 2, 3, 4, 5, 6}));
}

namespace {

/// The sums as the faces add them, face by face: each face's unit normal (tangent) added to
/// its corners, then every sum normalised (zero sums stay, or get the fallback).
std::vector<float> scattered(const std::vector<float>& vert, const std::vector<float>& uv,
                             const std::vector<int>& tri, const std::vector<int>& quad,
                             bool tangent)
{
    const std::size_t nb_vert = vert.size() / 3;
    // Sums are kept in double so that the rounding of this reference stays well below the
    // tolerance of the comparison.
    std::vector<double> sum(3 * nb_vert, 0.0);
    auto p = [&](int v, int k) { return double(vert[3 * std::size_t(v) + std::size_t(k)]); };
    auto add = [&](const std::vector<int>& corners, const double n[3]) {
        for (int v : corners)
            for (int k = 0; k < 3; ++k)
                sum[3 * std::size_t(v) + std::size_t(k)] += n[k];
    };
    // Works out one vector from the triangle a, b, c and adds it to the listed corners. A triangle
    // of zero area, in space for normals or in UV for tangents, returns early and adds nothing.
    auto face = [&](int a, int b, int c, const std::vector<int>& corners) {
        double e1[3], e2[3], n[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = p(b, k) - p(a, k);
            e2[k] = p(c, k) - p(a, k);
        }
        if (!tangent) {
            n[0] = e1[1] * e2[2] - e1[2] * e2[1];
            n[1] = e1[2] * e2[0] - e1[0] * e2[2];
            n[2] = e1[0] * e2[1] - e1[1] * e2[0];
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len == 0.0) return;
            for (double& x : n)
                x /= len;
        } else {
            const double du1 = uv[2 * b] - uv[2 * a], dv1 = uv[2 * b + 1] - uv[2 * a + 1];
            const double du2 = uv[2 * c] - uv[2 * a], dv2 = uv[2 * c + 1] - uv[2 * a + 1];
            // Twice the signed area of the triangle in UV space. Dividing by it keeps the tangent
            // pointing along growing u when the layout is mirrored. The tangent is not brought to
            // unit length here, so its size counts in the sum.
            const double det = du1 * dv2 - du2 * dv1;
            if (det == 0.0) return;
            for (int k = 0; k < 3; ++k)
                n[k] = (e1[k] * dv2 - e2[k] * dv1) / det;
        }
        add(corners, n);
    };
    for (std::size_t t = 0; t < tri.size() / 3; ++t) {
        const int a = tri[3 * t], b = tri[3 * t + 1], c = tri[3 * t + 2];
        face(a, b, c, {a, b, c});
    }
    for (std::size_t q = 0; q < quad.size() / 4; ++q) {
        const int a = quad[4 * q], b = quad[4 * q + 1], c = quad[4 * q + 2], d = quad[4 * q + 3];
        if (!tangent) {
            // The normal of the two vectors joining the midpoints of opposite sides.
            double u[3], w[3], n[3];
            for (int k = 0; k < 3; ++k) {
                // Each of u and w is twice the vector between two midpoints. The factor disappears
                // when n is normalised: the unit square gives u = (2, 0, 0), w = (0, 2, 0) and n =
                // (0, 0, 4), hence (0, 0, 1).
                u[k] = (p(b, k) - p(a, k)) + (p(c, k) - p(d, k));
                w[k] = (p(d, k) - p(a, k)) + (p(c, k) - p(b, k));
            }
            n[0] = u[1] * w[2] - u[2] * w[1];
            n[1] = u[2] * w[0] - u[0] * w[2];
            n[2] = u[0] * w[1] - u[1] * w[0];
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len == 0.0) continue;
            for (double& x : n)
                x /= len;
            add({a, b, c, d}, n);
        } else {
            // For tangents a quad counts as the triangles (a, b, c) and (c, a, d), so corners a
            // and c receive two vectors while b and d receive one.
            face(a, b, c, {a, b, c});
            face(c, a, d, {a, c, d});
        }
    }
    std::vector<float> out(3 * nb_vert);
    for (std::size_t v = 0; v < nb_vert; ++v) {
        const double* s = &sum[3 * v];
        const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        for (int k = 0; k < 3; ++k)
            out[3 * v + std::size_t(k)] =
                len > 0 ? float(s[k] / len) : (tangent && k == 0 ? 1.f : 0.f);
    }
    return out;
}

} // namespace

TEST(Mesh_normals, grouped_and_unpacked_forms_match_the_plain_ones)
{
    // Random triangles and quads over a few vertices, texture coordinates per vertex; two
    // unpacked vertices for every even vertex. (Faces of distinct corners: the faces of
    // zero area are the concern of other tests.)
    std::mt19937 rng(3);
    const int nb_vert = 30;
    std::vector<float> vert, uv;
    for (int i = 0; i < 3 * nb_vert; ++i)
        vert.push_back(static_cast<float>(rng() % 100) / 10.f);
    for (int i = 0; i < 2 * nb_vert; ++i)
        uv.push_back(static_cast<float>(rng() % 100) / 100.f);
    std::vector<int> tri, quad;
    // Shuffles the vertex numbers and takes the first few, so the corners of one face can't
    // repeat. Leaving out vertex 29 keeps it free of faces, which brings the zero sum into the
    // comparison.
    auto distinct_corners = [&](std::vector<int>& faces, int nb_face, int corners) {
        std::vector<int> all(nb_vert - 1); // the last vertex: unused
        for (int v = 0; v < nb_vert - 1; ++v)
            all[std::size_t(v)] = v;
        for (int f = 0; f < nb_face; ++f) {
            std::shuffle(all.begin(), all.end(), rng);
            faces.insert(faces.end(), all.begin(), all.begin() + corners);
        }
    };
    distinct_corners(tri, 200, 3);
    distinct_corners(quad, 60, 4);
    std::vector<Mesh_unpack::Packed_data> map;
    int su = 0;
    for (int v = 0; v < nb_vert; ++v) {
        // 'su' is the running offset of the unpacked vertices: the entries start {0, 2}, {2, 1},
        // {3, 2}. Over 30 vertices it ends at 45, the size of the unpacked arrays.
        map.push_back({su, v % 2 == 0 ? 2 : 1});
        su += map.back().nb_ocurrence;
    }
    const std::vector<float> plain_n = normals(vert, tri, quad);
    const std::vector<float> plain_t = tangents(vert, uv, tri, quad);
    // Each vertex adds its faces' vectors itself: the same as the faces adding theirs to
    // their corners, up to rounding.
    const std::vector<float> ref_n = scattered(vert, uv, tri, quad, false);
    const std::vector<float> ref_t = scattered(vert, uv, tri, quad, true);
    for (std::size_t i = 0; i < ref_n.size(); ++i) {
        EXPECT_NEAR(plain_n[i], ref_n[i], 1e-4f) << "normal entry " << i;
        EXPECT_NEAR(plain_t[i], ref_t[i], 1e-4f) << "tangent entry " << i;
    }
    std::vector<float> spread_n(3 * su), spread_t(3 * su);
    Mesh_normals::spread_to_unpacked(nb_vert, map.data(), plain_n.data(), spread_n.data());
    Mesh_normals::spread_to_unpacked(nb_vert, map.data(), plain_t.data(), spread_t.data());
    for (int nb_threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(testing::Message() << nb_threads << " threads");
        Mesh_topo::Vertex_corners tri_corners, quad_corners;
        // group_corners takes the number of corners, 600 for the triangles and 240 for the quads,
        // where the plain compute functions take the number of faces.
        Mesh_topo::group_corners(nb_vert, tri.data(), int(tri.size()), tri_corners, nb_threads);
        Mesh_topo::group_corners(nb_vert, quad.data(), int(quad.size()), quad_corners, nb_threads);
        std::vector<float> n(3 * su, -7.f), t(3 * su, -7.f);
        testing::internal::CaptureStdout();
        Mesh_normals::compute_normals(tri_corners, &quad_corners, vert.data(), tri.data(),
                                      quad.data(), n.data(), nb_threads, map.data());
        // The line is expected once per call, however many threads share the work.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "normals :\n");
        // Texture coordinates are read through the unpacked corners: one per vertex here.
        Mesh_normals::compute_tangents(tri_corners, &quad_corners, vert.data(), tri.data(),
                                       tri.data(), quad.data(), quad.data(), uv.data(), t.data(),
                                       nb_threads, map.data());
        // Exact equality, not a tolerance: floating-point sums depend on their order, so the
        // grouped forms must add the faces of a vertex in the same order as the plain ones for any
        // thread count tried here.
        EXPECT_EQ(n, spread_n);
        EXPECT_EQ(t, spread_t);
    }
}
