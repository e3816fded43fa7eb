/*
 * Smooths, diffuses, perturbs and rescales per-vertex values in place, and answers per-vertex
 * queries on a Mesh. The array functions know nothing of Mesh: smoothen and diffuse both repeat
 * neighbour_sums and then move each value towards the mean of its neighbours. The Mesh methods
 * pass their arrays in, through faces_of where faces are needed, and those that change _vert call
 * update_unpacked_vert() afterwards.
 */
#include "meshes/mesh_processing.hpp"

#include "meshes/mesh.hpp"

#include <cassert>
#include <cmath>
#include <limits>

namespace Mesh_processing {

namespace {

// Adds the two neighbours a and b that v has in one face. A neighbour is counted once per face, so
// inside a closed fan of 6 triangles the count is 12, each neighbour twice. On an open border the
// two outermost neighbours count once and weigh half as much as the others.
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
    // assign also clears what the previous iteration left, so callers can reuse the same vectors
    // without allocating each time.
    sums.assign(size_t(dim) * size_t(faces.nb_vert), 0.f);
    counts.assign(size_t(faces.nb_vert), 0);
    for (int t = 0; t < faces.nb_tri; ++t) {
        const int* f = faces.tri + 3 * t;
        for (int k = 0; k < 3; ++k)
            add_pair(values, dim, f[k], f[(k + 1) % 3], f[(k + 2) % 3], sums, counts);
    }
    for (int q = 0; q < faces.nb_quad; ++q) {
        const int* f = faces.quad + 4 * q;
        // Only the corners next to k along the quad's outline count: k = 0 takes corners 3 and 1,
        // not the opposite corner 2.
        for (int k = 0; k < 4; ++k)
            add_pair(values, dim, f[k], f[(k + 3) % 4], f[(k + 1) % 4], sums, counts);
    }
}

// Vertices on a side, or with a count of at most threshold, stay where they are. The threshold is
// compared with the count of neighbour_sums, which grows by 2 per face: an inner vertex of 4
// triangles has 8, so a threshold of 8 keeps it. Returns false when no iteration was asked for.
bool smoothen(const Faces& faces, float* vert, const bool* is_side, float f, int nb_iter,
              int threshold)
{
    if (nb_iter <= 0) return false;
    assert(is_side != nullptr);
    std::vector<float> sums, targets(3 * size_t(faces.nb_vert));
    std::vector<int> counts;
    for (int it = 0; it < nb_iter; ++it) {
        neighbour_sums(faces, vert, 3, sums, counts);
        // All targets are worked out before any vertex moves, so the result does not depend on
        // vertex order.
        for (int v = 0; v < faces.nb_vert; ++v) {
            const int c = counts[v];
            // An unused vertex (c = 0) would get 0 / 0.
            const bool keep = c <= threshold || c == 0 || is_side[v];
            const float inv = keep ? 0.f : 1.f / float(c);
            for (int d = 0; d < 3; ++d)
                targets[3 * v + d] = keep ? vert[3 * v + d] : sums[3 * v + d] * inv;
        }
        // f is the share of the way to the target: at 0.25 a coordinate of 4 with target 8 becomes
        // 5.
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
        // The sums are complete before the loop writes, so values can be replaced in place.
        neighbour_sums(faces, values, 1, sums, counts);
        for (int v = 0; v < faces.nb_vert; ++v) {
            // The lock goes by exact value, not by vertex: one whose value comes to equal *locked
            // during diffusion is held from then on.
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
        // Scales the point about the origin by 1 + g, where g stays within plus or minus
        // amplitude. For (0, 0, 1) both cosines are 1, so an amplitude of 0.1 moves it to (0, 0,
        // 1.1).
        const float g = std::cos(theta * kf) * std::cos(kf * x / r) * amplitude;
        for (int d = 0; d < 3; ++d)
            p[d] = p[d] + p[d] * g;
    }
}

// Centres the bounding box on the origin and scales its longest side to size. For a box from (0,
// 0, 0) to (4, 2, 2) and size 2, the offset is (-2, -1, -1) and the scale 0.5, so x = 4 becomes 1.
// On false the positions are untouched and offset and scale are the identity.
bool center_and_resize(float* vert, int nb_vert, float size, Vec3_cu& offset, float& scale)
{
    offset = Vec3_cu(0.f, 0.f, 0.f);
    scale = 1.f;
    if (nb_vert <= 0 || vert == nullptr) return false;
    const float inf = std::numeric_limits<float>::infinity();
    float lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (int v = 0; v < nb_vert; ++v)
        for (int d = 0; d < 3; ++d) {
            // fmin and fmax ignore a NaN operand, so one bad coordinate does not spoil the box.
            lo[d] = std::fmin(lo[d], vert[3 * v + d]);
            hi[d] = std::fmax(hi[d], vert[3 * v + d]);
        }
    const float extent = std::fmax(hi[0] - lo[0], std::fmax(hi[1] - lo[1], hi[2] - lo[2]));
    // Written as a negation so that a NaN extent is refused too; a zero extent would divide by
    // zero below.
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

// -----------------------------------------------------------------------------
// Mesh operations on top of the array functions above

namespace {

// A null array gets a count of 0, so the loops over the faces do not touch it.
Mesh_processing::Faces faces_of(const Mesh& m)
{
    return Mesh_processing::Faces{m._tri, m._tri ? m._nb_tri : 0, m._quad, m._quad ? m._nb_quad : 0,
                                  m._vert ? m._nb_vert : 0};
}

} // namespace

// Any positive nb_iter needs _is_side to be filled, since smoothen reads it for each vertex.
void Mesh::smoothen_mesh(float factor, int nb_iter, int nb_min_neighbours)
{
    if (nb_iter == 0) return;
    Mesh_processing::smoothen(faces_of(*this), _vert, _is_side, factor, nb_iter, nb_min_neighbours);
    update_unpacked_vert();
}

// The attributes are one float per packed vertex, changed in place; the mesh itself stays as it
// is.
void Mesh::diffuse_along_mesh(float* vertices_attributes, float locked_value, int nb_iter) const
{
    Mesh_processing::diffuse(faces_of(*this), vertices_attributes, &locked_value, nb_iter);
}

void Mesh::diffuse_along_mesh(float* vertices_attributes, int nb_iter) const
{
    Mesh_processing::diffuse(faces_of(*this), vertices_attributes, nullptr, nb_iter);
}

void Mesh::add_noise(int fq, float amp)
{
    if (!_vert || _nb_vert <= 0) return;
    Mesh_processing::add_noise(_vert, _nb_vert, fq, amp);
    update_unpacked_vert();
}

void Mesh::center_and_resize(float max_size)
{
    // Without vertices, or with all of them at one point, there is no box to fit: the
    // positions stay and the stored transformation is the identity.
    const bool moved =
        Mesh_processing::center_and_resize(_vert, _vert ? _nb_vert : 0, max_size, _offset, _scale);
    if (moved) update_unpacked_vert();
}

// n picks one of the unpacked vertices of packed vertex i. A vertex without any returns zero
// before n is checked, so n may then be anything.
Vec3_cu Mesh::get_normal(int i, int n) const
{
    assert(_has_normals);
    assert(i >= 0 && i < _nb_vert);
    const Packed_data& d = _packed_vert_map[i];
    if (d.nb_ocurrence == 0) return Vec3_cu(0.f, 0.f, 0.f);
    assert(n >= 0);
    assert(n < d.nb_ocurrence);
    const float* p = _normals + 3 * (d.idx_data_unpacked + n);
    return Vec3_cu(p[0], p[1], p[2]);
}

// The result is the plain sum, neither divided by the count nor normalised: two equal unit normals
// give length 2. A vertex with no unpacked ones gives zero.
Vec3_cu Mesh::get_mean_normal(int i) const
{
    assert(_has_normals);
    assert(i >= 0 && i < _nb_vert);
    const Packed_data& d = _packed_vert_map[i];
    Vec3_cu sum(0.f, 0.f, 0.f);
    for (int n = 0; n < d.nb_ocurrence; ++n) {
        const float* p = _normals + 3 * (d.idx_data_unpacked + n);
        sum += Vec3_cu(p[0], p[1], p[2]);
    }
    return sum;
}

// Here vertex i needs at least one unpacked vertex; with none, no n can meet both asserts.
Mesh::Tex_coords Mesh::get_tex_coords(int i, int n) const
{
    assert(_has_tex_coords);
    assert(i >= 0 && i < _nb_vert);
    assert(n >= 0);
    assert(n < _packed_vert_map[i].nb_ocurrence);
    const float* t = _tex_coords + 2 * (_packed_vert_map[i].idx_data_unpacked + n);
    return Tex_coords{t[0], t[1]};
}

// Replaces the contents of vert with the packed positions, or leaves it empty when the mesh holds
// no vertex array.
void Mesh::get_vertices(std::vector<Vec3_cu>& vert) const
{
    vert.clear();
    const int nb = _vert ? _nb_vert : 0;
    vert.reserve(size_t(nb));
    for (int i = 0; i < nb; ++i)
        vert.push_back(Vec3_cu(_vert[3 * i], _vert[3 * i + 1], _vert[3 * i + 2]));
}
