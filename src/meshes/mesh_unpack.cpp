#include "meshes/mesh_unpack.hpp"

#include "utils/parallel_ranges.hpp"
#include "utils/prefault_pages.hpp"

#include <algorithm>
#include <cassert>
#include <climits>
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
    std::vector<int> corner_vert(static_cast<std::size_t>(nb_corner));
    for (int c = 0; c < nb_corner; ++c)
        corner_vert[std::size_t(c)] = tris[c / 3].v[c % 3];
    Mesh_topo::Vertex_corners by_vertex;
    Mesh_topo::group_corners(nb_vert, corner_vert.data(), nb_corner, by_vertex, nb_threads);
    out.packed_vert_map.resize(std::size_t(nb_vert));
    out.unpacked_tri.resize(std::size_t(nb_corner));
    out.size_unpacked =
        unpack(by_vertex, tris, out.packed_vert_map.data(), out.unpacked_tri.data(), nb_threads);
}

int unpack(const Mesh_topo::Vertex_corners& by_vertex, const Loader::Tri_face* tris,
           Packed_data* packed_vert_map, int* unpacked_tri, int nb_threads,
           const std::function<void(int)>& counted)
{
    const int nb_vert = by_vertex.nb_vert;
    const int nb = Parallel::nb_ranges(nb_vert, nb_threads);

    // Each vertex numbers its corners' pairs (into unpacked_tri for now); each range of
    // vertices sums its unpacked vertices, the sums are added up in range order, and each
    // range then places its vertices' unpacked vertices.
    std::vector<long long> range_start(std::size_t(nb) + 1, 0);
    Parallel::run_ranges(nb_vert, nb, [&](int r, int begin, int end) {
        std::vector<uint64_t> distinct;
        std::vector<std::pair<uint64_t, int>> sorted;
        std::vector<std::pair<int, int>> firsts; // (first position, block start) per key
        long long sum = 0;
        for (int v = begin; v < end; ++v) {
            const int nb_keys = occurrences(tris, by_vertex.begin(v), by_vertex.count(v),
                                            unpacked_tri, distinct, sorted, firsts);
            packed_vert_map[v].nb_ocurrence = nb_keys < 2 ? 1 : nb_keys;
            sum += packed_vert_map[v].nb_ocurrence;
        }
        range_start[std::size_t(r) + 1] = sum;
    });
    for (int r = 0; r < nb; ++r)
        range_start[std::size_t(r) + 1] += range_start[std::size_t(r)];
    // At most one unpacked vertex per vertex and per corner: within the index type for every
    // mesh the import check lets through.
    assert(range_start[std::size_t(nb)] <= INT_MAX);
    if (counted) counted(int(range_start[std::size_t(nb)]));
    Parallel::run_ranges(nb_vert, nb, [&](int r, int begin, int end) {
        int first = int(range_start[std::size_t(r)]);
        for (int v = begin; v < end; ++v) {
            packed_vert_map[v].idx_data_unpacked = first;
            for (const int* c = by_vertex.begin(v); c != by_vertex.end(v); ++c) {
                assert(unpacked_tri[*c] < packed_vert_map[v].nb_ocurrence);
                unpacked_tri[*c] += first;
            }
            first += packed_vert_map[v].nb_ocurrence;
        }
    });
    return int(range_start[std::size_t(nb)]);
}

void face_lists(const Mesh_topo::Vertex_corners& by_vertex, const int* unpacked_faces, int corners,
                const Packed_data* packed_vert_map, int size_unpacked,
                std::vector<std::vector<int>>& lists, int nb_threads)
{
    Parallel::assign_prefaulted(lists, std::size_t(size_unpacked));
    const int nb_vert = by_vertex.nb_vert;
    if (by_vertex.start[nb_vert] == 0) return; // no faces: every list stays empty
    Parallel::run_ranges(
        nb_vert, Parallel::nb_ranges(nb_vert, nb_threads), [&](int, int begin, int end) {
            std::vector<int> count;
            for (int v = begin; v < end; ++v) {
                const Packed_data& p = packed_vert_map[v];
                if (p.nb_ocurrence == 1) { // the common case: the packed vertex's list
                    std::vector<int>& list = lists[std::size_t(p.idx_data_unpacked)];
                    list.reserve(std::size_t(by_vertex.count(v)));
                    for (const int* c = by_vertex.begin(v); c != by_vertex.end(v); ++c) {
                        assert(unpacked_faces[*c] == p.idx_data_unpacked);
                        list.push_back(*c / corners);
                    }
                    continue;
                }
                count.assign(std::size_t(p.nb_ocurrence), 0);
                for (const int* c = by_vertex.begin(v); c != by_vertex.end(v); ++c) {
                    const int o = unpacked_faces[*c] - p.idx_data_unpacked;
                    assert(o >= 0 && o < p.nb_ocurrence);
                    ++count[std::size_t(o)];
                }
                for (int o = 0; o < p.nb_ocurrence; ++o)
                    lists[std::size_t(p.idx_data_unpacked + o)].reserve(
                        std::size_t(count[std::size_t(o)]));
                for (const int* c = by_vertex.begin(v); c != by_vertex.end(v); ++c)
                    lists[std::size_t(unpacked_faces[*c])].push_back(*c / corners);
            }
        });
}

} // namespace Mesh_unpack
