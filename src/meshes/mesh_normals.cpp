#include "meshes/mesh_normals.hpp"

#include "utils/parallel_ranges.hpp"
#include "utils/vec3_cu.hpp"

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace Mesh_normals {

namespace {

Vec3_cu pos(const float* vert, int v)
{
    return Vec3_cu(vert[3 * v], vert[3 * v + 1], vert[3 * v + 2]);
}

/// n / |n| added to sum; a zero-length (degenerate) n adds nothing.
void add_unit(Vec3_cu& sum, const Vec3_cu& n)
{
    const float len = n.norm();
    if (!(len > 0.f) || !std::isfinite(len)) return;
    sum += n / len;
}

Vec3_cu normalised(const Vec3_cu& sum, const Vec3_cu& fallback)
{
    const float len = sum.norm();
    return len > 0.f && std::isfinite(len) ? sum / len : fallback;
}

/// The vector of packed vertex v into out: at v, or with 'unpacked' at each of its unpacked
/// vertices.
void write(float* out, int v, const Vec3_cu& r, const Mesh_unpack::Packed_data* unpacked)
{
    const int first = unpacked ? unpacked[v].idx_data_unpacked : v;
    const int nb = unpacked ? unpacked[v].nb_ocurrence : 1;
    for (int u = first; u < first + nb; ++u) {
        out[3 * u] = r.x;
        out[3 * u + 1] = r.y;
        out[3 * u + 2] = r.z;
    }
}

Vec3_cu tri_normal(const float* vert, const int* c)
{
    const Vec3_cu pa = pos(vert, c[0]), pb = pos(vert, c[1]), pc = pos(vert, c[2]);
    return (pb - pa).cross(pc - pa);
}

Vec3_cu quad_normal(const float* vert, const int* c)
{
    const Vec3_cu pa = pos(vert, c[0]), pb = pos(vert, c[1]);
    const Vec3_cu pc = pos(vert, c[2]), pd = pos(vert, c[3]);
    const Vec3_cu u = (pb - pa) + (pc - pd);
    const Vec3_cu v = (pd - pa) + (pc - pb);
    return u.cross(v);
}

/// The grouped corners of a triangle and of a quad array over nb_vert vertices.
struct Grouped
{
    Mesh_topo::Vertex_corners tri, quad;
    Grouped(int nb_vert, const int* t, int nb_tri, const int* q, int nb_quad, int nb_threads)
    {
        Mesh_topo::group_corners(nb_vert, t, 3 * nb_tri, tri, nb_threads);
        if (nb_quad > 0) Mesh_topo::group_corners(nb_vert, q, 4 * nb_quad, quad, nb_threads);
    }
};

/// Tangent of the triangle (base, second, third); false when it is degenerate.
bool tangent(const Vec3_cu& p0, const Vec3_cu& p1, const Vec3_cu& p2, const float* uv0,
             const float* uv1, const float* uv2, Vec3_cu& t)
{
    const float du1 = uv1[0] - uv0[0], dv1 = uv1[1] - uv0[1];
    const float du2 = uv2[0] - uv0[0], dv2 = uv2[1] - uv0[1];
    const float det = du1 * dv2 - du2 * dv1;
    if (det == 0.f || !std::isfinite(det)) return false;
    const float r = 1.f / det;
    t = ((p1 - p0) * dv2 - (p2 - p0) * dv1) * r;
    return t.is_finite();
}

/// One vector per triangle, f(t) for every triangle t, made side by side.
class Per_triangle
{
public:
    template <class F>
    Per_triangle(int nb_tri, int nb_threads, F&& f) : _v(new float[3 * std::size_t(nb_tri)])
    {
        Parallel::run_ranges(nb_tri, Parallel::nb_ranges(nb_tri, nb_threads),
                             [&](int, int begin, int end) {
                                 for (int t = begin; t < end; ++t) {
                                     const Vec3_cu r = f(t);
                                     float* o = _v.get() + 3 * std::size_t(t);
                                     o[0] = r.x;
                                     o[1] = r.y;
                                     o[2] = r.z;
                                 }
                             });
    }
    Vec3_cu operator[](int t) const
    {
        const float* o = _v.get() + 3 * std::size_t(t);
        return Vec3_cu(o[0], o[1], o[2]);
    }

private:
    std::unique_ptr<float[]> _v;
};

} // namespace

void compute_normals(int nb_vert, const float* vert, const int* tri, int nb_tri, const int* quad,
                     int nb_quad, float* out, int nb_threads)
{
    const Grouped g(nb_vert, tri, nb_tri, quad, nb_quad, nb_threads);
    compute_normals(g.tri, nb_quad > 0 ? &g.quad : nullptr, vert, tri, quad, out, nb_threads);
}

void compute_normals(const Mesh_topo::Vertex_corners& tri_corners,
                     const Mesh_topo::Vertex_corners* quad_corners, const float* vert,
                     const int* tri, const int* quad, float* out, int nb_threads,
                     const Mesh_unpack::Packed_data* unpacked)
{
    // Each vertex adds the unit normals of its corners' faces itself. (Computing each
    // triangle's normal once instead gives other roundings where the compiler contracts the
    // products into fused multiply-adds, as it does for this machine's processor.)
    const int nb_vert = tri_corners.nb_vert;
    Parallel::run_ranges(
        nb_vert, Parallel::nb_ranges(nb_vert, nb_threads), [&](int, int begin, int end) {
            for (int v = begin; v < end; ++v) {
                Vec3_cu sum = Vec3_cu::zero();
                for (const int* c = tri_corners.begin(v); c != tri_corners.end(v); ++c)
                    add_unit(sum, tri_normal(vert, tri + 3 * (*c / 3)));
                if (quad_corners)
                    for (const int* c = quad_corners->begin(v); c != quad_corners->end(v); ++c)
                        add_unit(sum, quad_normal(vert, quad + 4 * (*c / 4)));
                write(out, v, normalised(sum, Vec3_cu::zero()), unpacked);
            }
        });
    std::cout << "normals :\n";
}

void compute_tangents(int nb_vert, const float* vert, const int* tri, const int* unpacked_tri,
                      int nb_tri, const int* quad, const int* unpacked_quad, int nb_quad,
                      const float* tex_coords, float* out, int nb_threads)
{
    const Grouped g(nb_vert, tri, nb_tri, quad, nb_quad, nb_threads);
    compute_tangents(g.tri, nb_quad > 0 ? &g.quad : nullptr, vert, tri, unpacked_tri, quad,
                     unpacked_quad, tex_coords, out, nb_threads);
}

void compute_tangents(const Mesh_topo::Vertex_corners& tri_corners,
                      const Mesh_topo::Vertex_corners* quad_corners, const float* vert,
                      const int* tri, const int* unpacked_tri, const int* quad,
                      const int* unpacked_quad, const float* tex_coords, float* out, int nb_threads,
                      const Mesh_unpack::Packed_data* unpacked)
{
    auto uv = [&](int u) { return tex_coords + 2 * u; };
    // The tangent of the triangle (a, b, c) of positions and (ua, ub, uc) of texture
    // coordinates, added to sum; a degenerate one adds nothing.
    auto add = [&](Vec3_cu& sum, int a, int b, int c, int ua, int ub, int uc) {
        Vec3_cu t;
        if (tangent(pos(vert, a), pos(vert, b), pos(vert, c), uv(ua), uv(ub), uv(uc), t)) sum += t;
    };
    // Each triangle's tangent once (zero for a degenerate one, as for the normals).
    const int nb_vert = tri_corners.nb_vert;
    const int nb_tri = tri_corners.start[nb_vert] / 3;
    const Per_triangle tri_tangents(nb_tri, nb_threads, [&](int t) {
        const int* p = tri + 3 * t;
        const int* u = unpacked_tri + 3 * t;
        Vec3_cu sum = Vec3_cu::zero();
        add(sum, p[0], p[1], p[2], u[0], u[1], u[2]);
        return sum;
    });
    Parallel::run_ranges(
        nb_vert, Parallel::nb_ranges(nb_vert, nb_threads), [&](int, int begin, int end) {
            for (int v = begin; v < end; ++v) {
                Vec3_cu sum = Vec3_cu::zero();
                for (const int* c = tri_corners.begin(v); c != tri_corners.end(v); ++c)
                    sum += tri_tangents[*c / 3];
                // A quad is the triangles (a, b, c) and (c, a, d): each adds to its own corners.
                if (quad_corners)
                    for (const int* c = quad_corners->begin(v); c != quad_corners->end(v); ++c) {
                        const int* p = quad + 4 * (*c / 4);
                        const int* u = unpacked_quad + 4 * (*c / 4);
                        if (*c % 4 != 3) add(sum, p[0], p[1], p[2], u[0], u[1], u[2]);
                        if (*c % 4 != 1) add(sum, p[2], p[0], p[3], u[2], u[0], u[3]);
                    }
                write(out, v, normalised(sum, Vec3_cu::unit_x()), unpacked);
            }
        });
}

void spread_to_unpacked(int nb_vert, const Mesh_unpack::Packed_data* map, const float* packed,
                        float* unpacked, int nb_threads)
{
    Parallel::run_ranges(nb_vert, Parallel::nb_ranges(nb_vert, nb_threads),
                         [&](int, int begin, int end) {
                             for (int v = begin; v < end; ++v) {
                                 for (int i = 0; i < map[v].nb_ocurrence; ++i) {
                                     const int u = map[v].idx_data_unpacked + i;
                                     for (int k = 0; k < 3; ++k)
                                         unpacked[3 * u + k] = packed[3 * v + k];
                                 }
                             }
                         });
}

} // namespace Mesh_normals
