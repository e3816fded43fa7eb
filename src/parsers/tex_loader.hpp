#pragma once

// Image files named by materials, turned into 2D textures.

#include <string>

class GlTex2D;

namespace Loader {
namespace Tex_loader {

/// A new mipmapped, repeating RGBA texture holding the image at 'file_path'
/// (owned by the caller), or null after a warning when the file is missing, is
/// a directory or can't be decoded. An image larger than the implementation's
/// texture size limit is scaled down to it. Needs a current OpenGL context;
/// the caller's 2D texture binding is kept.
GlTex2D* load(const std::string& file_path);

} // namespace Tex_loader
} // namespace Loader
