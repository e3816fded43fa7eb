#pragma once

#include <string>

namespace Loader {

/// Reader of binary PPM images ("P6"): magic line, comment lines, a size line, a maximum line,
/// then 3 bytes per pixel. Samples are single bytes whatever the maximum says.
/// On success `data` holds width * height pixels allocated with malloc (the caller frees it);
/// on failure width, height and data are left untouched.
class Ppm_loader
{
public:
    /// Pixels packed as 0x00BBGGRR.
    static bool read(const std::string& path, int& width, int& height, int*& data);

    /// Pixels become an alpha mask: 255 - max(r, g, b) in the top byte, 0 elsewhere.
    static bool read_with_alpha(const std::string& path, int& width, int& height, int*& data);
};

} // namespace Loader
