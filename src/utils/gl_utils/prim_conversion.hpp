#pragma once

// Turning the recorded attribute arrays of the immediate-mode emulation into
// primitives that vertex arrays can draw (quads into triangles, quad strips into
// triangle strips), and flat per-primitive normals computed from positions.
//
// Arrays are flat float arrays with a fixed number of components per vertex.
// No OpenGL here, so all of it is tested without a context.

#include <vector>

namespace Prim_conversion {

/// Appends to out the two triangles (a, b, c) and (a, c, d) of every complete quad
/// (a, b, c, d) of in; up to three trailing vertices are dropped.
void quads_to_tris(int size_comp, const std::vector<float>& in, std::vector<float>& out);

/// Appends to out the vertices of every whole pair of the strip with the two vertices
/// of the pair swapped (1, 0, 3, 2, ...); an unpaired last vertex is dropped.
void quad_strip_to_tri_strip(int size_comp, const std::vector<float>& in, std::vector<float>& out);

// Flat normals: positions and normals hold 3 floats per vertex, normals at least as
// long as positions. Only the vertices that carry a primitive's flat value are written:
// all of them for triangles and quads; for strips and fans the provoking vertex (the
// last one of each primitive if last_is_provoking, else the first).
void update_normals_triangles(const std::vector<float>& pos, std::vector<float>& normals,
                              bool last_is_provoking);
void update_normals_quads(const std::vector<float>& pos, std::vector<float>& normals,
                          bool last_is_provoking);
void update_normals_triangle_strip(const std::vector<float>& pos, std::vector<float>& normals,
                                   bool last_is_provoking);
void update_normals_triangle_fan(const std::vector<float>& pos, std::vector<float>& normals,
                                 bool last_is_provoking);
void update_normals_quad_strip(const std::vector<float>& pos, std::vector<float>& normals,
                               bool last_is_provoking);

} // namespace Prim_conversion
