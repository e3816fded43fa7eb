#include "meshes/mesh_normals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Vec
{
    float x, y, z;
};

Vec at(const std::vector<float>& a, int v)
{
    return {a[3 * v], a[3 * v + 1], a[3 * v + 2]};
}

void expect_vec(const std::vector<float>& a, int v, float x, float y, float z)
{
    const Vec r = at(a, v);
    EXPECT_NEAR(r.x, x, 1e-6f) << "vertex " << v;
    EXPECT_NEAR(r.y, y, 1e-6f) << "vertex " << v;
    EXPECT_NEAR(r.z, z, 1e-6f) << "vertex " << v;
}

void expect_finite(const std::vector<float>& a)
{
    for (float f : a)
        EXPECT_TRUE(std::isfinite(f));
}

std::vector<float> normals(const std::vector<float>& vert, const std::vector<int>& tri,
                           const std::vector<int>& quad, std::string* out = nullptr)
{
    const int nb_vert = static_cast<int>(vert.size() / 3);
    std::vector<float> n(3 * nb_vert, -7.f);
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
    std::vector<float> t(3 * nb_vert, -7.f);
    Mesh_normals::compute_tangents(nb_vert, vert.data(), tri.data(), tri.data(),
                                   int(tri.size() / 3), quad.data(), quad.data(),
                                   int(quad.size() / 4), uv.data(), t.data());
    return t;
}

// The unit square in z = 0, corners 0 (0,0) 1 (1,0) 2 (1,1) 3 (0,1).
const std::vector<float> g_square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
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
    expect_vec(n, 0, -1.f / l, -2.f / l, -2.f / l);
}

TEST(Mesh_normals, unused_vertex_and_degenerate_triangle_stay_finite)
{
    // Vertex 4 is unused; triangle (0, 1, 5) has zero area (5 lies on 0-1).
    std::vector<float> vert = g_square;
    vert.insert(vert.end(), {5, 5, 5, 0.5f, 0, 0});
    const std::vector<float> n = normals(vert, {0, 1, 2, 0, 2, 3, 0, 1, 5}, {});
    expect_finite(n);
    expect_vec(n, 4, 0, 0, 0);
    expect_vec(n, 5, 0, 0, 0);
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
    const std::vector<float> swapped = {0, 0, 0, 1, 1, 1, 1, 0};
    std::vector<float> t = tangents(g_square, uv, g_square_tris);
    for (int v = 0; v < 4; ++v)
        expect_vec(t, v, 1, 0, 0);
    t = tangents(g_square, swapped, g_square_tris);
    for (int v = 0; v < 4; ++v)
        expect_vec(t, v, 0, 1, 0);
    t = tangents(g_square, uv, {}, {0, 1, 2, 3});
    for (int v = 0; v < 4; ++v)
        expect_vec(t, v, 1, 0, 0);
}

TEST(Mesh_normals, degenerate_tangents_get_a_finite_fallback)
{
    // Vertex 4 unused; triangle (0, 1, 5) has zero UV area; vertex 5 only in it.
    std::vector<float> vert = g_square;
    vert.insert(vert.end(), {5, 5, 5, 0, 0, 3});
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0.5f, 0};
    const std::vector<float> t = tangents(vert, uv, {0, 1, 2, 0, 2, 3, 0, 1, 5});
    expect_finite(t);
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
    const std::vector<Mesh_unpack::Packed_data> map = {{0, 2}, {2, 1}};
    const std::vector<float> packed = {1, 2, 3, 4, 5, 6};
    std::vector<float> unpacked(9, 0.f);
    Mesh_normals::spread_to_unpacked(2, map.data(), packed.data(), unpacked.data());
    EXPECT_EQ(unpacked, (std::vector<float>{1, 2, 3, 1, 2, 3, 4, 5, 6}));
}
