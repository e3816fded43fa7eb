#include "meshes/mesh_processing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Mesh_processing::Faces;

namespace {

// A closed tetrahedron, outward winding.
const std::vector<int> g_tet_tri = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
const std::vector<float> g_tet_vert = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

Faces tris(const std::vector<int>& t, int nb_vert)
{
    return Faces{t.data(), int(t.size() / 3), nullptr, 0, nb_vert};
}

// A hexagon fan around vertex 0 at the origin: 0 is interior, 1 to 6 are border vertices.
// Vertex 7 is used by no face.
struct Fan
{
    std::vector<int> tri;
    std::vector<float> vert;
    bool side[8] = {false, true, true, true, true, true, true, false};
    Fan()
    {
        vert = {0.f, 0.f, 0.5f};
        for (int i = 0; i < 6; ++i) {
            const float a = float(i) * 3.14159265f / 3.f;
            vert.insert(vert.end(), {std::cos(a), std::sin(a), 0.f});
            tri.insert(tri.end(), {0, 1 + i, 1 + (i + 1) % 6});
        }
        vert.insert(vert.end(), {5.f, 5.f, 5.f});
    }
    Faces faces() const { return tris(tri, 8); }
};

} // namespace

TEST(Mesh_processing, neighbour_sums_count_two_per_corner_and_skip_quad_diagonals)
{
    const std::vector<int> quad = {0, 1, 2, 3};
    const std::vector<float> val = {1, 10, 100, 1000};
    std::vector<float> sums;
    std::vector<int> counts;
    Mesh_processing::neighbour_sums(Faces{nullptr, 0, quad.data(), 1, 4}, val.data(), 1, sums,
                                    counts);
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(sums, (std::vector<float>{1010, 101, 1010, 101}));

    // An interior edge counts its far vertex twice.
    const std::vector<int> two = {0, 1, 2, 0, 2, 3};
    Mesh_processing::neighbour_sums(tris(two, 4), val.data(), 1, sums, counts);
    EXPECT_EQ(counts, (std::vector<int>{4, 2, 4, 2}));
    EXPECT_EQ(sums[0], 10 + 100 + 100 + 1000);
}

TEST(Mesh_processing, zero_blend_or_high_threshold_keeps_positions)
{
    std::vector<float> v = g_tet_vert;
    const bool side[4] = {};
    EXPECT_TRUE(Mesh_processing::smoothen(tris(g_tet_tri, 4), v.data(), side, 0.f, 3, 0));
    EXPECT_EQ(v, g_tet_vert);
    EXPECT_TRUE(Mesh_processing::smoothen(tris(g_tet_tri, 4), v.data(), side, 0.7f, 1, 100));
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(v[i], g_tet_vert[i]);
    EXPECT_FALSE(Mesh_processing::smoothen(tris(g_tet_tri, 4), v.data(), side, 1.f, 0, 0));
}

TEST(Mesh_processing, full_blend_moves_to_the_neighbour_mean)
{
    std::vector<float> v = g_tet_vert;
    const bool side[4] = {};
    Mesh_processing::smoothen(tris(g_tet_tri, 4), v.data(), side, 1.f, 1, 0);
    // Vertex 0's neighbours are 1, 2, 3, each in two of its faces.
    EXPECT_FLOAT_EQ(v[0], 1.f / 3.f);
    EXPECT_FLOAT_EQ(v[1], 1.f / 3.f);
    EXPECT_FLOAT_EQ(v[2], 1.f / 3.f);
    EXPECT_FLOAT_EQ(v[3], 0.f); // vertex 1: mean of (0,0,0), (0,1,0), (0,0,1)
    EXPECT_FLOAT_EQ(v[4], 1.f / 3.f);
}

TEST(Mesh_processing, border_and_unused_vertices_never_move)
{
    Fan fan;
    std::vector<float> v = fan.vert;
    // Threshold -1 lets the unused vertex (count 0) through the count test.
    Mesh_processing::smoothen(fan.faces(), v.data(), fan.side, 0.5f, 4, -1);
    for (int i = 3; i < 24; ++i)
        EXPECT_EQ(v[i], fan.vert[i]) << i;
    EXPECT_NEAR(v[2], 0.5f / 16.f, 1e-6f); // the centre halves its height each time
    EXPECT_NEAR(v[0], 0.f, 1e-6f);
}

TEST(Mesh_processing, every_iteration_starts_from_the_previous_one)
{
    const bool side[4] = {};
    std::vector<float> twice = g_tet_vert, once = g_tet_vert;
    Mesh_processing::smoothen(tris(g_tet_tri, 4), twice.data(), side, 0.5f, 2, 0);
    Mesh_processing::smoothen(tris(g_tet_tri, 4), once.data(), side, 0.5f, 1, 0);
    EXPECT_NE(once, twice);
    Mesh_processing::smoothen(tris(g_tet_tri, 4), once.data(), side, 0.5f, 1, 0);
    EXPECT_EQ(once, twice);
}

TEST(Mesh_processing, diffusion_holds_locked_values_and_unused_vertices)
{
    Fan fan;
    // Centre and border vertex 1 start at 0 (locked); the rest at 1; the unused vertex at 3.
    std::vector<float> w = {0, 0, 1, 1, 1, 1, 1, 3};
    const float lock = 0.f;
    Mesh_processing::diffuse(fan.faces(), w.data(), &lock, 5);
    EXPECT_EQ(w[0], 0.f);
    EXPECT_EQ(w[1], 0.f);
    EXPECT_EQ(w[7], 3.f);
    for (int v = 2; v < 7; ++v) {
        EXPECT_GT(w[v], 0.f);
        EXPECT_LT(w[v], 1.f);
    }
    // Vertex 4 sits between 3 and 5, far from vertex 1: it still has more than 2 and 6.
    EXPECT_GT(w[4], w[2]);
    EXPECT_GT(w[4], w[6]);
}

TEST(Mesh_processing, diffusion_keeps_a_value_that_reached_the_lock)
{
    // Vertex 1's only neighbours are 0 and 2, both 0 at first: it reaches 0 and stays there.
    const std::vector<int> t = {0, 1, 2, 2, 3, 0};
    std::vector<float> w = {0, 5, 0, 1};
    const float lock = 0.f;
    Mesh_processing::diffuse(tris(t, 4), w.data(), &lock, 1);
    EXPECT_EQ(w[1], 0.f);
    EXPECT_FLOAT_EQ(w[3], 0.f);
    // Without a lock every value is replaced, also the zeros.
    std::vector<float> u = {0, 5, 0, 1};
    Mesh_processing::diffuse(tris(t, 4), u.data(), nullptr, 1);
    EXPECT_FLOAT_EQ(u[0], (5.f + 0.f + 0.f + 1.f) / 4.f);
    // Zero or negative iteration counts change nothing.
    std::vector<float> z = {0, 5, 0, 1};
    Mesh_processing::diffuse(tris(t, 4), z.data(), nullptr, 0);
    Mesh_processing::diffuse(tris(t, 4), z.data(), nullptr, -2);
    EXPECT_EQ(z, (std::vector<float>{0, 5, 0, 1}));
}

TEST(Mesh_processing, noise_is_deterministic_zero_amplitude_keeps_and_axis_stays_finite)
{
    std::vector<float> v = {1, 0, 0, 0.3f, 0.2f, 0.7f, 0, 0, 2};
    const std::vector<float> orig = v;
    Mesh_processing::add_noise(v.data(), 3, 4, 0.f);
    EXPECT_EQ(v, orig);
    Mesh_processing::add_noise(v.data(), 3, 4, 0.25f);
    EXPECT_EQ(v[0], 1.f); // on the x axis: r = 0
    for (float c : v)
        EXPECT_TRUE(std::isfinite(c));
    // (0, 0, 2): theta 0, x 0, so g = A and the point moves out by a quarter.
    EXPECT_FLOAT_EQ(v[8], 2.5f);
    const float r = std::sqrt(0.2f * 0.2f + 0.7f * 0.7f);
    const float th = float(std::atan2(0.2, 0.7));
    const float g = std::cos(th * 4.f) * std::cos(4.f * 0.3f / r) * 0.25f;
    EXPECT_FLOAT_EQ(v[3], 0.3f + 0.3f * g);
}

TEST(Mesh_processing, centring_and_resizing_a_box)
{
    std::vector<float> v = {0, 0, 0, 4, 2, 1, 1, 1, 1};
    Vec3_cu off;
    float s = 0.f;
    ASSERT_TRUE(Mesh_processing::center_and_resize(v.data(), 3, 2.f, off, s));
    EXPECT_EQ(off, Vec3_cu(-2.f, -1.f, -0.5f));
    EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(v, (std::vector<float>{-1, -0.5f, -0.25f, 1, 0.5f, 0.25f, -0.5f, 0, 0.25f}));
    ASSERT_TRUE(Mesh_processing::center_and_resize(v.data(), 3, 2.f, off, s));
    EXPECT_EQ(off, Vec3_cu(0.f, 0.f, 0.f));
    EXPECT_EQ(s, 1.f);
}

TEST(Mesh_processing, centring_coinciding_or_no_vertices_changes_nothing)
{
    std::vector<float> v = {3, 3, 3, 3, 3, 3};
    Vec3_cu off(9, 9, 9);
    float s = 9.f;
    EXPECT_FALSE(Mesh_processing::center_and_resize(v.data(), 2, 2.f, off, s));
    EXPECT_EQ(v, (std::vector<float>{3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(off, Vec3_cu(0, 0, 0));
    EXPECT_EQ(s, 1.f);
    EXPECT_FALSE(Mesh_processing::center_and_resize(nullptr, 0, 2.f, off, s));
    EXPECT_EQ(s, 1.f);
}
