/*
 * Checks the generators of basic shapes (sphere, circle, arc, grid, cylinder, cage, cone, cube) by
 * reading the raw vertex, normal and index arrays they return. A table-driven test compares vertex
 * and element counts and verifies that indices are in range and coordinates finite. The later
 * tests pin down the geometry and the vertex order of single shapes, which code that indexes into
 * the arrays depends on. Each record is held by a small owner that deletes it when the scope ends,
 * and the last test confirms that too low a resolution aborts.
 */
#include "meshes/gen_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

const float k_pi = 3.14159265358979f;
const float k_2pi = 6.28318530717959f;

// Owns a generated record for the length of a test.
template <class Data> struct Owned
{
    // Takes over the record, and the destructor frees it even when a test leaves early. Keep one
    // owner per record: a copy would free the same data twice.
    explicit Owned(Data* d) : d(d) {}
    ~Owned() { Gen_mesh::delete_data(d); }
    Data* operator->() const { return d; }
    Data* d;
};

// Each record type names its element count differently. These overloads hide that, so counts() can
// be one template for triangles, quads and lines.
int nb_elements(const Gen_mesh::Tri_Mesh_data& d)
{
    return d.nb_tri;
}
int nb_elements(const Gen_mesh::Quad_Mesh_data& d)
{
    return d.nb_quad;
}
int nb_elements(const Gen_mesh::Line_data& d)
{
    return d.nb_line;
}
// The argument only selects the overload; its contents are not read.
int idx_per_element(const Gen_mesh::Tri_Mesh_data&)
{
    return 3;
}
int idx_per_element(const Gen_mesh::Quad_Mesh_data&)
{
    return 4;
}
int idx_per_element(const Gen_mesh::Line_data&)
{
    return 2;
}

// gen is a stored call, not a result, so each shape is built inside the loop with its name already
// on the trace.
struct Count_case
{
    std::string name;
    int nb_vert;
    int nb_elt;
    // Returns (vertices, elements) after checking that every index is in range.
    std::function<std::pair<int, int>()> gen;
};

// Takes ownership of raw and frees it on return, after the pair has been built. The index array
// holds elements times indices per element: for sphere(1, 10), 180 * 3 = 540 entries, each of
// which must be below 92.
template <class Data> std::pair<int, int> counts(Data* raw)
{
    Owned<Data> d(raw);
    const int n = nb_elements(*d.d) * idx_per_element(*d.d);
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(d->index[i], 0);
        EXPECT_LT(d->index[i], d->nb_vert);
    }
    // Positions and normals both hold three floats per vertex. The finite check would catch a
    // normal made by dividing by a zero length.
    for (int i = 0; i < 3 * d->nb_vert; ++i) {
        EXPECT_TRUE(std::isfinite(d->vertex[i]));
        EXPECT_TRUE(std::isfinite(d->normals[i]));
    }
    return {d->nb_vert, nb_elements(*d.d)};
}

} // namespace

// Every shape the start-up builds, plus the other forms of each generator.
TEST(Gen_mesh, counts_and_index_range)
{
    using namespace Gen_mesh;
    // The counts follow from the layout. A sphere has res * (res - 1) + 2 vertices and 2 * res *
    // (res - 1) triangles: 92 and 180 for 10. A grid has one line more than cells in each
    // direction: 17 + 17 = 34. An arc has one segment fewer than a circle with the same number of
    // points. cylinder(1, 1, 50, 50) has 52 rings of 50 vertices and 51 bands of 100 triangles.
    const Count_case cases[] = {
        {"sphere(1, 10)", 92, 180, [] { return counts(sphere(1.f, 10)); }},
        {"sphere(1, 100)", 9902, 19800, [] { return counts(sphere(1.f, 100)); }},
        {"sphere(2, 2)", 4, 4, [] { return counts(sphere(2.f, 2)); }},
        {"circle(1, 50, 2pi)", 50, 50, [] { return counts(circle(1.f, 50, k_2pi)); }},
        {"arc(1, 25, pi)", 25, 24, [] { return counts(arc(1.f, 25, k_pi)); }},
        {"circle(1, 10, 2pi)", 10, 10, [] { return counts(circle(1.f, 10, k_2pi)); }},
        {"arc(1, 5, pi)", 5, 4, [] { return counts(arc(1.f, 5, k_pi)); }},
        {"grid(1, 1, 16, 16)", 68, 34, [] { return counts(grid(1.f, 1.f, 16, 16)); }},
        {"grid(2, 1, 3, 1)", 12, 6, [] { return counts(grid(2.f, 1.f, 3, 1)); }},
        {"cylinder(1, 1, 50, 50)", 2600, 5100,
         [] { return counts(cylinder(1.f, 1.f, 50, 50, false)); }},
        {"cylinder caps", 4 * 3 + 2, 2 * 4 * 2 + 8,
         [] { return counts(cylinder(1.f, 1.f, 1, 4, true)); }},
        {"cylinder_cage(1, 1, 200, 6)", 412, 406,
         [] { return counts(cylinder_cage(1.f, 1.f, 200, 6)); }},
        {"cylinder_cage no lines", 8, 8, [] { return counts(cylinder_cage(1.f, 1.f, 4, 0)); }},
        {"cone(1, 2, 8)", 66, 128, [] { return counts(cone(1.f, 2.f, 8)); }},
        {"cube", 24, 6, [] { return counts(cube()); }},
    };
    for (const Count_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<int, int> got = c.gen();
        EXPECT_EQ(got.first, c.nb_vert);
        EXPECT_EQ(got.second, c.nb_elt);
    }
}

TEST(Gen_mesh, sphere_points_lie_on_the_sphere_with_unit_normals)
{
    for (int res : {2, 3, 10, 37}) {
        SCOPED_TRACE(res);
        const float radius = 2.5f;
        Owned<Gen_mesh::Tri_Mesh_data> s(Gen_mesh::sphere(radius, res));
        for (int v = 0; v < s->nb_vert; ++v) {
            const float* p = s->vertex + 3 * v;
            const float* n = s->normals + 3 * v;
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), radius, 1e-5f);
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.f, 1e-5f);
            // Position equals radius times normal, so the normals point outwards and not merely
            // have unit length.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], radius * n[k], 1e-5f);
        }
        // res - 1 rings of res vertices, then north and south poles.
        const int north = res * (res - 1);
        // With res = 10 the rings fill vertices 0 to 89, the north pole is 90 and the south pole
        // 91.
        EXPECT_FLOAT_EQ(s->vertex[3 * north + 2], radius);
        EXPECT_FLOAT_EQ(s->vertex[3 * (north + 1) + 2], -radius);
        // The first vertex of every ring has azimuth exactly 0.
        for (int k = 0; k < res - 1; ++k)
            EXPECT_EQ(s->vertex[3 * (k * res) + 1], 0.f);
    }
}

// The cross product of two edges gives the side a triangle faces. The sphere is centred at the
// origin, so the sum of the corners points outwards and the dot product must be positive; a
// triangle of zero area would fail too.
TEST(Gen_mesh, sphere_triangles_run_counter_clockwise_from_outside)
{
    Owned<Gen_mesh::Tri_Mesh_data> s(Gen_mesh::sphere(1.f, 10));
    for (int t = 0; t < s->nb_tri; ++t) {
        const float* a = s->vertex + 3 * s->index[3 * t];
        const float* b = s->vertex + 3 * s->index[3 * t + 1];
        const float* c = s->vertex + 3 * s->index[3 * t + 2];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                            u[0] * w[1] - u[1] * w[0]};
        const float centre[3] = {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
        EXPECT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.f) << "triangle " << t;
    }
}

TEST(Gen_mesh, open_arc_ends_at_its_angle_and_closed_circle_does_not_repeat_its_start)
{
    for (int res : {4, 5, 25}) {
        SCOPED_TRACE(res);
        Owned<Gen_mesh::Line_data> a(Gen_mesh::arc(1.f, res, k_pi));
        EXPECT_FLOAT_EQ(a->vertex[0], 1.f);
        // An open arc puts its last point exactly at the given angle: for pi that is (-1, 0),
        // whatever res is.
        EXPECT_NEAR(a->vertex[3 * (res - 1) + 0], -1.f, 1e-6f);
        EXPECT_NEAR(a->vertex[3 * (res - 1) + 1], 0.f, 1e-6f);
        // Consecutive points, no closing segment.
        for (int i = 0; i < a->nb_line; ++i) {
            EXPECT_EQ(a->index[2 * i], i);
            EXPECT_EQ(a->index[2 * i + 1], i + 1);
        }
    }
    // A closed circle spaces its points at angle / res and closes back to point 0.
    Owned<Gen_mesh::Line_data> c(Gen_mesh::circle(1.f, 25, k_pi));
    // Using pi instead of a full turn makes the spacing visible: the last of 25 points sits at
    // 24/25 of pi, where an arc would reach pi itself.
    EXPECT_NEAR(std::atan2(c->vertex[3 * 24 + 1], c->vertex[3 * 24]), 24.f * k_pi / 25.f, 1e-5f);
    EXPECT_EQ(c->index[2 * 24], 24);
    // The last segment joins point 24 back to point 0, so the start is not stored twice.
    EXPECT_EQ(c->index[2 * 24 + 1], 0);
    for (int i = 0; i < c->nb_vert; ++i) {
        const float* p = c->vertex + 3 * i;
        EXPECT_NEAR(std::hypot(p[0], p[1]), 1.f, 1e-6f);
        EXPECT_EQ(p[2], 0.f);
    }
}

TEST(Gen_mesh, cylinder_reaches_one_step_beyond_its_length)
{
    Owned<Gen_mesh::Tri_Mesh_data> c(Gen_mesh::cylinder(1.f, 1.f, 50, 50, false));
    float zmax = -1.f;
    for (int v = 0; v < c->nb_vert; ++v) {
        zmax = std::max(zmax, c->vertex[3 * v + 2]);
        EXPECT_EQ(c->normals[3 * v + 2], 0.f);
    }
    // Fifty steps over a length of 1 are 0.02 each. The 52 rings run from step 0 to step 51, so
    // the top lies at 51 * 0.02 = 1.02.
    EXPECT_NEAR(zmax, 1.02f, 1e-5f);

    Owned<Gen_mesh::Tri_Mesh_data> capped(Gen_mesh::cylinder(2.f, 1.f, 4, 6, true));
    // Length 2 in 4 steps gives 6 rings of 6 vertices, so the two cap centres follow at 36 and 37.
    // The last ring is at 5 * 0.5 = 2.5, and each cap centre stands 0.5 beyond its end ring.
    const int bottom = 6 * 6;
    EXPECT_FLOAT_EQ(capped->vertex[3 * bottom + 2], -0.5f);
    EXPECT_FLOAT_EQ(capped->vertex[3 * (bottom + 1) + 2], 2.5f + 0.5f);
}

TEST(Gen_mesh, grid_spans_the_centred_square)
{
    Owned<Gen_mesh::Line_data> g(Gen_mesh::grid(1.f, 1.f, 16, 16));
    // First the 17 lines parallel to x, every 1/16 from -0.5.
    for (int i = 0; i <= 16; ++i) {
        // Line i uses vertices 2i and 2i + 1, which share a y and run from x = -0.5 to 0.5.
        EXPECT_FLOAT_EQ(g->vertex[3 * (2 * i)], -0.5f);
        EXPECT_FLOAT_EQ(g->vertex[3 * (2 * i + 1)], 0.5f);
        EXPECT_NEAR(g->vertex[3 * (2 * i) + 1], -0.5f + i / 16.f, 1e-6f);
    }
    // Then the 17 parallel to y.
    const int v = 2 * 17;
    // The first 17 lines use 34 vertices, so the second group starts at vertex 34.
    EXPECT_FLOAT_EQ(g->vertex[3 * v + 1], -0.5f);
    EXPECT_FLOAT_EQ(g->vertex[3 * (v + 1) + 1], 0.5f);
    for (int k = 0; k < g->nb_vert; ++k)
        EXPECT_EQ(g->normals[3 * k + 2], 1.f);
}

// Six lines take vertices 0 to 11, the bottom circle 12 to 211 and the top circle 212 to 411.
// Their segments follow the same order: 0 to 5, 6 to 205, then from 206 on.
TEST(Gen_mesh, cylinder_cage_lists_lines_then_bottom_then_top)
{
    Owned<Gen_mesh::Line_data> c(Gen_mesh::cylinder_cage(3.f, 1.f, 200, 6));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c->index[2 * i], 2 * i);
        EXPECT_FLOAT_EQ(c->vertex[3 * (2 * i) + 2], 0.f);
        EXPECT_FLOAT_EQ(c->vertex[3 * (2 * i + 1) + 2], 3.f);
    }
    EXPECT_EQ(c->index[2 * 6], 12);
    EXPECT_EQ(c->index[2 * (6 + 199) + 1], 12); // bottom circle closes
    EXPECT_FLOAT_EQ(c->vertex[3 * 12 + 2], 0.f);
    EXPECT_FLOAT_EQ(c->vertex[3 * (12 + 200) + 2], 3.f);
    EXPECT_EQ(c->index[2 * (6 + 200)], 212);
}

TEST(Gen_mesh, cube_is_the_unit_cube_at_the_origin)
{
    Owned<Gen_mesh::Quad_Mesh_data> c(Gen_mesh::cube());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(c->vertex[k], 0.f);
        // Vertex 22 is the corner (1, 1, 1), opposite vertex 0.
        EXPECT_EQ(c->vertex[3 * 22 + k], 1.f);
    }
    // Faces share no vertices: each of the 6 has its own 4, so that every corner can carry its
    // face's normal, and the indices simply count up.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(c->index[i], i);
    // Quad 3 is the face x = 1 with normal +x.
    for (int v = 12; v < 16; ++v) {
        EXPECT_EQ(c->vertex[3 * v], 1.f);
        EXPECT_EQ(c->normals[3 * v], 1.f);
    }
}

// With res = 4 the side takes 4 * 4 = 16 vertices. Vertex 16 is the base centre, facing down, and
// vertex 17 the apex at the full height of 2.
TEST(Gen_mesh, cone_apex_and_base)
{
    Owned<Gen_mesh::Tri_Mesh_data> c(Gen_mesh::cone(1.f, 2.f, 4));
    EXPECT_FLOAT_EQ(c->vertex[3 * 16 + 2], 0.f);
    EXPECT_FLOAT_EQ(c->normals[3 * 16 + 2], -1.f);
    EXPECT_FLOAT_EQ(c->vertex[3 * 17 + 2], 2.f);
}

// Every call passes the largest resolution that is still refused: 1 where it must exceed 1, 3
// where it must exceed 3. The text is matched against the error output of the dying process, so
// its spacing must match that of the assertion.
TEST(Gen_mesh_death, preconditions)
{
    EXPECT_DEATH(Gen_mesh::sphere(1.f, 1), "res>1");
    EXPECT_DEATH(Gen_mesh::cone(1.f, 1.f, 1), "res>1");
    EXPECT_DEATH(Gen_mesh::circle(1.f, 3, 1.f), "res > 3");
    EXPECT_DEATH(Gen_mesh::arc(1.f, 3, 1.f), "res > 3");
    EXPECT_DEATH(Gen_mesh::cylinder(1.f, 1.f, 1, 3, false), "res > 3");
    EXPECT_DEATH(Gen_mesh::cylinder_cage(1.f, 1.f, 3, 2), "caps_res > 3");
}
