/*
 * Checks the conversion of quads and quad strips to triangles and triangle strips, and the flat
 * normals computed for each kind of primitive. The conversion tests use vertices whose components
 * encode their own index, so a wrong order or a mixed-up component changes the numbers. The normal
 * tests fill the output with a marker first, then check which vertices were written and which were
 * left alone. The normal functions write into an array the caller has already sized, whereas the
 * conversions append.
 */
#include "utils/gl_utils/prim_conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Prim_conversion;

namespace {

// n vertices of size_comp components; component c of vertex v is 10 v + c.
std::vector<float> numbered(int size_comp, int n)
{
    std::vector<float> a;
    for (int v = 0; v < n; ++v)
        for (int c = 0; c < size_comp; ++c)
            a.push_back(10.f * v + c);
    return a;
}

// Builds the expected output from vertex indices, with the same 10 v + c values as numbered: size
// 2 and order {1, 0} give 10, 11, 0, 1.
std::vector<float> pick(int size_comp, const std::vector<int>& order)
{
    std::vector<float> a;
    for (int v : order)
        for (int c = 0; c < size_comp; ++c)
            a.push_back(10.f * v + c);
    return a;
}

// One input size and the vertex order the conversion must give. A quad a b c d becomes a b c, a c
// d; a strip swaps each pair of vertices. Incomplete primitives add nothing, so 7 vertices in quad
// mode give one quad's 6 indices.
struct Conv_case
{
    bool strip; // false: quads_to_tris, true: quad_strip_to_tri_strip
    int size_comp;
    int nb_vert;
    std::vector<int> expected;
};

} // namespace

TEST(Prim_conversion, quads_and_quad_strips)
{
    const Conv_case cases[] = {
        {false, 3, 4, {0, 1, 2, 0, 2, 3}},
        {false, 3, 6, {0, 1, 2, 0, 2, 3}},
        {false, 2, 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {false, 4, 7, {0, 1, 2, 0, 2, 3}},
        {false, 3, 3, {}},
        {false, 3, 0, {}},
        {true, 3, 4, {1, 0, 3, 2}},
        {true, 2, 6, {1, 0, 3, 2, 5, 4}},
        {true, 4, 2, {1, 0}},
        // Odd counts: the unpaired last vertex is dropped, nothing read past the input.
        {true, 3, 5, {1, 0, 3, 2}},
        {true, 4, 3, {1, 0}},
        {true, 2, 1, {}},
        {true, 3, 0, {}},
    };
    for (const Conv_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.strip ? "strip" : "quads") << " size "
                                          << c.size_comp << " n " << c.nb_vert);
        const std::vector<float> in = numbered(c.size_comp, c.nb_vert);
        std::vector<float> out;
        if (c.strip)
            quad_strip_to_tri_strip(c.size_comp, in, out);
        else
            quads_to_tris(c.size_comp, in, out);
        EXPECT_EQ(out, pick(c.size_comp, c.expected));
    }
}

TEST(Prim_conversion, conversion_appends)
{
    // The 7 is there before the call and must survive in front of the two new triangles.
    std::vector<float> out = {7.f};
    quads_to_tris(1, {1.f, 2.f, 3.f, 4.f}, out);
    EXPECT_EQ(out, (std::vector<float>{7.f, 1.f, 2.f, 3.f, 1.f, 3.f, 4.f}));
}

namespace {

// An ordinary number, so it can be compared; a unit normal's components lie in [-1, 1] and can't
// be mistaken for it.
const float k_nan_marker = -7.f;

void expect_normal(const std::vector<float>& n, int v, float x, float y, float z)
{
    SCOPED_TRACE(v);
    EXPECT_NEAR(n[3 * v], x, 1e-6f);
    EXPECT_NEAR(n[3 * v + 1], y, 1e-6f);
    EXPECT_NEAR(n[3 * v + 2], z, 1e-6f);
}

void expect_untouched(const std::vector<float>& n, int v)
{
    expect_normal(n, v, k_nan_marker, k_nan_marker, k_nan_marker);
}

} // namespace

TEST(Prim_conversion, flat_normals_of_triangles_and_quads)
{
    const std::vector<float> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> n(9, k_nan_marker);
    // The edges' cross product (1, 0, 0) x (0, 1, 0) points to +z; this function gives the
    // opposite direction, at all three vertices.
    update_normals_triangles(tri, n, true);
    for (int v = 0; v < 3; ++v)
        expect_normal(n, v, 0, 0, -1);

    // A quad counter-clockwise seen from +z: its normal points to -z (clockwise side).
    const std::vector<float> quad = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
    std::vector<float> nq(12, k_nan_marker);
    update_normals_quads(quad, nq, false);
    for (int v = 0; v < 4; ++v)
        expect_normal(nq, v, 0, 0, -1);
}

TEST(Prim_conversion, flat_normals_of_fans_go_to_the_provoking_vertex)
{
    const std::vector<float> fan = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> last(9, k_nan_marker), first(9, k_nan_marker);
    // Triangle i of a fan is (0, i + 1, i + 2). Its normal goes to i + 2 under the last-vertex
    // rule and to i + 1 under the first-vertex rule, because vertex 0 is shared by the whole fan.
    update_normals_triangle_fan(fan, last, true);
    update_normals_triangle_fan(fan, first, false);
    expect_untouched(last, 0);
    expect_untouched(last, 1);
    expect_normal(last, 2, 0, 0, 1);
    expect_untouched(first, 0);
    expect_normal(first, 1, 0, 0, 1);
    expect_untouched(first, 2);
}

TEST(Prim_conversion, flat_normals_of_strips)
{
    // A flat strip in z = 0 drawn as 0-1-2, 2-1-3 (OpenGL order), all clockwise from -z.
    const std::vector<float> strip = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    std::vector<float> last(12, k_nan_marker), first(12, k_nan_marker);
    // Triangle i of the strip stores its normal at vertex i + 2 (last) or i (first), so two
    // triangles fill 2 and 3, or 0 and 1.
    update_normals_triangle_strip(strip, last, true);
    update_normals_triangle_strip(strip, first, false);
    expect_untouched(last, 0);
    expect_untouched(last, 1);
    expect_normal(last, 2, 0, 0, 1);
    expect_normal(last, 3, 0, 0, 1);
    expect_normal(first, 0, 0, 0, 1);
    expect_normal(first, 1, 0, 0, 1);
    expect_untouched(first, 2);
    expect_untouched(first, 3);

    // Two vertices: nothing to do.
    std::vector<float> two(6, k_nan_marker);
    update_normals_triangle_strip({0, 0, 0, 1, 0, 0}, two, true);
    update_normals_triangle_fan({0, 0, 0, 1, 0, 0}, two, true);
    expect_untouched(two, 0);
    expect_untouched(two, 1);

    // Quad strip of two quads: provoking vertices 3 and 5 (last) or 0 and 2 (first).
    const std::vector<float> qs = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0};
    std::vector<float> ql(18, k_nan_marker), qf(18, k_nan_marker);
    // Quad i covers vertices 2 i to 2 i + 3 and stores its normal at 2 i + 3 or at 2 i.
    update_normals_quad_strip(qs, ql, true);
    update_normals_quad_strip(qs, qf, false);
    for (int v : {0, 1, 2, 4})
        expect_untouched(ql, v);
    expect_normal(ql, 3, 0, 0, 1);
    expect_normal(ql, 5, 0, 0, 1);
    for (int v : {1, 3, 4, 5})
        expect_untouched(qf, v);
    expect_normal(qf, 0, 0, 0, 1);
    expect_normal(qf, 2, 0, 0, 1);

    // Three vertices are no quad.
    std::vector<float> q3(9, k_nan_marker);
    update_normals_quad_strip({0, 0, 0, 0, 1, 0, 1, 0, 0}, q3, true);
    for (int v = 0; v < 3; ++v)
        expect_untouched(q3, v);
}

TEST(Prim_conversion, degenerate_triangle_gives_non_finite_normal)
{
    // Starts at zero, a finite value, so the check fails if nothing is written. Normalising a
    // zero-length cross product divides zero by zero.
    std::vector<float> n(9, 0.f);
    update_normals_triangles({0, 0, 0, 0, 0, 0, 0, 0, 0}, n, true);
    EXPECT_FALSE(std::isfinite(n[0]));
}
