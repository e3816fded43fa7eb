#pragma once

// The face corners of a mesh grouped by the vertex they name: one counting pass, the offsets,
// one fill. Every per-vertex list of a build (faces per vertex, face ranks, unpacked
// vertices, normal and tangent sums, rings) is read from it, so that no pass looks at all
// the corners again for each vertex or range of vertices. No GL needed.

#include <memory>

namespace Mesh_topo {

struct Vertex_corners
{
    int nb_vert = 0;
    /// nb_vert + 1 entries: the corners of vertex v are corners[start[v]] ...
    /// corners[start[v+1]-1].
    std::unique_ptr<int[]> start;
    /// Corner numbers (corner c is entry c of the face array), increasing within each vertex:
    /// so a vertex's faces come in increasing face order, a face once per corner at the vertex.
    std::unique_ptr<int[]> corners;

    int count(int v) const { return start[v + 1] - start[v]; }
    const int* begin(int v) const { return corners.get() + start[v]; }
    const int* end(int v) const { return corners.get() + start[v + 1]; }
};

/// Groups the nb_corner entries of 'faces', each a vertex number in [0, nb_vert) (asserted:
/// "v>=0"), by vertex. Large inputs are split over several threads (nb_threads: how many; 0
/// lets the size decide), with the same result for any number.
void group_corners(int nb_vert, const int* faces, int nb_corner, Vertex_corners& out,
                   int nb_threads = 0);

} // namespace Mesh_topo
