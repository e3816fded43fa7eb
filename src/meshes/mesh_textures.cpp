/*
 * Resolves a path to a shared texture through two caches, first by path string, then by file
 * identity, so a known path returns before its file is opened.
 */
#include "meshes/mesh_textures.hpp"

#include "parsers/tex_loader.hpp"
#include "utils/gl_utils/gltex2d.hpp"

Mesh_textures::Mesh_textures() {}

Mesh_textures::~Mesh_textures() {}

GlTex2D* Mesh_textures::get(const std::string& path)
{
    auto known_path = _by_path.find(path);
    if (known_path != _by_path.end()) return known_path->second;
    Loader::Input_file file(path);
    GlTex2D* tex = nullptr;
    auto known_file = file.is_open() ? _by_file.find(file.id()) : _by_file.end();
    if (known_file != _by_file.end()) {
        tex = known_file->second;
    } else {
        tex = Loader::Tex_loader::load(file, path);
        if (tex) _textures.emplace_back(tex);
        // A failed load is stored as null too, so another path to the same file won't retry it.
        if (file.is_open()) _by_file[file.id()] = tex;
    }
    _by_path[path] = tex;
    return tex;
}

void Mesh_textures::clear()
{
    _by_path.clear();
    _by_file.clear();
    _textures.clear();
}
