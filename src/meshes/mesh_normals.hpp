#pragma once

// Per-vertex shading vectors over plain arrays: smooth normals and texture
// tangents accumulated per packed vertex, then spread to the unpacked
// vertices. No GL needed.

#include "meshes/mesh_unpack.hpp"

namespace Mesh_normals {

/// out: 3 floats per packed vertex. Each face adds its unit normal (quads: the
/// normal of the two midpoint-joining vectors) to its corners; faces of zero
/// area add nothing, and a vertex with a zero sum gets (0, 0, 0). Prints
/// "normals :\n" on the standard output.
///
/// This and the other operations here run on several threads for large meshes (nb_threads:
/// how many; 0 lets the size decide), with the same results for any number: each vertex adds
/// up its faces' vectors itself, in face order, triangles before quads.
void compute_normals(int nb_vert, const float* vert, const int* tri, int nb_tri, const int* quad,
                     int nb_quad, float* out, int nb_threads = 0);

/// compute_normals with the corners of the triangles and of the quads grouped by vertex
/// (quad_corners null when there are no quads). With 'unpacked', out has 3 floats per
/// unpacked vertex and gets each packed vertex's vector in all its unpacked vertices (this
/// and spread_to_unpacked in one pass).
void compute_normals(const Mesh_topo::Vertex_corners& tri_corners,
                     const Mesh_topo::Vertex_corners* quad_corners, const float* vert,
                     const int* tri, const int* quad, float* out, int nb_threads = 0,
                     const Mesh_unpack::Packed_data* unpacked = nullptr);

/// out: 3 floats per packed vertex, the unit direction in which u grows.
/// Positions are read through the packed faces, texture coordinates (2 per
/// unpacked vertex) through the unpacked ones. Faces whose positions or
/// texture coordinates span no area are skipped; a vertex with a zero sum gets
/// (1, 0, 0).
void compute_tangents(int nb_vert, const float* vert, const int* tri, const int* unpacked_tri,
                      int nb_tri, const int* quad, const int* unpacked_quad, int nb_quad,
                      const float* tex_coords, float* out, int nb_threads = 0);

/// compute_tangents with the corners of the triangles and of the quads grouped by vertex
/// (quad_corners null when there are no quads); 'unpacked' as for compute_normals.
void compute_tangents(const Mesh_topo::Vertex_corners& tri_corners,
                      const Mesh_topo::Vertex_corners* quad_corners, const float* vert,
                      const int* tri, const int* unpacked_tri, const int* quad,
                      const int* unpacked_quad, const float* tex_coords, float* out,
                      int nb_threads = 0, const Mesh_unpack::Packed_data* unpacked = nullptr);

/// Copies the vector of every packed vertex into all its unpacked vertices.
void spread_to_unpacked(int nb_vert, const Mesh_unpack::Packed_data* map, const float* packed,
                        float* unpacked, int nb_threads = 0);

} // namespace Mesh_normals
