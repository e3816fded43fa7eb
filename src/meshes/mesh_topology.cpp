#include "meshes/mesh_topology.hpp"

#include "utils/parallel_ranges.hpp"
#include "utils/prefault_pages.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iostream>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Mesh_topo {

int compute_piv(int nb_vert, const int* tri, int nb_tri, const int* quad, int nb_quad, int* piv,
                int nb_threads)
{
    Vertex_corners tri_corners, quad_corners;
    group_corners(nb_vert, tri, 3 * nb_tri, tri_corners, nb_threads);
    if (nb_quad > 0) group_corners(nb_vert, quad, 4 * nb_quad, quad_corners, nb_threads);
    return compute_piv(tri_corners, nb_quad > 0 ? &quad_corners : nullptr, nb_tri, piv, nb_threads);
}

int compute_piv(const Vertex_corners& tri_corners, const Vertex_corners* quad_corners, int nb_tri,
                int* piv, int nb_threads)
{
    // The rank of a face at a vertex is the rank of its corner among the vertex's corners:
    // each vertex writes the entries of its own corners, and the largest count is the maximum.
    const int nb_vert = tri_corners.nb_vert;
    const int nb = Parallel::nb_ranges(nb_vert, nb_threads);
    std::vector<int> range_max(std::size_t(nb), 0);
    Parallel::run_ranges(nb_vert, nb, [&](int r, int begin, int end) {
        int max_count = 0;
        for (int v = begin; v < end; ++v) {
            int rank = 0;
            for (const int* c = tri_corners.begin(v); c != tri_corners.end(v); ++c, ++rank) {
                piv[4 * (*c / 3) + *c % 3] = rank;
                if (*c % 3 == 0) piv[4 * (*c / 3) + 3] = 0; // once per triangle
            }
            if (quad_corners)
                for (const int* c = quad_corners->begin(v); c != quad_corners->end(v); ++c, ++rank)
                    piv[4 * (nb_tri + *c / 4) + *c % 4] = rank;
            max_count = std::max(max_count, rank);
        }
        range_max[std::size_t(r)] = max_count;
    });
    return *std::max_element(range_max.begin(), range_max.end());
}

void compute_face_lists(int nb_list, const int* faces, int nb_face, int corners,
                        std::vector<std::vector<int>>& lists, int nb_threads)
{
    Vertex_corners by_vertex;
    group_corners(nb_list, faces, corners * nb_face, by_vertex, nb_threads);
    fill_face_lists(by_vertex, corners, lists, nb_threads);
}

void fill_face_lists(const Vertex_corners& by_vertex, int corners,
                     std::vector<std::vector<int>>& lists, int nb_threads)
{
    const int nb_list = by_vertex.nb_vert;
    Parallel::assign_prefaulted(lists, std::size_t(nb_list));
    if (by_vertex.start[nb_list] == 0) return; // no faces: every list stays empty
    Parallel::run_ranges(nb_list, Parallel::nb_ranges(nb_list, nb_threads),
                         [&](int, int begin, int end) {
                             for (int v = begin; v < end; ++v) {
                                 std::vector<int>& list = lists[std::size_t(v)];
                                 list.reserve(std::size_t(by_vertex.count(v)));
                                 for (const int* c = by_vertex.begin(v); c != by_vertex.end(v); ++c)
                                     list.push_back(*c / corners);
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

namespace {

/// add_to_ring for any double-ended sequence.
template <class Ring> bool attach(Ring& ring, std::pair<int, int> pair)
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

/// The single-vertex add_to_ring for any double-ended sequence.
template <class Ring> bool attach(Ring& ring, int v)
{
    if (std::find(ring.begin(), ring.end(), v) != ring.end()) return true;
    ring.push_back(v);
    return false;
}

} // namespace

bool add_to_ring(std::deque<int>& ring, std::pair<int, int> pair)
{
    return attach(ring, pair);
}

bool add_to_ring(std::deque<int>& ring, int v)
{
    return attach(ring, v);
}

namespace {

/// The ring of one vertex while it is built: one buffer reused from vertex to vertex, with
/// room at both ends for all that the vertex's pairs can add (one vertex per pair at the
/// front, at most two at the back).
class Ring_buffer
{
public:
    void reset(std::size_t nb_pairs)
    {
        const std::size_t room = 2 * nb_pairs + 2;
        if (_buf.size() < 2 * room) _buf.resize(2 * room);
        _front = _back = room;
    }
    int front() const { return _buf[_front]; }
    int back() const { return _buf[_back - 1]; }
    void push_front(int v)
    {
        assert(_front > 0);
        _buf[--_front] = v;
    }
    void push_back(int v)
    {
        assert(_back < _buf.size());
        _buf[_back++] = v;
    }
    void pop_back() { --_back; }
    const int* begin() const { return _buf.data() + _front; }
    const int* end() const { return _buf.data() + _back; }
    std::size_t size() const { return _back - _front; }

private:
    std::vector<int> _buf;
    std::size_t _front = 0, _back = 0;
};

/// Up to this many opposite pairs the direct scan is cheapest; above it
/// (vertices shared by many faces, such as the centre of a fan) the indexed
/// search keeps the ring n log n instead of quadratic.
const int g_direct_scan_max_pairs = 32;

/// The ring of one vertex from its opposite pairs (pairs[0] starts it; at most
/// g_direct_scan_max_pairs of them): each step attaches the first remaining pair, in list
/// order, that touches an end of the ring; when none does (a chain break) the first remaining
/// pair's vertices are appended unless already in the ring. Returns false after a chain break.
/// The remaining pairs are the set bits of a mask, visited from the lowest.
bool build_ring_direct(const std::vector<std::pair<int, int>>& pairs, Ring_buffer& ring)
{
    assert(pairs.size() <= 32);
    ring.reset(pairs.size());
    ring.push_back(pairs[0].first);
    ring.push_back(pairs[0].second);
    std::uint32_t left =
        pairs.size() == 32 ? ~std::uint32_t(1) : ((std::uint32_t(1) << pairs.size()) - 1) & ~1u;
    bool manifold = true;
    while (left) {
        // The first remaining pair that attaches, in list order.
        int i = -1;
        for (std::uint32_t untried = left; untried; untried &= untried - 1) {
            const int j = __builtin_ctz(untried);
            if (attach(ring, pairs[std::size_t(j)])) {
                i = j;
                break;
            }
        }
        if (i < 0) {
            // Chain break: a second fan starts here.
            i = __builtin_ctz(left);
            attach(ring, pairs[std::size_t(i)].first);
            attach(ring, pairs[std::size_t(i)].second);
            manifold = false;
        }
        left &= ~(std::uint32_t(1) << i);
    }
    return manifold;
}

/// The same ring as build_ring_direct, with the first remaining pair touching
/// a vertex found through a per-vertex list of pair numbers instead of a scan.
bool build_ring_indexed(const std::vector<std::pair<int, int>>& pairs, Ring_buffer& ring)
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

    ring.reset(pairs.size());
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
            const bool attached = attach(ring, pairs[i]);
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
    out.offsets.assign(2 * std::size_t(nb_vert), 0);
    std::unique_ptr<bool[]> is_side(new bool[std::size_t(nb_vert)]);
    Ring_arrays arrays;
    arrays.offsets = out.offsets.data();
    arrays.is_side = is_side.get();
    arrays.is_closed = out.is_closed;
    arrays.is_manifold = out.is_manifold;
    compute_1st_ring(nb_vert, is_connected, tri, quad, tri_list_per_vert, quad_list_per_vert,
                     arrays, nb_threads, messages);
    out.list.assign(arrays.list.get(), arrays.list.get() + arrays.nb_neigh);
    out.is_side.assign(is_side.get(), is_side.get() + nb_vert);
    out.not_manifold_verts.swap(arrays.not_manifold_verts);
    out.on_side_verts.swap(arrays.on_side_verts);
    out.is_closed = arrays.is_closed;
    out.is_manifold = arrays.is_manifold;
}

namespace {

/// compute_1st_ring over any way of listing a vertex's faces: collect(v, pairs) appends the
/// opposite pairs of v's triangles, then of its quads, in face order; count(v) says how many;
/// connected(v) says whether some face uses v.
template <class Connected, class Count, class Collect>
void rings(int nb_vert, Connected&& connected, Count&& count, Collect&& collect, Ring_arrays& out,
           int nb_threads, Ring_messages* messages)
{
    out.not_manifold_verts.clear();
    out.on_side_verts.clear();

    // Each range of vertices builds its rings, lists and messages apart; they are joined in
    // vertex order afterwards, as one pass over all vertices would have made them.
    struct Part
    {
        std::vector<int> list, not_manifold, on_side;
        std::string warnings;
    };
    const int nb = Parallel::nb_ranges(nb_vert, nb_threads);
    std::vector<Part> parts(static_cast<std::size_t>(nb));
    Parallel::run_ranges(nb_vert, nb, [&](int r, int begin, int end) {
        Part& part = parts[std::size_t(r)];
        // A ring is as long as its vertex has opposite pairs, one more when it is open.
        std::size_t room = 0;
        for (int v = begin; v < end; ++v)
            room += count(v) + 1;
        part.list.reserve(room);
        std::vector<std::pair<int, int>> pairs;
        Ring_buffer ring;
        for (int v = begin; v < end; ++v) {
            out.offsets[2 * v] = static_cast<int>(part.list.size()); // made global below
            out.offsets[2 * v + 1] = 0;
            out.is_side[v] = false;
            if (!connected(v)) continue;

            pairs.clear();
            collect(v, pairs);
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
                out.is_side[v] = true;
                part.on_side.push_back(v);
            }
            part.list.insert(part.list.end(), ring.begin(), ring.end());
            out.offsets[2 * v + 1] = static_cast<int>(ring.size());
        }
    });

    std::vector<int> base(std::size_t(nb) + 1, 0);
    for (int r = 0; r < nb; ++r) {
        const Part& part = parts[std::size_t(r)];
        base[std::size_t(r) + 1] = base[std::size_t(r)] + static_cast<int>(part.list.size());
        out.not_manifold_verts.insert(out.not_manifold_verts.end(), part.not_manifold.begin(),
                                      part.not_manifold.end());
        out.on_side_verts.insert(out.on_side_verts.end(), part.on_side.begin(), part.on_side.end());
        if (messages)
            messages->err += part.warnings;
        else if (!part.warnings.empty())
            std::cerr << part.warnings << std::flush;
    }
    if (!out.not_manifold_verts.empty()) out.is_manifold = false;
    if (!out.on_side_verts.empty()) out.is_closed = false;
    out.nb_neigh = base[std::size_t(nb)];
    out.list.reset(new int[std::size_t(out.nb_neigh)]);
    Parallel::run_ranges(nb_vert, nb, [&](int r, int begin, int end) {
        const Part& part = parts[std::size_t(r)];
        std::copy(part.list.begin(), part.list.end(), out.list.get() + base[std::size_t(r)]);
        for (int v = begin; v < end; ++v)
            out.offsets[2 * v] += base[std::size_t(r)];
    });

    if (!out.is_closed) {
        if (messages)
            messages->out += "Mesh is not a closed mesh\n";
        else
            std::cout << "Mesh is not a closed mesh\n";
    }
}

} // namespace

void compute_1st_ring(int nb_vert, const bool* is_connected, const int* tri, const int* quad,
                      const std::vector<std::vector<int>>& tri_list_per_vert,
                      const std::vector<std::vector<int>>& quad_list_per_vert, Ring_arrays& out,
                      int nb_threads, Ring_messages* messages)
{
    auto count = [&](int v) {
        return tri_list_per_vert[v].size() + 2 * quad_list_per_vert[v].size();
    };
    auto collect = [&](int v, std::vector<std::pair<int, int>>& pairs) {
        for (int t : tri_list_per_vert[v])
            pairs.push_back(pair_from_tri(tri + 3 * t, v));
        for (int q : quad_list_per_vert[v]) {
            pairs.push_back(pair_from_quad(quad + 4 * q, v, 0));
            pairs.push_back(pair_from_quad(quad + 4 * q, v, 1));
        }
    };
    auto connected = [is_connected](int v) { return is_connected[v]; };
    rings(nb_vert, connected, count, collect, out, nb_threads, messages);
}

void compute_1st_ring(const int* tri, const int* quad, const Vertex_corners& tri_corners,
                      const Vertex_corners* quad_corners, Ring_arrays& out, int nb_threads,
                      Ring_messages* messages)
{
    auto count = [&](int v) {
        return std::size_t(tri_corners.count(v)) +
               (quad_corners ? 2 * std::size_t(quad_corners->count(v)) : 0);
    };
    auto collect = [&](int v, std::vector<std::pair<int, int>>& pairs) {
        for (const int* c = tri_corners.begin(v); c != tri_corners.end(v); ++c)
            pairs.push_back(pair_from_tri(tri + 3 * (*c / 3), v));
        if (quad_corners)
            for (const int* c = quad_corners->begin(v); c != quad_corners->end(v); ++c) {
                pairs.push_back(pair_from_quad(quad + 4 * (*c / 4), v, 0));
                pairs.push_back(pair_from_quad(quad + 4 * (*c / 4), v, 1));
            }
    };
    auto connected = [&](int v) { return count(v) > 0; };
    rings(tri_corners.nb_vert, connected, count, collect, out, nb_threads, messages);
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
        if (ring_size(w) > g_direct_scan_max_pairs) { // w's owned edges are indexed
            const auto found = by_far_end.find(w);
            assert(found != by_far_end.end());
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

    Parallel::assign_prefaulted(edges, std::size_t(nb_edges), Edge{-1, -1});
    Parallel::assign_prefaulted(edge_list_per_vert, std::size_t(nb_vert));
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
