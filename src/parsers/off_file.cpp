/*
 * Turns an OFF file into the triangle mesh held in _mesh. The constructor runs the import at once:
 * the file is loaded, parsed into separate storage, and moved into the mesh after the checks pass.
 * Quadrilaterals are kept raw and also split, so the triangle list covers both kinds of face.
 */
#include "parsers/off_file.hpp"

#include "parsers/file_contents.hpp"
#include "parsers/off_parser.hpp"

#include <iostream>
#include <utility>

namespace Loader {

Off_file::Off_file(const std::string& path) : Base_loader(path)
{
    // Virtual dispatch inside a constructor stops at this class, so a derived class's override
    // would not run here.
    import_file(path);
}

Off_file::~Off_file() {}

bool Off_file::export_file(const std::string& path)
{
    update_paths(path);
    return false;
}

void Off_file::get_anims(std::vector<Base_anim_eval*>& anims) const
{
    anims.clear();
}

int Off_file::fill_scene(Scene_tree& tree, int kinds)
{
    return add_mesh_object(tree, kinds, _mesh);
}

bool Off_file::import_file(const std::string& path)
{
    update_paths(path);
    _mesh.clear();
    _mesh._mesh_path = _path;

    File_contents contents;
    if (!contents.load(path)) {
        std::cout << "error loading file : " << path << std::endl;
        return false;
    }
    Off_parser::Content content;
    std::string why;
    const Off_parser::EStatus::Status_t status = Off_parser::parse(contents.text(), content, why);
    // What was read of a file that another program changed meanwhile is not kept, whatever
    // it looked like.
    if (contents.changed()) {
        std::cerr << changed_while_read_message(path);
        return false;
    }
    if (status == Off_parser::EStatus::NOT_OFF) {
        std::cerr << "ERROR: this is not an OFF file" << std::endl;
        return false;
    }
    if (status != Off_parser::EStatus::OK) {
        std::cerr << "ERROR: " << why << " in OFF file " << path << std::endl;
        return false;
    }
    // Reached after the early returns, so a failed import leaves the mesh cleared except for its
    // path.
    _mesh._vertices = std::move(content.vertices);
    _mesh._raw_tris = std::move(content.tris);
    _mesh._raw_quads = std::move(content.quads);

    // The raw triangles, then two triangles per quadrilateral.
    const std::size_t nb_tris = _mesh._raw_tris.size() + 2 * _mesh._raw_quads.size();
    _mesh._triangles.reserve(nb_tris);
    _mesh._triangles.assign(_mesh._raw_tris.begin(), _mesh._raw_tris.end());
    for (const Quad_face& q : _mesh._raw_quads) {
        // Cut along the diagonal from corner 0 to corner 2, which keeps the winding: vertices 4,
        // 5, 6, 7 give (4, 5, 6) and (4, 6, 7).
        const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& c : corners) {
            Tri_face tri;
            for (int k = 0; k < 3; ++k) {
                tri.v[k] = q.v[c[k]];
                tri.n[k] = q.n[c[k]];
                tri.t[k] = q.t[c[k]];
            }
            _mesh._triangles.push_back(tri);
        }
    }

    // One default material and one group span the whole list: 2 raw triangles and 3 quadrilaterals
    // give the range 0 to 8.
    _mesh._materials.push_back(Material());
    Group g;
    g.start_face = 0;
    g.end_face = int(nb_tris);
    g.assigned_mats.push_back({0, 0, int(nb_tris)});
    _mesh._groups.push_back(g);
    return true;
}

} // namespace Loader
