#pragma once

// Image files named by materials, turned into 2D textures.

#include <string>

class GlTex2D;
class QImage;

namespace Loader {

class Input_file;

namespace Tex_loader {

/// A new mipmapped, repeating RGBA texture holding the image at 'file_path'
/// (owned by the caller), or null after a warning when the file is missing or no
/// regular file (a folder, a FIFO, a device) or can't be decoded. An image larger
/// than the implementation's texture size limit is scaled down to it. Needs a
/// current OpenGL context; the caller's 2D texture binding is kept.
GlTex2D* load(const std::string& file_path);
/// The same for a file already opened (or refused) as 'file'; 'file_path' names it in the
/// warnings.
GlTex2D* load(Input_file& file, const std::string& file_path);

/// The decoding step of load, without OpenGL: the image of 'file' as 8-bit RGBA in OpenGL's
/// byte and row order, no side longer than 'max_size'. A larger image is scaled down while it
/// is read where its format allows (otherwise after), with a warning. False after load's
/// warnings when the file was refused or can't be decoded.
bool read_image(Input_file& file, const std::string& file_path, int max_size, QImage& out);

} // namespace Tex_loader
} // namespace Loader
