#pragma once

// Mesh adjacency over plain face arrays (packed vertex numbers, winding
// order): face ranks per corner, faces per vertex, ordered first rings with
// border and non-manifold detection, and the edge list. No GL needed.

#include "meshes/vertex_corners.hpp"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mesh_topo {

/// The two packed vertices of an edge.
struct Edge
{
    int a;
    int b;
};

/// Fills piv (4 entries per face, triangles then quads): for corner k, the rank
/// of the face among the faces of that corner's vertex, triangles counted
/// before quads; a triangle's fourth entry is 0. Returns the largest number of
/// faces sharing one vertex.
///
/// This and the list, ring and edge computations below run on several threads for large
/// meshes (nb_threads: how many; 0 lets the size decide), with the same results for any number.
int compute_piv(int nb_vert, const int* tri, int nb_tri, const int* quad, int nb_quad, int* piv,
                int nb_threads = 0);

/// compute_piv from the corners of the triangles and of the quads grouped by vertex (both
/// over the same vertices; quads null when there are none).
int compute_piv(const Vertex_corners& tri_corners, const Vertex_corners* quad_corners, int nb_tri,
                int* piv, int nb_threads = 0);

/// lists[v] = the faces (of 'corners' corners each) that use vertex v, in
/// increasing face order, once per corner at v. lists gets nb_list entries.
void compute_face_lists(int nb_list, const int* faces, int nb_face, int corners,
                        std::vector<std::vector<int>>& lists, int nb_threads = 0);

/// compute_face_lists from the faces' corners grouped by vertex, each list of its exact size.
void fill_face_lists(const Vertex_corners& by_vertex, int corners,
                     std::vector<std::vector<int>>& lists, int nb_threads = 0);

/// The edge of triangle 'tri' (its three corners) opposite to v, in winding
/// order; (-1, -1) when v is not a corner.
std::pair<int, int> pair_from_tri(const int* tri, int v);

/// The first (n = 0) or second (n = 1) edge of quad 'quad' (its four corners)
/// not touching v, in winding order; (-1, -1) when v is not a corner.
std::pair<int, int> pair_from_quad(const int* quad, int v, int n);

/// Attaches the pair to an end of the ring; false when neither end matches.
bool add_to_ring(std::deque<int>& ring, std::pair<int, int> pair);

/// True when v is already in the ring; otherwise appends it at the back.
bool add_to_ring(std::deque<int>& ring, int v);

struct First_rings
{
    std::vector<int> list;               ///< all rings one after another, in vertex order
    std::vector<int> offsets;            ///< 2 per vertex: start in 'list', length
    std::vector<char> is_side;           ///< per vertex: its ring is open
    std::vector<int> not_manifold_verts; ///< increasing
    std::vector<int> on_side_verts;      ///< increasing
    bool is_closed = true;
    bool is_manifold = true;
};

/// What compute_1st_ring reports, when the caller prints it itself (after work on other
/// threads, so that the messages keep their place among the program's output).
struct Ring_messages
{
    std::string err; ///< for the standard error stream
    std::string out; ///< for the standard output
};

/// compute_1st_ring's results in arrays of the caller's (offsets: 2 per vertex, is_side: one
/// per vertex) and one made here to its exact size.
struct Ring_arrays
{
    int* offsets = nullptr;              ///< the caller's: 2 per vertex, start in 'list', length
    bool* is_side = nullptr;             ///< the caller's: per vertex, its ring is open
    std::unique_ptr<int[]> list;         ///< all rings one after another, in vertex order
    int nb_neigh = 0;                    ///< entries of 'list'
    std::vector<int> not_manifold_verts; ///< increasing
    std::vector<int> on_side_verts;      ///< increasing
    bool is_closed = true;
    bool is_manifold = true;
};

/// Orders each connected vertex's neighbours around it. Non-manifold vertices
/// are reported on the standard error stream, an open mesh on the standard
/// output (or both into 'messages' when given). Clears out.is_closed /
/// out.is_manifold only (never sets them).
void compute_1st_ring(int nb_vert, const bool* is_connected, const int* tri, const int* quad,
                      const std::vector<std::vector<int>>& tri_list_per_vert,
                      const std::vector<std::vector<int>>& quad_list_per_vert, First_rings& out,
                      int nb_threads = 0, Ring_messages* messages = nullptr);
void compute_1st_ring(int nb_vert, const bool* is_connected, const int* tri, const int* quad,
                      const std::vector<std::vector<int>>& tri_list_per_vert,
                      const std::vector<std::vector<int>>& quad_list_per_vert, Ring_arrays& out,
                      int nb_threads = 0, Ring_messages* messages = nullptr);
/// compute_1st_ring with the faces of each vertex read from the corners grouped by vertex
/// (a vertex is connected when it has corners).
void compute_1st_ring(const int* tri, const int* quad, const Vertex_corners& tri_corners,
                      const Vertex_corners* quad_corners, Ring_arrays& out, int nb_threads = 0,
                      Ring_messages* messages = nullptr);

/// Every neighbour pair once (from its lower-numbered vertex), and per vertex
/// the edge numbers of its ring entries, in ring order.
void compute_edges(int nb_vert, const int* ring_list, const int* ring_offsets,
                   std::vector<Edge>& edges, std::vector<std::vector<int>>& edge_list_per_vert,
                   int nb_threads = 0);

} // namespace Mesh_topo
