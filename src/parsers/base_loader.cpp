#include "parsers/base_loader.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "scene_tree/obj.hpp"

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

int Base_loader::add_mesh_object(Scene_tree& tree, int kinds, Abs_mesh& mesh)
{
    if (kinds != 0 && !(kinds & EObj::MESH)) return EObj::DUMMY;
    if (!check_import(mesh)) return 0;
    // Mesh objects come with the mesh build; until then nothing is created.
    (void)tree;
    return 0;
}

} // namespace Loader
