#include "meshes/mesh_processing.hpp"

#include <cassert>
#include <cmath>
#include <limits>

namespace Mesh_processing {

namespace {

void add_pair(const float* values, int dim, int v, int a, int b, std::vector<float>& sums,
              std::vector<int>& counts)
{
    for (int c = 0; c < dim; ++c)
        sums[dim * v + c] += values[dim * a + c] + values[dim * b + c];
    counts[v] += 2;
}

} // namespace

void neighbour_sums(const Faces& faces, const float* values, int dim, std::vector<float>& sums,
                    std::vector<int>& counts)
{
    sums.assign(size_t(dim) * size_t(faces.nb_vert), 0.f);
    counts.assign(size_t(faces.nb_vert), 0);
    for (int t = 0; t < faces.nb_tri; ++t) {
        const int* f = faces.tri + 3 * t;
        for (int k = 0; k < 3; ++k)
            add_pair(values, dim, f[k], f[(k + 1) % 3], f[(k + 2) % 3], sums, counts);
    }
    for (int q = 0; q < faces.nb_quad; ++q) {
        const int* f = faces.quad + 4 * q;
        for (int k = 0; k < 4; ++k)
            add_pair(values, dim, f[k], f[(k + 3) % 4], f[(k + 1) % 4], sums, counts);
    }
}

bool smoothen(const Faces& faces, float* vert, const bool* is_side, float f, int nb_iter,
              int threshold)
{
    if (nb_iter <= 0) return false;
    assert(is_side != nullptr);
    std::vector<float> sums, targets(3 * size_t(faces.nb_vert));
    std::vector<int> counts;
    for (int it = 0; it < nb_iter; ++it) {
        neighbour_sums(faces, vert, 3, sums, counts);
        for (int v = 0; v < faces.nb_vert; ++v) {
            const int c = counts[v];
            // An unused vertex (c = 0) would get 0 / 0.
            const bool keep = c <= threshold || c == 0 || is_side[v];
            const float inv = keep ? 0.f : 1.f / float(c);
            for (int d = 0; d < 3; ++d)
                targets[3 * v + d] = keep ? vert[3 * v + d] : sums[3 * v + d] * inv;
        }
        for (int i = 0; i < 3 * faces.nb_vert; ++i)
            vert[i] = vert[i] * (1.f - f) + targets[i] * f;
    }
    return true;
}

void diffuse(const Faces& faces, float* values, const float* locked, int nb_iter)
{
    std::vector<float> sums;
    std::vector<int> counts;
    for (int it = 0; it < nb_iter; ++it) {
        neighbour_sums(faces, values, 1, sums, counts);
        for (int v = 0; v < faces.nb_vert; ++v) {
            if (locked && values[v] == *locked) continue;
            if (counts[v] == 0) continue; // unused: keep its own value rather than 0 / 0
            values[v] = sums[v] / float(counts[v]);
        }
    }
}

void add_noise(float* vert, int nb_vert, int k, float amplitude)
{
    const float kf = float(k);
    for (int v = 0; v < nb_vert; ++v) {
        float* p = vert + 3 * v;
        const float x = p[0], y = p[1], z = p[2];
        const float r = std::sqrt(y * y + z * z);
        if (!(r > 0.f)) continue; // x / r is not finite on the x axis
        const float theta = float(std::atan2(double(y), double(z)));
        const float g = std::cos(theta * kf) * std::cos(kf * x / r) * amplitude;
        for (int d = 0; d < 3; ++d)
            p[d] = p[d] + p[d] * g;
    }
}

bool center_and_resize(float* vert, int nb_vert, float size, Vec3_cu& offset, float& scale)
{
    offset = Vec3_cu(0.f, 0.f, 0.f);
    scale = 1.f;
    if (nb_vert <= 0 || vert == nullptr) return false;
    const float inf = std::numeric_limits<float>::infinity();
    float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (int v = 0; v < nb_vert; ++v)
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::fmin(lo[d], vert[3 * v + d]);
            hi[d] = std::fmax(hi[d], vert[3 * v + d]);
        }
    const float extent = std::fmax(hi[0] - lo[0], std::fmax(hi[1] - lo[1], hi[2] - lo[2]));
    if (!(extent > 0.f) || !std::isfinite(extent)) return false;
    const float off[3] = {(hi[0] + lo[0]) * -0.5f, (hi[1] + lo[1]) * -0.5f,
                          (hi[2] + lo[2]) * -0.5f};
    offset = Vec3_cu(off[0], off[1], off[2]);
    scale = size / extent;
    for (int v = 0; v < nb_vert; ++v)
        for (int d = 0; d < 3; ++d)
            vert[3 * v + d] = (vert[3 * v + d] + off[d]) * scale;
    return true;
}

} // namespace Mesh_processing
