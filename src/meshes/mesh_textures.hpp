#pragma once

// The textures of one mesh's materials. Each image file is loaded once however many material
// slots name it, and is owned here alone; the materials hold plain pointers to these textures.

#include "parsers/input_file.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GlTex2D;

class Mesh_textures
{
public:
    Mesh_textures();
    ~Mesh_textures();
    Mesh_textures(const Mesh_textures&) = delete;
    Mesh_textures& operator=(const Mesh_textures&) = delete;

    /// The texture of the image at 'path': loaded (Loader::Tex_loader) at the first request for
    /// that file, however its path is spelt, and the same texture for every later request.
    /// Null when the file can't be used; its warning is given at the first request only.
    /// Needs a current OpenGL context.
    GlTex2D* get(const std::string& path);

    /// Number of textures held.
    std::size_t size() const { return _textures.size(); }
    /// Deletes every texture (pointers to them dangle afterwards).
    void clear();

private:
    std::map<std::string, GlTex2D*> _by_path;
    std::map<Loader::Input_file::Id, GlTex2D*> _by_file;
    std::vector<std::unique_ptr<GlTex2D>> _textures;
};
