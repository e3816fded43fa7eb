#include "rendering/marching_cubes/crossed_cubes.hpp"

#include "rendering/marching_cubes/g_tables_mcubes.hpp"
#include "rendering/marching_cubes/grid_layout.hpp"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace Marching_cubes {

namespace {

/// Corner c's offset from the cube's grid point, in the tables' numbering (corners 0 to 3 at the
/// smaller z).
const int k_corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

/// Upper bound of the slabs of one collection: enough to keep every core busy.
const int k_max_slabs = 64;
/// Cubes a slab scans at least: fewer cost more in starting the job than in scanning.
const int64_t k_min_slab_cubes = 32768;

// A column of the scan holds the four values at one x of the rows (j, k), (j + 1, k), (j, k + 1)
// and (j + 1, k + 1) as a nibble, bit 0 to bit 3 in this order. As the cube's low x side it gives
// corners 0, 3, 4 and 7; as its high x side corners 1, 2, 5 and 6.
constexpr int low_side(int n)
{
    return (n & 1) | ((n >> 1) & 1) << 3 | ((n >> 2) & 1) << 4 | ((n >> 3) & 1) << 7;
}
constexpr int high_side(int n)
{
    return (n & 1) << 1 | ((n >> 1) & 1) << 2 | ((n >> 2) & 1) << 5 | ((n >> 3) & 1) << 6;
}

/// value_side_unknown, inlined into the scan. Normal and infinite values are never flushed.
inline bool side_unknown(float value, float isolevel)
{
    if (std::fabs(value) >= FLT_MIN) return false;
    if (std::isnan(value)) return true;
    return (value < isolevel) != (0.f < isolevel);
}

} // namespace

int cube_case(const std::vector<float>& field, const Vec3i_cu& res, int i, int j, int k,
              float isolevel)
{
    int cube = 0;
    for (int c = 0; c < 8; ++c) {
        const int ci = std::min(i + k_corner[c][0], res.x - 1);
        const int cj = std::min(j + k_corner[c][1], res.y - 1);
        const int ck = std::min(k + k_corner[c][2], res.z - 1);
        if (field[size_t(grid_index(ci, cj, ck, res))] < isolevel) cube |= 1 << c;
    }
    return cube;
}

int case_triangles(int cube)
{
    static const std::array<uint8_t, 256> counts = [] {
        std::array<uint8_t, 256> n{};
        for (int c = 0; c < 256; ++c) {
            int e = 0;
            while (e < 15 && g_tri_table[c][e] != -1)
                e += 3;
            n[size_t(c)] = uint8_t(e / 3);
        }
        return n;
    }();
    assert(cube >= 0 && cube < 256);
    return counts[size_t(cube)];
}

bool value_side_unknown(float value, float isolevel)
{
    return side_unknown(value, isolevel);
}

void Crossed_cubes::scan(const std::vector<float>& field, const Vec3i_cu& res, float isolevel,
                         Slab& slab)
{
    slab.points.clear();
    slab.triangles = 0;
    slab.unknown = 0;
    std::vector<uint8_t> below(size_t(res.x)), unknown(size_t(res.x));
    const float* values = field.data();
    for (int k = slab.k0; k < slab.k1; ++k) {
        const int k1 = std::min(k + 1, res.z - 1);
        for (int j = 0; j < res.y; ++j) {
            const int j1 = std::min(j + 1, res.y - 1);
            const float* rows[4] = {
                values + grid_index(0, j, k, res), values + grid_index(0, j1, k, res),
                values + grid_index(0, j, k1, res), values + grid_index(0, j1, k1, res)};
            for (int x = 0; x < res.x; ++x) {
                int n = 0;
                bool u = false;
                for (int r = 0; r < 4; ++r) {
                    const float v = rows[r][x];
                    n |= int(v < isolevel) << r;
                    u = u || side_unknown(v, isolevel);
                }
                below[size_t(x)] = uint8_t(n);
                unknown[size_t(x)] = uint8_t(u);
            }
            for (int i = 0; i < res.x; ++i) {
                const int i1 = std::min(i + 1, res.x - 1);
                const int lo = below[size_t(i)], hi = below[size_t(i1)];
                const bool u = unknown[size_t(i)] || unknown[size_t(i1)];
                if (!u && ((lo | hi) == 0 || (lo & hi) == 15)) continue;
                slab.points.emplace_back(float(i), float(j), float(k));
                if (u)
                    ++slab.unknown;
                else
                    slab.triangles += case_triangles(low_side(lo) | high_side(hi));
            }
        }
    }
}

void Crossed_cubes::collect(const std::vector<float>& field, const Vec3i_cu& res, float isolevel)
{
    assert(int64_t(field.size()) == grid_point_count(res));
    _points = _triangles = _unknown = 0;
    const int64_t cubes = std::max<int64_t>(grid_point_count(res), 0);
    const int n =
        cubes == 0 ? 0 : int(std::min<int64_t>({res.z, k_max_slabs, 1 + cubes / k_min_slab_cubes}));
    _slabs.resize(size_t(n));
    for (int s = 0; s < n; ++s) {
        _slabs[size_t(s)].k0 = int(int64_t(s) * res.z / n);
        _slabs[size_t(s)].k1 = int(int64_t(s + 1) * res.z / n);
    }
    QSemaphore done(0);
    // The last slab is scanned here while the pool scans the others.
    for (int s = 0; s + 1 < n; ++s) {
        Slab& slab = _slabs[size_t(s)];
        QThreadPool::globalInstance()->start(
            QRunnable::create([&field, &res, isolevel, &slab, &done] {
                scan(field, res, isolevel, slab);
                done.release();
            }));
    }
    if (n > 0) scan(field, res, isolevel, _slabs.back());
    done.acquire(std::max(n - 1, 0));
    for (const Slab& slab : _slabs) {
        _points += int64_t(slab.points.size());
        _triangles += slab.triangles;
        _unknown += slab.unknown;
    }
}

void Crossed_cubes::clear()
{
    std::vector<Slab>().swap(_slabs);
    _points = _triangles = _unknown = 0;
}

} // namespace Marching_cubes
