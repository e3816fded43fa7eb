#pragma once

// Format-neutral imported mesh: what every mesh reader produces and what the
// mesh build (Mesh::load) consumes. Plain value types with public fields.

#include <string>
#include <vector>

namespace Loader {

struct Vertex
{
    float x = 0.f, y = 0.f, z = 0.f;
};

/// Not normalised by this record.
struct Normal
{
    float x = 0.f, y = 0.f, z = 0.f;
};

struct Tex_coord
{
    float u = 0.f, v = 0.f;
};

/// Corner k of each array belongs to corner k of the face (counter-clockwise
/// seen from the front). Numbers count from 0; -1 in n or t means "none".
struct Tri_face
{
    int v[3] = {0, 0, 0};    ///< vertex numbers
    int n[3] = {-1, -1, -1}; ///< normal numbers
    int t[3] = {-1, -1, -1}; ///< texture-coordinate numbers
};

struct Quad_face
{
    int v[4] = {0, 0, 0, 0};
    int n[4] = {-1, -1, -1, -1};
    int t[4] = {-1, -1, -1, -1};
};

/// A run of faces [start_face, end_face) drawn with material mat_idx. Face
/// numbers count over the whole triangle list, not relative to the group.
struct Material_group
{
    int mat_idx = 0;
    int start_face = 0;
    int end_face = 0;
};

/// A named run of faces [start_face, end_face) with its material ranges in file order.
struct Group
{
    int start_face = 0;
    int end_face = 0;
    std::string name;
    std::vector<Material_group> assigned_mats;
};

struct Material
{
    std::string name;
    int illum = 4; ///< carried, never interpreted
    float Ka[4] = {0.f, 0.f, 0.f, 1.f};
    float Kd[4] = {0.f, 0.f, 0.f, 1.f};
    float Ks[4] = {0.f, 0.f, 0.f, 1.f};
    float Tf[3] = {1.f, 1.f, 1.f}; ///< its mean is the opacity
    float Ni = 0.5f;
    float Ns = 0.5f;
    std::string map_Ka; ///< file names relative to Abs_mesh::_mesh_path; empty = none
    std::string map_Kd;
    std::string map_Ks;
    std::string map_Bump;
    float Bm = 0.f;

    /// Rewrites the four map names relative to the directory 'dir'.
    void set_relative_paths(const std::string& dir);
};

struct Abs_mesh
{
    /// Directory of the source file ending with '/', or empty.
    std::string _mesh_path;
    std::vector<Vertex> _vertices;
    std::vector<Normal> _normals;
    std::vector<Tex_coord> _tex_coords;
    std::vector<Tri_face> _triangles;
    std::vector<Group> _groups;
    std::vector<Material> _materials;
    /// OFF faces exactly as read; only the OFF reader fills them, nothing reads them.
    std::vector<Tri_face> _raw_tris;
    std::vector<Quad_face> _raw_quads;

    /// Empties every list; the path is kept.
    void clear();
};

} // namespace Loader
