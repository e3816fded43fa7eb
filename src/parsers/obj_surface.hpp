#pragma once

#include "parsers/obj_file.hpp"

#include <string>
#include <vector>

namespace Loader {
namespace In {

/// One group of an OBJ file cut out as a self-contained piece: its own vertex, normal and
/// texture-coordinate lists, with face numbers and material ranges counted within it.
struct Surface
{
    std::string name;
    std::vector<Vert> vertices;
    std::vector<Normal> normals;
    std::vector<Tex_coord> tex_coords;
    std::vector<Face> faces;
    std::vector<Line> lines;          ///< nothing fills it
    std::vector<unsigned int> points; ///< nothing fills it
    std::vector<Material_group> assigned_mats;
    Obj_file* owner = nullptr; ///< the loader that made it, not owned

    Surface() = default;
    /// Copies everything but lines and points, which start empty.
    Surface(const Surface& s);
    Surface& operator=(const Surface& s);
};

} // namespace In
} // namespace Loader
