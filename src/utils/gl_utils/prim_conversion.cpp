/*
 * Expands quads and quad strips for drawing as triangles, and computes flat normals from
 * positions. The conversions copy whole vertices of size_comp floats to the end of out, so
 * attributes of different widths go through the same code. The normal functions walk the complete
 * primitives, combine cross products of edges, and write the result at unit length over the
 * vertices that carry the flat value; other entries of normals stay as they were.
 */
#include "utils/gl_utils/prim_conversion.hpp"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace Prim_conversion {

namespace {

struct V3
{
    float x, y, z;
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 cross(const V3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
};

V3 pos_at(const std::vector<float>& pos, int v)
{
    return {pos[3 * v], pos[3 * v + 1], pos[3 * v + 2]};
}

// No guard on purpose: a degenerate primitive gives non-finite components.
void write_unit(std::vector<float>& normals, int v, const V3& n)
{
    const float len2 = n.x * n.x + n.y * n.y + n.z * n.z;
    const float inv = 1.f / std::sqrt(len2);
    normals[3 * v] = n.x * inv;
    normals[3 * v + 1] = n.y * inv;
    normals[3 * v + 2] = n.z * inv;
}

// in and out must be different vectors: insert() may not read from the vector it grows.
void append_vertex(int size_comp, const std::vector<float>& in, int v, std::vector<float>& out)
{
    const std::size_t first = (std::size_t)v * size_comp;
    out.insert(out.end(), in.begin() + first, in.begin() + first + size_comp);
}

int nb_vertices(const std::vector<float>& pos, const std::vector<float>& normals)
{
    assert(normals.size() >= pos.size());
    return (int)(pos.size() / 3);
}

} // namespace

void quads_to_tris(int size_comp, const std::vector<float>& in, std::vector<float>& out)
{
    assert(size_comp > 0);
    out.reserve(out.size() + 2 * in.size());
    const int n = (int)(in.size() / size_comp);
    for (int q = 0; q < n / 4; ++q) {
        // Both triangles share the diagonal 0-2 and keep the quad's winding; quad 1 becomes
        // vertices 4, 5, 6, 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3})
            append_vertex(size_comp, in, 4 * q + k, out);
    }
}

void quad_strip_to_tri_strip(int size_comp, const std::vector<float>& in, std::vector<float>& out)
{
    assert(size_comp > 0);
    out.reserve(out.size() + in.size());
    const int n = (int)(in.size() / size_comp);
    // Whole pairs only: reading vertex i of an odd last index would run past the input.
    const int paired = n - n % 2;
    // Counting from 1, odd steps take the second vertex of a pair and even steps the first: 5
    // vertices give paired = 4 and the order 1, 0, 3, 2.
    for (int i = 1; i <= paired; ++i)
        append_vertex(size_comp, in, (i % 2 == 1) ? i : i - 2, out);
}

void update_normals_triangles(const std::vector<float>& pos, std::vector<float>& normals, bool)
{
    const int n = nb_vertices(pos, normals);
    for (int t = 0; t < n / 3; ++t) {
        const V3 p0 = pos_at(pos, 3 * t), p1 = pos_at(pos, 3 * t + 1), p2 = pos_at(pos, 3 * t + 2);
        const V3 nrm = (p0 - p1).cross(p2 - p1);
        for (int k = 0; k < 3; ++k)
            write_unit(normals, 3 * t + k, nrm);
    }
}

void update_normals_quads(const std::vector<float>& pos, std::vector<float>& normals, bool)
{
    const int n = nb_vertices(pos, normals);
    for (int q = 0; q < n / 4; ++q) {
        const V3 p0 = pos_at(pos, 4 * q), p1 = pos_at(pos, 4 * q + 1);
        const V3 p2 = pos_at(pos, 4 * q + 2), p3 = pos_at(pos, 4 * q + 3);
        // Sums the cross products at the opposite corners p0 and p2, so a quad that is not flat
        // gets a normal averaged over its two halves, weighted by area.
        const V3 nrm = (p3 - p0).cross(p1 - p0) + (p1 - p2).cross(p3 - p2);
        for (int k = 0; k < 4; ++k)
            write_unit(normals, 4 * q + k, nrm);
    }
}

void update_normals_triangle_strip(const std::vector<float>& pos, std::vector<float>& normals,
                                   bool last_is_provoking)
{
    const int n = nb_vertices(pos, normals);
    for (int i = 2; i < n; ++i) {
        const V3 pi = pos_at(pos, i), pa = pos_at(pos, i - 1), pb = pos_at(pos, i - 2);
        // Every other triangle of a strip is wound the other way.
        const V3 nrm = (i % 2 == 0) ? (pi - pb).cross(pa - pb) : (pi - pa).cross(pb - pa);
        // Each triangle has a vertex of its own to write: a strip of 4 writes 2 and 3 if the last
        // vertex is provoking, else 0 and 1.
        write_unit(normals, last_is_provoking ? i : i - 2, nrm);
    }
}

void update_normals_triangle_fan(const std::vector<float>& pos, std::vector<float>& normals,
                                 bool last_is_provoking)
{
    const int n = nb_vertices(pos, normals);
    // An empty array has no vertex 0 to read.
    const V3 p0 = n > 0 ? pos_at(pos, 0) : V3{0.f, 0.f, 0.f};
    for (int i = 2; i < n; ++i) {
        const V3 nrm = (pos_at(pos, i - 1) - p0).cross(pos_at(pos, i) - p0);
        // The hub, vertex 0, belongs to every triangle and can hold only one normal, so the other
        // convention writes i - 1.
        write_unit(normals, last_is_provoking ? i : i - 1, nrm);
    }
}

void update_normals_quad_strip(const std::vector<float>& pos, std::vector<float>& normals,
                               bool last_is_provoking)
{
    const int n = nb_vertices(pos, normals);
    // Quad k joins pair k - 1 to pair k: 6 vertices give quads 0 to 3 and 2 to 5, written at 3 and
    // 5, or at 0 and 2.
    for (int k = 1; k < n / 2; ++k) {
        const V3 q0 = pos_at(pos, 2 * k - 2), q1 = pos_at(pos, 2 * k - 1);
        const V3 q2 = pos_at(pos, 2 * k), q3 = pos_at(pos, 2 * k + 1);
        const V3 nrm = (q3 - q0).cross(q1 - q0) + (q3 - q2).cross(q0 - q2);
        write_unit(normals, last_is_provoking ? 2 * k + 1 : 2 * k - 2, nrm);
    }
}

} // namespace Prim_conversion
