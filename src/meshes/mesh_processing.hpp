#pragma once

#include "utils/vec3_cu.hpp"

#include <vector>

/// Vertex processing over plain face and position arrays (what the Mesh utilities run on):
/// umbrella smoothing, scalar diffusion, a wave displacement, centring and resizing.
namespace Mesh_processing {

/// The faces of a mesh over nb_vert packed vertices: 3 indices per triangle, 4 per quad.
struct Faces
{
    const int* tri;
    int nb_tri;
    const int* quad;
    int nb_quad;
    int nb_vert;
};

/// For every vertex v: sums[dim * v + c] is the sum of component c of `values` at the two face
/// neighbours of every face corner at v (a quad corner's neighbours are the corners joined to
/// it by an edge), and counts[v] is 2 per such corner. Triangles first, then quads.
void neighbour_sums(const Faces& faces, const float* values, int dim, std::vector<float>& sums,
                    std::vector<int>& counts);

/// Blends every vertex towards the mean of its neighbours by f, nb_iter times, each iteration
/// starting from the previous one. Border vertices, vertices with a count <= threshold and
/// unused vertices keep their position. Returns false when nothing ran (nb_iter <= 0).
bool smoothen(const Faces& faces, float* vert, const bool* is_side, float f, int nb_iter,
              int threshold);

/// Replaces every value by the mean of its neighbours, nb_iter times; when `locked` is given,
/// values equal to *locked are kept. Unused vertices keep their value.
void diffuse(const Faces& faces, float* values, const float* locked, int nb_iter);

/// Moves every vertex along its own position vector by cos(k theta) cos(k x / r) * amplitude,
/// with r and theta the polar coordinates of (z, y); vertices on the x axis (r = 0) stay.
void add_noise(float* vert, int nb_vert, int k, float amplitude);

/// Centres the positions' box on the origin and scales its longest side to `size`: every
/// vertex becomes (p + offset) * scale. Without vertices, or when they all coincide, nothing
/// moves and offset 0, scale 1 are returned (the result is false).
bool center_and_resize(float* vert, int nb_vert, float size, Vec3_cu& offset, float& scale);

} // namespace Mesh_processing
