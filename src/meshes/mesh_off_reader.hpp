#pragma once

#include <vector>

/// The OFF reading of the Mesh file constructor, over the OFF parser the loader uses too:
/// triangles and quads kept apart, larger faces cut into triangles (with a "large face: "
/// note on the standard output), and what the constructor needs besides: at least one vertex
/// and every index inside the vertices.
namespace Mesh_off_reader {

namespace EStatus {
enum Status_t { OK, NOT_OPENED, NOT_OFF, MALFORMED };
}

struct Off_data
{
    int nb_vert = 0;
    std::vector<float> vert;        ///< 3 per vertex
    std::vector<int> tri;           ///< 3 per triangle
    std::vector<int> quad;          ///< 4 per quad
    std::vector<bool> is_connected; ///< per vertex: a face uses it
};

/// Reads `path` into `out`. NOT_OPENED (the file is missing or no regular file) prints
/// nothing; NOT_OFF prints "this is not an OFF file" and MALFORMED one warning naming the file,
/// both on the standard error stream. Only an OK result leaves data in `out`.
EStatus::Status_t read(const char* path, Off_data& out);

} // namespace Mesh_off_reader
