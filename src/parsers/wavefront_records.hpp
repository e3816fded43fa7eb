#pragma once

// Parser records of the Wavefront OBJ/MTL loader: what Obj_file reads a file
// into and writes a file from. All numbers are 0-based; -1 means "none".

#include "parsers/abs_mesh.hpp"

#include <string>
#include <vector>

namespace Loader {
namespace In {

// The positions, normals, texture coordinates and triangles are the abstract mesh's own
// records: the mesh build reads the parser's lists as they are, without a copy.
using Vert = Loader::Vertex;
using Normal = Loader::Normal;
using Tex_coord = Loader::Tex_coord;
/// One triangle; corner k of each array belongs to corner k of the face.
using Face = Loader::Tri_face;

/// Faces [start_face, end_face) of the whole face list drawn with material mat_idx.
struct Material_group
{
    int mat_idx = 0;
    int start_face = 0;
    int end_face = 0;
};

struct Group
{
    int start_face = 0;
    int end_face = 0;
    std::string name;
    std::vector<Material_group> assigned_mats;
};

/// Same fields and defaults as Loader::Material.
struct Material
{
    std::string name;
    int illum = 4;
    float Ka[4] = {0.f, 0.f, 0.f, 1.f};
    float Kd[4] = {0.f, 0.f, 0.f, 1.f};
    float Ks[4] = {0.f, 0.f, 0.f, 1.f};
    float Tf[3] = {1.f, 1.f, 1.f};
    float Ni = 0.5f;
    float Ns = 0.5f;
    std::string map_Ka;
    std::string map_Kd;
    std::string map_Ks;
    std::string map_Bump;
    float Bm = 0.f;
};

struct Vertex_param
{
    float u = 0.f, v = 0.f, w = 0.f;
};

/// A bicubic patch with its evaluation arrays for a level of detail.
struct Bezier_patch
{
    int ctrl_pts[16] = {};
    unsigned lod = 0;
    std::vector<float> basis;   ///< 4 Bernstein values per parameter step, lod + 1 steps
    std::vector<float> grid;    ///< 8 floats per point of the (lod + 1)^2 grid, not filled
    std::vector<int> strip_idx; ///< 2 lod (lod + 1) indices

    void set_LOD(unsigned new_lod);
};

struct Line
{
    std::vector<unsigned> v_idx;
    std::vector<unsigned> t_idx;
};

} // namespace In

/// Polygonal content of an OBJ file (with its materials), in file order.
struct Wavefront_mesh
{
    std::vector<In::Vert> vertices;
    std::vector<In::Normal> normals;
    std::vector<In::Tex_coord> tex_coords;
    std::vector<In::Face> faces; ///< triangulated as read
    std::vector<In::Group> groups;
    std::vector<In::Material> materials;
};

/// Content of an OBJ file that the mesh does not use.
struct Wavefront_data
{
    std::vector<In::Vertex_param> params;
    std::vector<In::Bezier_patch> patches; ///< never filled
    std::vector<unsigned> points;
    std::vector<In::Line> lines;
};

} // namespace Loader
