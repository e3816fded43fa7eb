#pragma once

// Splitting of packed vertices into GPU ("unpacked") vertices: a packed vertex
// used by the face corners with k distinct (texture index, normal index) pairs
// becomes k consecutive unpacked vertices. No GL needed.

#include "meshes/vertex_corners.hpp"
#include "parsers/abs_mesh.hpp"

#include <functional>
#include <vector>

namespace Mesh_unpack {

/// Where the unpacked vertices of one packed vertex are.
struct Packed_data
{
    int idx_data_unpacked; ///< first unpacked vertex
    int nb_ocurrence;      ///< number of its unpacked vertices, at least 1
};

struct Result
{
    std::vector<Packed_data> packed_vert_map; ///< one per packed vertex
    std::vector<int> unpacked_tri; ///< 3 per triangle: the unpacked vertex of each corner
    int size_unpacked = 0;         ///< number of unpacked vertices
};

/// Occurrence numbers follow the order in which the corners (triangle by
/// triangle, corner by corner) first use each pair; a vertex no corner uses
/// keeps one unpacked vertex. Every vertex number must lie in [0, nb_vert).
///
/// Large meshes are split over several threads (nb_threads: how many; 0 lets the size
/// decide), with the same result for any number.
void unpack(int nb_vert, const Loader::Tri_face* tris, int nb_tri, Result& out, int nb_threads = 0);

/// unpack with the triangles' corners already grouped by vertex (over their v entries), into
/// the caller's arrays: packed_vert_map gets one entry per vertex, unpacked_tri 3 per
/// triangle. Returns the number of unpacked vertices. 'counted', when given, is called with
/// that number as soon as it is known, before the unpacked vertices are placed.
int unpack(const Mesh_topo::Vertex_corners& by_vertex, const Loader::Tri_face* tris,
           Packed_data* packed_vert_map, int* unpacked_tri, int nb_threads = 0,
           const std::function<void(int)>& counted = nullptr);

/// lists[u] = the faces (of 'corners' corners each) whose corners use unpacked vertex u, in
/// increasing face order, from the corners grouped by packed vertex: each packed vertex's
/// faces split by the unpacked vertex of their corner (unpacked_faces, one per corner, each
/// one of that packed vertex's). lists gets size_unpacked entries, each of its exact size.
void face_lists(const Mesh_topo::Vertex_corners& by_vertex, const int* unpacked_faces, int corners,
                const Packed_data* packed_vert_map, int size_unpacked,
                std::vector<std::vector<int>>& lists, int nb_threads = 0);

} // namespace Mesh_unpack
