#include "meshes/mesh_topology.hpp"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <unordered_map>
#include <unordered_set>

namespace Mesh_topo {

int compute_piv(int nb_vert, const int* tri, int nb_tri, const int* quad, int nb_quad, int* piv)
{
    std::vector<int> count(nb_vert, 0);
    int max_count = 0;
    for (int t = 0; t < nb_tri; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int v = tri[3 * t + k];
            piv[4 * t + k] = count[v]++;
            max_count = std::max(max_count, count[v]);
        }
        piv[4 * t + 3] = 0;
    }
    for (int q = 0; q < nb_quad; ++q) {
        for (int k = 0; k < 4; ++k) {
            const int v = quad[4 * q + k];
            piv[4 * (nb_tri + q) + k] = count[v]++;
            max_count = std::max(max_count, count[v]);
        }
    }
    return max_count;
}

void compute_face_lists(int nb_list, const int* faces, int nb_face, int corners,
                        std::vector<std::vector<int>>& lists)
{
    // Exact sizes first: one allocation per list instead of repeated growth.
    std::vector<int> count(nb_list, 0);
    for (int c = 0; c < corners * nb_face; ++c)
        if (faces[c] >= 0 && faces[c] < nb_list) ++count[faces[c]];
    lists.assign(nb_list, std::vector<int>());
    for (int v = 0; v < nb_list; ++v)
        lists[v].reserve(count[v]);
    for (int f = 0; f < nb_face; ++f) {
        for (int k = 0; k < corners; ++k) {
            const int v = faces[corners * f + k];
            // clang-format off
            assert(v>=0);
            // clang-format on
            assert(v < nb_list);
            lists[v].push_back(f);
        }
    }
}

std::pair<int, int> pair_from_tri(const int* tri, int v)
{
    for (int k = 0; k < 3; ++k)
        if (tri[k] == v) return {tri[(k + 1) % 3], tri[(k + 2) % 3]};
    return {-1, -1};
}

std::pair<int, int> pair_from_quad(const int* quad, int v, int n)
{
    assert(n == 1 || n == 0);
    for (int k = 0; k < 4; ++k)
        if (quad[k] == v) return {quad[(k + 1 + n) % 4], quad[(k + 2 + n) % 4]};
    return {-1, -1};
}

bool add_to_ring(std::deque<int>& ring, std::pair<int, int> pair)
{
    const int a = pair.first, b = pair.second;
    if (ring.back() == a) {
        ring.push_back(b);
    } else if (ring.back() == b) {
        ring.push_back(a);
    } else if (ring.front() == b) {
        ring.push_front(a);
    } else if (ring.front() == a) {
        ring.push_front(b);
    } else {
        return false;
    }
    return true;
}

bool add_to_ring(std::deque<int>& ring, int v)
{
    if (std::find(ring.begin(), ring.end(), v) != ring.end()) return true;
    ring.push_back(v);
    return false;
}

namespace {

/// Up to this many opposite pairs the direct scan is cheapest; above it
/// (vertices shared by many faces, such as the centre of a fan) the indexed
/// search keeps the ring n log n instead of quadratic.
const int g_direct_scan_max_pairs = 32;

/// The ring of one vertex from its opposite pairs (pairs[0] starts it): each
/// step attaches the first remaining pair, in list order, that touches an end
/// of the ring; when none does (a chain break) the first remaining pair's
/// vertices are appended unless already in the ring. Returns false after a
/// chain break. 'pairs' is consumed.
bool build_ring_direct(std::vector<std::pair<int, int>>& pairs, std::deque<int>& ring)
{
    ring.clear();
    ring.push_back(pairs[0].first);
    ring.push_back(pairs[0].second);
    pairs.erase(pairs.begin());
    bool manifold = true;
    while (!pairs.empty()) {
        bool attached = false;
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (add_to_ring(ring, pairs[i])) {
                pairs.erase(pairs.begin() + i);
                attached = true;
                break;
            }
        }
        if (attached) continue;
        // Chain break: a second fan starts here.
        add_to_ring(ring, pairs[0].first);
        add_to_ring(ring, pairs[0].second);
        pairs.erase(pairs.begin());
        manifold = false;
    }
    return manifold;
}

/// The same ring as build_ring_direct, with the first remaining pair touching
/// a vertex found through a per-vertex list of pair numbers instead of a scan.
bool build_ring_indexed(const std::vector<std::pair<int, int>>& pairs, std::deque<int>& ring)
{
    const int k = static_cast<int>(pairs.size());
    // (vertex, pair number), sorted: each vertex's pairs in list order.
    std::vector<std::pair<int, int>> entries;
    entries.reserve(2 * pairs.size());
    for (int i = 0; i < k; ++i) {
        entries.push_back({pairs[i].first, i});
        if (pairs[i].second != pairs[i].first) entries.push_back({pairs[i].second, i});
    }
    std::sort(entries.begin(), entries.end());
    std::vector<int> keys, starts;
    for (int e = 0; e < static_cast<int>(entries.size()); ++e) {
        if (e == 0 || entries[e].first != entries[e - 1].first) {
            keys.push_back(entries[e].first);
            starts.push_back(e);
        }
    }
    starts.push_back(static_cast<int>(entries.size()));
    // Per vertex, every entry before its cursor names a used pair.
    std::vector<int> cursor(starts.begin(), starts.end() - 1);
    std::vector<char> used(k, 0);
    auto first_unused_touching = [&](int v) {
        const auto it = std::lower_bound(keys.begin(), keys.end(), v);
        if (it == keys.end() || *it != v) return k;
        const int g = static_cast<int>(it - keys.begin());
        int& c = cursor[g];
        while (c < starts[g + 1] && used[entries[c].second])
            ++c;
        return c < starts[g + 1] ? entries[c].second : k;
    };

    ring.clear();
    ring.push_back(pairs[0].first);
    ring.push_back(pairs[0].second);
    used[0] = 1;
    std::unordered_set<int> members(ring.begin(), ring.end()); // values in the ring
    members.reserve(pairs.size() + 2);
    auto add_member = [&](int v) { return members.insert(v).second; };
    int first_unused = 1;
    bool manifold = true;
    for (int left = k - 1; left > 0; --left) {
        const int i =
            std::min(first_unused_touching(ring.back()), first_unused_touching(ring.front()));
        if (i < k) {
            const bool attached = add_to_ring(ring, pairs[i]);
            assert(attached);
            (void)attached;
            add_member(ring.front());
            add_member(ring.back());
            used[i] = 1;
            continue;
        }
        // Chain break: a second fan starts here.
        while (used[first_unused])
            ++first_unused;
        const std::pair<int, int>& p = pairs[first_unused];
        if (add_member(p.first)) ring.push_back(p.first);
        if (add_member(p.second)) ring.push_back(p.second);
        used[first_unused] = 1;
        manifold = false;
    }
    return manifold;
}

} // namespace

void compute_1st_ring(int nb_vert, const bool* is_connected, const int* tri, const int* quad,
                      const std::vector<std::vector<int>>& tri_list_per_vert,
                      const std::vector<std::vector<int>>& quad_list_per_vert, First_rings& out)
{
    out.not_manifold_verts.clear();
    out.on_side_verts.clear();
    out.is_side.assign(nb_vert, 0);
    out.list.clear();
    out.offsets.assign(2 * nb_vert, 0);

    std::vector<std::pair<int, int>> pairs;
    std::deque<int> ring;
    for (int v = 0; v < nb_vert; ++v) {
        out.offsets[2 * v] = static_cast<int>(out.list.size());
        if (!is_connected[v]) continue;

        pairs.clear();
        for (int t : tri_list_per_vert[v])
            pairs.push_back(pair_from_tri(tri + 3 * t, v));
        for (int q : quad_list_per_vert[v]) {
            pairs.push_back(pair_from_quad(quad + 4 * q, v, 0));
            pairs.push_back(pair_from_quad(quad + 4 * q, v, 1));
        }
        if (pairs.empty()) continue;

        const bool manifold = static_cast<int>(pairs.size()) <= g_direct_scan_max_pairs
                                  ? build_ring_direct(pairs, ring)
                                  : build_ring_indexed(pairs, ring);

        if (!manifold) {
            std::cerr << "WARNING : The mesh is clearly not 2-manifold !\n";
            std::cerr << "Check vertex index : " << v << std::endl;
            out.is_manifold = false;
            out.not_manifold_verts.push_back(v);
        }

        if (ring.front() == ring.back()) {
            ring.pop_back(); // the fan closed on itself
        } else {
            out.is_side[v] = 1;
            out.on_side_verts.push_back(v);
            out.is_closed = false;
        }
        out.list.insert(out.list.end(), ring.begin(), ring.end());
        out.offsets[2 * v + 1] = static_cast<int>(ring.size());
    }

    if (!out.is_closed) std::cout << "Mesh is not a closed mesh\n";
}

namespace {

int seek_edge(int v, int w, const std::vector<int>& edge_idx_list, const std::vector<Edge>& edges)
{
    int idx = 0;
    for (; idx < (int)edge_idx_list.size(); ++idx) {
        const Edge& e = edges[edge_idx_list[idx]];
        if ((e.a == v && e.b == w) || (e.a == w && e.b == v)) break;
    }
    assert(idx < (int)edge_idx_list.size());
    return edge_idx_list[idx];
}

} // namespace

void compute_edges(int nb_vert, const int* ring_list, const int* ring_offsets,
                   std::vector<Edge>& edges, std::vector<std::vector<int>>& edge_list_per_vert)
{
    std::vector<char> done(nb_vert, 0);
    int nb_edges = 0;
    for (int v = 0; v < nb_vert; ++v) {
        for (int i = 0; i < ring_offsets[2 * v + 1]; ++i)
            if (!done[ring_list[ring_offsets[2 * v] + i]]) ++nb_edges;
        done[v] = 1;
    }

    edges.assign(nb_edges, Edge{-1, -1});
    edge_list_per_vert.assign(nb_vert, std::vector<int>());
    for (int v = 0; v < nb_vert; ++v)
        edge_list_per_vert[v].reserve(ring_offsets[2 * v + 1]);

    // A vertex with a long edge list (the centre of a large fan) is searched
    // through its edges sorted by far end instead of by a scan, which would
    // make the pass quadratic. The first edge (w, v) in w's list order is the
    // one with the smallest number: w's own edges are numbered in list order,
    // and the edges it looked up end at w, not at a later vertex v.
    std::unordered_map<int, std::vector<std::pair<int, int>>> by_far_end; // w -> (b, edge)
    auto lookup = [&](int v, int w) {
        const auto found = by_far_end.find(w);
        if (found != by_far_end.end()) {
            const std::vector<std::pair<int, int>>& ends = found->second;
            const auto it = std::lower_bound(ends.begin(), ends.end(), std::make_pair(v, -1));
            if (it != ends.end() && it->first == v) return it->second;
        }
        return seek_edge(v, w, edge_list_per_vert[w], edges);
    };

    std::fill(done.begin(), done.end(), 0);
    int e = 0;
    for (int v = 0; v < nb_vert; ++v) {
        for (int i = 0; i < ring_offsets[2 * v + 1]; ++i) {
            const int w = ring_list[ring_offsets[2 * v] + i];
            if (!done[w]) {
                edges[e] = Edge{v, w};
                edge_list_per_vert[v].push_back(e);
                ++e;
            } else {
                edge_list_per_vert[v].push_back(lookup(v, w));
            }
        }
        done[v] = 1;
        if (static_cast<int>(edge_list_per_vert[v].size()) > g_direct_scan_max_pairs) {
            std::vector<std::pair<int, int>>& ends = by_far_end[v];
            for (int edge : edge_list_per_vert[v])
                if (edges[edge].a == v) ends.push_back({edges[edge].b, edge});
            std::sort(ends.begin(), ends.end());
        }
    }
}

} // namespace Mesh_topo
