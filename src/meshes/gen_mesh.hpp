#pragma once

// CPU generators of the fixed shapes drawn by id (spheres, circles, arcs, grid,
// cylinders, cube). No OpenGL here: the primitive cache uploads the records.
//
// Every generator returns a newly allocated record; the record and each of its
// three arrays (allocated with new[]) belong to the caller, who frees each
// non-null array and then the record. Shapes of revolution turn about z.

namespace Gen_mesh {

/// Triangles: 3 vertex indices per triangle.
struct Tri_Mesh_data
{
    float* vertex = nullptr;  ///< 3 floats per vertex
    float* normals = nullptr; ///< 3 floats per vertex
    int nb_vert = 0;
    int* index = nullptr; ///< 3 per triangle
    int nb_tri = 0;
};

/// Quads: 4 vertex indices per quad.
struct Quad_Mesh_data
{
    float* vertex = nullptr;
    float* normals = nullptr;
    int nb_vert = 0;
    int* index = nullptr; ///< 4 per quad
    int nb_quad = 0;
};

/// Line segments: 2 vertex indices per segment.
struct Line_data
{
    float* vertex = nullptr;
    float* normals = nullptr;
    int nb_vert = 0;
    int* index = nullptr; ///< 2 per segment
    int nb_line = 0;
};

/// res - 1 rings of res vertices each, from south to north, then the north and south poles.
Tri_Mesh_data* sphere(float radius, int res);

/// Side of len_res + 2 rings along +z from 0 (one step beyond length), optional
/// shallow caps half a radius beyond the end rings.
Tri_Mesh_data* cylinder(float length, float radius, int len_res, int res, bool caps);

/// A cone with res rings; nothing draws it.
Tri_Mesh_data* cone(float radius, float height, int res);

/// The unit cube [0, 1]^3, four vertices per face.
Quad_Mesh_data* cube();

/// Closed polygon of res points at angle * i / res, the last joined back to the first.
Line_data* circle(float radius, int res, float angle);

/// Open arc of res points at angle * i / (res - 1), from angle 0 to angle itself,
/// with res - 1 segments and no closing segment.
Line_data* arc(float radius, int res, float angle);

/// Grid in the z = 0 plane centred on the origin: res_y + 1 lines parallel to x,
/// then res_x + 1 lines parallel to y.
Line_data* grid(float width, float height, int res_x, int res_y);

/// Wire cylinder: nb_lines segments along z, then the bottom and the top circles.
Line_data* cylinder_cage(float length, float radius, int caps_res, int nb_lines);

/// Frees a record handed out by a generator: each non-null array, then the record.
template <class Data> void delete_data(Data* d)
{
    if (!d) return;
    delete[] d->vertex;
    delete[] d->normals;
    delete[] d->index;
    delete d;
}

} // namespace Gen_mesh
