#include "meshes/mesh_topology.hpp"

#include "utils/parallel_ranges.hpp"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <string>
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
                        std::vector<std::vector<int>>& lists, int nb_threads)
{
    const int nb_corner = corners * nb_face;
    for (int c = 0; c < nb_corner; ++c) {
        const int v = faces[c];
        // clang-format off
        assert(v>=0);
        // clang-format on
        assert(v < nb_list);
        (void)v;
    }
    lists.assign(nb_list, std::vector<int>());
    // Each range of lists scans every corner and fills only its own lists, in face order: the
    // lists are the same for any number of ranges. Exact sizes first: one allocation per list.
    const int nb = Parallel::nb_ranges(nb_corner, nb_threads);
    Parallel::run_ranges(nb_list, nb, [&](int, int begin, int end) {
        const unsigned size = unsigned(end - begin);
        auto mine = [&](int v) { return unsigned(v) - unsigned(begin) < size; };
        std::vector<int> count(size, 0);
        for (int c = 0; c < nb_corner; ++c)
            if (mine(faces[c])) ++count[faces[c] - begin];
        for (int v = begin; v < end; ++v)
            lists[v].reserve(count[v - begin]);
        for (int f = 0; f < nb_face; ++f)
            for (int k = 0; k < corners; ++k) {
                const int v = faces[corners * f + k];
                if (mine(v)) lists[v].push_back(f);
            }
    });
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
                      const std::vector<std::vector<int>>& quad_list_per_vert, First_rings& out,
                      int nb_threads, Ring_messages* messages)
{
    out.not_manifold_verts.clear();
    out.on_side_verts.clear();
    out.is_side.assign(nb_vert, 0);
    out.list.clear();
    out.offsets.assign(2 * nb_vert, 0);

    // Each range of vertices builds its rings, lists and messages apart; they are joined in
    // vertex order afterwards, as one pass over all vertices would have made them.
    struct Part
    {
        std::vector<int> list, not_manifold, on_side;
        std::string warnings;
    };
    const int nb = Parallel::nb_ranges(nb_vert, nb_threads);
    std::vector<Part> parts(nb);
    Parallel::run_ranges(nb_vert, nb, [&](int r, int begin, int end) {
        Part& part = parts[r];
        std::vector<std::pair<int, int>> pairs;
        std::deque<int> ring;
        for (int v = begin; v < end; ++v) {
            out.offsets[2 * v] = static_cast<int>(part.list.size()); // made global below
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
                part.warnings += "WARNING : The mesh is clearly not 2-manifold !\n"
                                 "Check vertex index : " +
                                 std::to_string(v) + "\n";
                part.not_manifold.push_back(v);
            }

            if (ring.front() == ring.back()) {
                ring.pop_back(); // the fan closed on itself
            } else {
                out.is_side[v] = 1;
                part.on_side.push_back(v);
            }
            part.list.insert(part.list.end(), ring.begin(), ring.end());
            out.offsets[2 * v + 1] = static_cast<int>(ring.size());
        }
    });

    std::vector<int> base(nb + 1, 0);
    for (int r = 0; r < nb; ++r) {
        base[r + 1] = base[r] + static_cast<int>(parts[r].list.size());
        out.not_manifold_verts.insert(out.not_manifold_verts.end(), parts[r].not_manifold.begin(),
                                      parts[r].not_manifold.end());
        out.on_side_verts.insert(out.on_side_verts.end(), parts[r].on_side.begin(),
                                 parts[r].on_side.end());
        if (messages)
            messages->err += parts[r].warnings;
        else if (!parts[r].warnings.empty())
            std::cerr << parts[r].warnings << std::flush;
    }
    if (!out.not_manifold_verts.empty()) out.is_manifold = false;
    if (!out.on_side_verts.empty()) out.is_closed = false;
    out.list.resize(std::size_t(base[nb]));
    Parallel::run_ranges(nb_vert, nb, [&](int r, int begin, int end) {
        std::copy(parts[r].list.begin(), parts[r].list.end(), out.list.begin() + base[r]);
        for (int v = begin; v < end; ++v)
            out.offsets[2 * v] += base[r];
    });

    if (!out.is_closed) {
        if (messages)
            messages->out += "Mesh is not a closed mesh\n";
        else
            std::cout << "Mesh is not a closed mesh\n";
    }
}

void compute_edges(int nb_vert, const int* ring_list, const int* ring_offsets,
                   std::vector<Edge>& edges, std::vector<std::vector<int>>& edge_list_per_vert,
                   int nb_threads)
{
    // Vertex v owns the edges to the entries w >= v of its ring (the vertices not yet
    // visited in a pass in vertex order), numbered in vertex order, then in ring order. An
    // entry w < v names the first edge that w owns towards v. With the owned counts summed
    // first, every vertex is done on its own, in any range of vertices.
    auto ring = [&](int v) { return ring_list + ring_offsets[2 * v]; };
    auto ring_size = [&](int v) { return ring_offsets[2 * v + 1]; };
    const int nb = Parallel::nb_ranges(nb_vert, nb_threads);

    std::vector<int> first_edge(std::size_t(nb_vert) + 1, 0);
    Parallel::run_ranges(nb_vert, nb, [&](int, int begin, int end) {
        for (int v = begin; v < end; ++v) {
            int owned = 0;
            for (int i = 0; i < ring_size(v); ++i)
                owned += ring(v)[i] >= v;
            first_edge[v + 1] = owned;
        }
    });
    for (int v = 0; v < nb_vert; ++v)
        first_edge[v + 1] += first_edge[v];
    const int nb_edges = first_edge[nb_vert];

    // Long rings (the centre of a large fan) are searched through their owned edges sorted by
    // far end, which a scan of the ring would make quadratic.
    std::unordered_map<int, std::vector<std::pair<int, int>>> by_far_end; // w -> (b, edge)
    for (int w = 0; w < nb_vert; ++w) {
        if (ring_size(w) <= g_direct_scan_max_pairs) continue;
        std::vector<std::pair<int, int>>& ends = by_far_end[w];
        int e = first_edge[w];
        for (int i = 0; i < ring_size(w); ++i)
            if (ring(w)[i] >= w) ends.push_back({ring(w)[i], e++});
        std::sort(ends.begin(), ends.end());
    }
    auto lookup = [&](int v, int w) {
        const auto found = by_far_end.find(w);
        if (found != by_far_end.end()) {
            const std::vector<std::pair<int, int>>& ends = found->second;
            const auto it = std::lower_bound(ends.begin(), ends.end(), std::make_pair(v, -1));
            assert(it != ends.end() && it->first == v);
            return it->second;
        }
        int e = first_edge[w], i = 0;
        for (; i < ring_size(w) && ring(w)[i] != v; ++i)
            e += ring(w)[i] >= w;
        assert(i < ring_size(w)); // w's ring holds v, as v's ring holds w
        return e;
    };

    edges.assign(nb_edges, Edge{-1, -1});
    edge_list_per_vert.assign(nb_vert, std::vector<int>());
    Parallel::run_ranges(nb_vert, nb, [&](int, int begin, int end) {
        for (int v = begin; v < end; ++v) {
            std::vector<int>& list = edge_list_per_vert[v];
            list.reserve(ring_size(v));
            int e = first_edge[v];
            for (int i = 0; i < ring_size(v); ++i) {
                const int w = ring(v)[i];
                if (w >= v) {
                    edges[e] = Edge{v, w};
                    list.push_back(e++);
                } else {
                    list.push_back(lookup(v, w));
                }
            }
        }
    });
}

} // namespace Mesh_topo
