#include "meshes/mesh_normals.hpp"

#include "utils/vec3_cu.hpp"

#include <cmath>
#include <iostream>
#include <vector>

namespace Mesh_normals {

namespace {

Vec3_cu pos(const float* vert, int v)
{
    return Vec3_cu(vert[3 * v], vert[3 * v + 1], vert[3 * v + 2]);
}

/// Adds n / |n| to the corners; a zero-length (degenerate) n adds nothing.
void add_unit(std::vector<Vec3_cu>& sums, const Vec3_cu& n, const int* corners, int nb)
{
    const float len = n.norm();
    if (!(len > 0.f) || !std::isfinite(len)) return;
    const Vec3_cu u = n / len;
    for (int k = 0; k < nb; ++k)
        sums[corners[k]] += u;
}

void write_normalised(const std::vector<Vec3_cu>& sums, float* out, const Vec3_cu& fallback)
{
    for (size_t v = 0; v < sums.size(); ++v) {
        const float len = sums[v].norm();
        const Vec3_cu r = len > 0.f && std::isfinite(len) ? sums[v] / len : fallback;
        out[3 * v] = r.x;
        out[3 * v + 1] = r.y;
        out[3 * v + 2] = r.z;
    }
}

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

} // namespace

void compute_normals(int nb_vert, const float* vert, const int* tri, int nb_tri, const int* quad,
                     int nb_quad, float* out)
{
    std::vector<Vec3_cu> sums(nb_vert);
    for (int t = 0; t < nb_tri; ++t) {
        const int* c = tri + 3 * t;
        const Vec3_cu pa = pos(vert, c[0]), pb = pos(vert, c[1]), pc = pos(vert, c[2]);
        add_unit(sums, (pb - pa).cross(pc - pa), c, 3);
    }
    for (int q = 0; q < nb_quad; ++q) {
        const int* c = quad + 4 * q;
        const Vec3_cu pa = pos(vert, c[0]), pb = pos(vert, c[1]);
        const Vec3_cu pc = pos(vert, c[2]), pd = pos(vert, c[3]);
        const Vec3_cu u = (pb - pa) + (pc - pd);
        const Vec3_cu v = (pd - pa) + (pc - pb);
        add_unit(sums, u.cross(v), c, 4);
    }
    std::cout << "normals :\n";
    write_normalised(sums, out, Vec3_cu::zero());
}

void compute_tangents(int nb_vert, const float* vert, const int* tri, const int* unpacked_tri,
                      int nb_tri, const int* quad, const int* unpacked_quad, int nb_quad,
                      const float* tex_coords, float* out)
{
    std::vector<Vec3_cu> sums(nb_vert);
    auto uv = [&](int u) { return tex_coords + 2 * u; };
    auto add = [&](int a, int b, int c, int ua, int ub, int uc) {
        Vec3_cu t;
        if (!tangent(pos(vert, a), pos(vert, b), pos(vert, c), uv(ua), uv(ub), uv(uc), t)) return;
        sums[a] += t;
        sums[b] += t;
        sums[c] += t;
    };
    for (int t = 0; t < nb_tri; ++t) {
        const int* c = tri + 3 * t;
        const int* u = unpacked_tri + 3 * t;
        add(c[0], c[1], c[2], u[0], u[1], u[2]);
    }
    for (int q = 0; q < nb_quad; ++q) {
        const int* c = quad + 4 * q;
        const int* u = unpacked_quad + 4 * q;
        add(c[0], c[1], c[2], u[0], u[1], u[2]);
        add(c[2], c[0], c[3], u[2], u[0], u[3]);
    }
    write_normalised(sums, out, Vec3_cu::unit_x());
}

void spread_to_unpacked(int nb_vert, const Mesh_unpack::Packed_data* map, const float* packed,
                        float* unpacked)
{
    for (int v = 0; v < nb_vert; ++v) {
        for (int i = 0; i < map[v].nb_ocurrence; ++i) {
            const int u = map[v].idx_data_unpacked + i;
            for (int k = 0; k < 3; ++k)
                unpacked[3 * u + k] = packed[3 * v + k];
        }
    }
}

} // namespace Mesh_normals
