#include "meshes/mesh_unpack.hpp"

#include "utils/parallel_ranges.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <numeric>

namespace Mesh_unpack {

namespace {

uint64_t key_of(int t, int n)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(t)) << 32) | static_cast<uint32_t>(n);
}

// Up to this many corners per vertex a linear scan over the distinct keys is
// cheapest; above it (high-valence vertices) sorting keeps the work n log n.
const int g_linear_scan_max = 32;

/// Occurrence numbers of the k corners of one vertex (in corner order) by their distinct
/// (texture, normal) pairs in order of first use; returns the number of pairs. The three
/// vectors are scratch space.
int occurrences(const Loader::Tri_face* tris, const int* corners, int k, int* occurrence,
                std::vector<uint64_t>& distinct, std::vector<std::pair<uint64_t, int>>& sorted,
                std::vector<std::pair<int, int>>& firsts)
{
    auto key = [&](int c) {
        const Loader::Tri_face& f = tris[c / 3];
        return key_of(f.t[c % 3], f.n[c % 3]);
    };
    if (k <= g_linear_scan_max) {
        distinct.clear();
        for (int i = 0; i < k; ++i) {
            const uint64_t kc = key(corners[i]);
            const auto it = std::find(distinct.begin(), distinct.end(), kc);
            occurrence[corners[i]] = static_cast<int>(it - distinct.begin());
            if (it == distinct.end()) distinct.push_back(kc);
        }
        return static_cast<int>(distinct.size());
    }
    sorted.clear();
    for (int i = 0; i < k; ++i)
        sorted.push_back({key(corners[i]), i});
    std::sort(sorted.begin(), sorted.end());
    firsts.clear();
    for (int i = 0; i < k; ++i)
        if (i == 0 || sorted[i].first != sorted[i - 1].first)
            firsts.push_back({sorted[i].second, i});
    std::sort(firsts.begin(), firsts.end()); // distinct keys in order of first use
    for (int rank = 0; rank < static_cast<int>(firsts.size()); ++rank) {
        const int blk = firsts[rank].second;
        for (int i = blk; i < k && sorted[i].first == sorted[blk].first; ++i)
            occurrence[corners[sorted[i].second]] = rank;
    }
    return static_cast<int>(firsts.size());
}

} // namespace

void unpack(int nb_vert, const Loader::Tri_face* tris, int nb_tri, Result& out, int nb_threads)
{
    const int nb_corner = 3 * nb_tri;
    const int nb = Parallel::nb_ranges(nb_corner, nb_threads);

    // The vertex of every corner, compact: each range of vertices below scans them all.
    std::vector<int> corner_vert(nb_corner);
    Parallel::run_ranges(nb_corner, nb, [&](int, int begin, int end) {
        for (int c = begin; c < end; ++c) {
            const int v = tris[c / 3].v[c % 3];
            assert(v >= 0 && v < nb_vert);
            corner_vert[c] = v;
        }
    });

    // Corners grouped by vertex (counting sort, so each vertex sees its corners in increasing
    // corner order, the order of first use). Each range of vertices counts and places only its
    // own corners.
    auto for_my_corners = [&](int begin, int end, auto&& fn) {
        const unsigned size = unsigned(end - begin);
        for (int c = 0; c < nb_corner; ++c)
            if (unsigned(corner_vert[c]) - unsigned(begin) < size) fn(c, corner_vert[c]);
    };
    std::vector<int> start(nb_vert + 1, 0);
    Parallel::run_ranges(nb_vert, nb, [&](int, int begin, int end) {
        for_my_corners(begin, end, [&](int, int v) { ++start[v + 1]; });
    });
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> corners(nb_corner);
    Parallel::run_ranges(nb_vert, nb, [&](int, int begin, int end) {
        std::vector<int> fill(start.begin() + begin, start.begin() + end);
        for_my_corners(begin, end, [&](int c, int v) { corners[fill[v - begin]++] = c; });
    });

    std::vector<int> occurrence(nb_corner, 0); // occurrence number of each corner at its vertex
    std::vector<int> nb_keys(nb_vert, 0);
    Parallel::run_ranges(nb_vert, nb, [&](int, int begin, int end) {
        std::vector<uint64_t> distinct;
        std::vector<std::pair<uint64_t, int>> sorted;
        std::vector<std::pair<int, int>> firsts; // (first position, block start) per key
        for (int v = begin; v < end; ++v)
            nb_keys[v] = occurrences(tris, corners.data() + start[v], start[v + 1] - start[v],
                                     occurrence.data(), distinct, sorted, firsts);
    });

    out.packed_vert_map.resize(nb_vert);
    int sum = 0;
    for (int v = 0; v < nb_vert; ++v) {
        const int nb_unpacked = nb_keys[v] < 2 ? 1 : nb_keys[v];
        out.packed_vert_map[v] = {sum, nb_unpacked};
        sum += nb_unpacked;
    }
    out.size_unpacked = sum;

    out.unpacked_tri.resize(nb_corner);
    Parallel::run_ranges(nb_corner, nb, [&](int, int begin, int end) {
        for (int c = begin; c < end; ++c) {
            const Packed_data& p = out.packed_vert_map[corner_vert[c]];
            assert(occurrence[c] < p.nb_ocurrence);
            out.unpacked_tri[c] = p.idx_data_unpacked + occurrence[c];
        }
    });
}

} // namespace Mesh_unpack
