#include "parsers/base_loader.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "meshes/obj_mesh.hpp"
#include "scene_tree/obj.hpp"
#include "scene_tree/scene_tree.hpp"

namespace Loader {

/// Prefix of 'path' up to and including its last '/'; empty without one.
static std::string get_file_path(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

Base_loader::Base_loader(const std::string& path)
{
    update_paths(path);
}

Base_loader::~Base_loader() {}

void Base_loader::update_paths(const std::string& path)
{
    _file_path = path;
    _path = get_file_path(path);
}

int Base_loader::add_mesh_object(Scene_tree& tree, int kinds, const Abs_mesh& mesh)
{
    if (kinds != 0 && !(kinds & EObj::MESH)) return EObj::DUMMY;
    // Before anything is copied or built from the counts.
    if (!fits_index_type(mesh._vertices.size(), mesh._triangles.size())) return 0;
    // A mesh the check would leave as it is is built as it stands; only one that needs
    // repairs is copied first (a large import is a few hundred megabytes).
    Abs_mesh repaired;
    const bool as_is = !mesh._triangles.empty() && is_buildable(mesh);
    if (!as_is) {
        repaired = mesh;
        // An unreadable or empty file, or one whose faces are all unusable, gives no
        // object: the caller then reports a file without a mesh.
        if (!check_import(repaired)) return 0;
    }
    Obj_mesh* obj = new Obj_mesh();
    if (!obj->load(as_is ? mesh : repaired)) {
        delete obj;
        return 0;
    }
    tree.register_obj(obj);
    return EObj::MESH;
}

} // namespace Loader
