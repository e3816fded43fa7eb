#pragma once

// The OFF format as both OFF readings of the system take it (the loader, Off_file, and the
// mesh's own constructor): the header token "OFF", the counts V F E, V vertices x y z and F
// faces "n i0 ... i(n-1)", all separated by white space, line ends included. Faces of more
// than four corners are cut into triangles as they are read. The readers differ only in what
// they report and keep.

#include "parsers/abs_mesh.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Loader {
namespace Off_parser {

namespace EStatus {
enum Status_t { OK, NOT_OFF, MALFORMED };
}

/// A face of more than four corners as read: its corner count, and the number of triangles
/// that come before its own in Content::tris.
struct Large_face
{
    int nb_corners;
    std::size_t first_tri;
};

struct Content
{
    std::vector<Vertex> vertices;
    /// Three-corner faces and the triangles cut from larger faces, in file order.
    std::vector<Tri_face> tris;
    /// Four-corner faces, in file order.
    std::vector<Quad_face> quads;
    std::vector<Large_face> large_faces;
};

/// Parses a whole OFF file. NOT_OFF when the first token is not "OFF". MALFORMED, with the
/// reason in 'why', when a count or number can't be read, a count is negative or more than the
/// text can hold, or the text ends early. Faces of fewer than three corners are read and
/// dropped. Vertex numbers are not compared with V. Only OK leaves data in 'out'.
EStatus::Status_t parse(std::string_view text, Content& out, std::string& why);

/// Appends the n - 2 triangles of the polygon b[0..n-1] (n > 4) to 'tris', cut as a strip that
/// closes from both ends of the polygon and keeps its winding: for n = 5, (b0, b1, b4),
/// (b3, b4, b1), (b1, b2, b3).
void cut_polygon(const int* b, int n, std::vector<Tri_face>& tris);

} // namespace Off_parser
} // namespace Loader
