#ifndef QV_MESHES_MESH_OFF_READER_HPP
#define QV_MESHES_MESH_OFF_READER_HPP

#include <vector>

/// The OFF reading of the Mesh file constructor: triangles and quads kept apart, larger faces
/// cut into triangles (with a "large face: " note on the standard output), every count and
/// index checked against the file.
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

/// Reads `path` into `out`. NOT_OPENED prints nothing; NOT_OFF prints "this is not an OFF file"
/// and MALFORMED one warning naming the file, both on the standard error stream. Only an OK
/// result leaves data in `out`.
EStatus::Status_t read(const char* path, Off_data& out);

/// Appends the n - 2 triangles of polygon b[0..n-1], cut as a strip closing from both ends.
void cut_polygon(const int* b, int n, std::vector<int>& tri);

} // namespace Mesh_off_reader

#endif
