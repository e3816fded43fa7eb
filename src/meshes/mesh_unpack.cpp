#include "meshes/mesh_unpack.hpp"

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

} // namespace

void unpack(int nb_vert, const Loader::Tri_face* tris, int nb_tri, Result& out)
{
    const int nb_corner = 3 * nb_tri;

    // Corners grouped by vertex (counting sort, so each vertex sees its
    // corners in increasing corner order, the order of first use).
    std::vector<int> start(nb_vert + 1, 0);
    for (int c = 0; c < nb_corner; ++c) {
        const int v = tris[c / 3].v[c % 3];
        assert(v >= 0 && v < nb_vert);
        ++start[v + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> corners(nb_corner);
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int c = 0; c < nb_corner; ++c)
            corners[fill[tris[c / 3].v[c % 3]]++] = c;
    }

    std::vector<int> occurrence(nb_corner, 0); // occurrence number of each corner at its vertex
    std::vector<int> nb_keys(nb_vert, 0);
    std::vector<uint64_t> distinct;
    std::vector<std::pair<uint64_t, int>> sorted;
    std::vector<std::pair<int, int>> firsts; // (first position, block start) per distinct key
    for (int v = 0; v < nb_vert; ++v) {
        const int b = start[v], e = start[v + 1], k = e - b;
        auto key = [&](int c) {
            const Loader::Tri_face& f = tris[c / 3];
            return key_of(f.t[c % 3], f.n[c % 3]);
        };
        if (k <= g_linear_scan_max) {
            distinct.clear();
            for (int i = b; i < e; ++i) {
                const uint64_t kc = key(corners[i]);
                const auto it = std::find(distinct.begin(), distinct.end(), kc);
                occurrence[corners[i]] = static_cast<int>(it - distinct.begin());
                if (it == distinct.end()) distinct.push_back(kc);
            }
            nb_keys[v] = static_cast<int>(distinct.size());
            continue;
        }
        sorted.clear();
        for (int i = b; i < e; ++i)
            sorted.push_back({key(corners[i]), i - b});
        std::sort(sorted.begin(), sorted.end());
        firsts.clear();
        for (int i = 0; i < k; ++i)
            if (i == 0 || sorted[i].first != sorted[i - 1].first)
                firsts.push_back({sorted[i].second, i});
        std::sort(firsts.begin(), firsts.end()); // distinct keys in order of first use
        for (int rank = 0; rank < static_cast<int>(firsts.size()); ++rank) {
            const int blk = firsts[rank].second;
            for (int i = blk; i < k && sorted[i].first == sorted[blk].first; ++i)
                occurrence[corners[b + sorted[i].second]] = rank;
        }
        nb_keys[v] = static_cast<int>(firsts.size());
    }

    out.packed_vert_map.resize(nb_vert);
    int sum = 0;
    for (int v = 0; v < nb_vert; ++v) {
        const int nb = nb_keys[v] < 2 ? 1 : nb_keys[v];
        out.packed_vert_map[v] = {sum, nb};
        sum += nb;
    }
    out.size_unpacked = sum;

    out.unpacked_tri.resize(nb_corner);
    for (int c = 0; c < nb_corner; ++c) {
        const Packed_data& p = out.packed_vert_map[tris[c / 3].v[c % 3]];
        assert(occurrence[c] < p.nb_ocurrence);
        out.unpacked_tri[c] = p.idx_data_unpacked + occurrence[c];
    }
}

} // namespace Mesh_unpack
