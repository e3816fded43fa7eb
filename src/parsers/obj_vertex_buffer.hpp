#pragma once

#include "parsers/obj_file.hpp"

#include <string>
#include <vector>

namespace Loader {
namespace In {

/// A list of vertex numbers drawn as one line strip.
using GL_Line = std::vector<unsigned int>;

/// One group of an OBJ file as indexed vertex arrays: one entry per distinct corner, three
/// indices per triangle.
struct Vertex_buffer
{
    std::string name;
    std::vector<Vert> vertices;
    std::vector<Normal> normals;       ///< empty when no corner has a normal
    std::vector<Tex_coord> tex_coords; ///< empty when no corner has texture coordinates
    std::vector<unsigned int> indices;
    std::vector<Material_group> assigned_mats;
    std::vector<GL_Line> gl_lines; ///< nothing fills it
    Obj_file* owner = nullptr;     ///< the loader that made it, not owned

    Vertex_buffer() = default;
    /// Copies everything but gl_lines, which starts empty.
    Vertex_buffer(const Vertex_buffer& b);
    Vertex_buffer& operator=(const Vertex_buffer& b);
};

} // namespace In
} // namespace Loader
