#include "parsers/ppm_loader.hpp"

#include "parsers/input_file.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Loader {

namespace {

// Header lines are read in pieces of at most 99 characters.
const int g_line_size = 100;

// Largest pixel block accepted: keeps 3 * w * h and w * h * 4 far from any overflow.
const uint64_t g_max_pixel_bytes = uint64_t(1) << 31;

bool read_line(std::FILE* f, char* line)
{
    return std::fgets(line, g_line_size, f) != nullptr;
}

/// Width with automatic base detection, then the height in decimal right after it.
bool parse_size(const char* line, int& w, int& h)
{
    char* end = nullptr;
    errno = 0;
    const long lw = std::strtol(line, &end, 0);
    if (end == line || errno == ERANGE) return false;
    const char* rest = end;
    const long lh = std::strtol(rest, &end, 10);
    if (end == rest || errno == ERANGE) return false;
    if (lw <= 0 || lh <= 0 || lw > INT_MAX || lh > INT_MAX) return false;
    w = int(lw);
    h = int(lh);
    return true;
}

/// Bytes left between the current position and the end of the file, or -1 if unknown.
long long bytes_left(std::FILE* f)
{
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

bool load(const std::string& path, int& width, int& height, int*& data, bool alpha)
{
    Input_file file(path);
    const Stdio_file f = file.release_to_stdio();
    if (!f) {
        std::printf("Image does not exist \n");
        return false;
    }
    char line[g_line_size];
    if (!read_line(f.get(), line) || std::strncmp(line, "P6", 2) != 0) {
        std::printf("Image is not PPM\n");
        return false;
    }
    // A read failure ends the header: a file that stops inside its comments has no size.
    bool ok;
    while ((ok = read_line(f.get(), line)) && line[0] == '#') {
    }
    int w = 0, h = 0;
    if (!ok || !parse_size(line, w, h)) {
        std::fprintf(stderr, "WARNING: no valid image size in PPM file %s\n", path.c_str());
        return false;
    }
    std::printf("img width = %d, height = %d\n", w, h);
    if (!read_line(f.get(), line)) {
        std::fprintf(stderr, "WARNING: no maximum value in PPM file %s\n", path.c_str());
        return false;
    }
    const uint64_t nb_bytes = uint64_t(3) * uint64_t(w) * uint64_t(h);
    const long long left = bytes_left(f.get());
    if (nb_bytes > g_max_pixel_bytes || (left >= 0 && uint64_t(left) < nb_bytes)) {
        std::fprintf(stderr, "WARNING: pixel data of PPM file %s is missing or too large\n",
                     path.c_str());
        return false;
    }
    std::vector<unsigned char> bytes(nb_bytes);
    if (std::fread(bytes.data(), 1, nb_bytes, f.get()) != nb_bytes) {
        std::fprintf(stderr, "WARNING: pixel data of PPM file %s is truncated\n", path.c_str());
        return false;
    }
    const size_t nb_pix = size_t(w) * size_t(h);
    uint32_t* pix = static_cast<uint32_t*>(std::malloc(nb_pix * sizeof(uint32_t)));
    if (!pix) {
        std::fprintf(stderr, "WARNING: not enough memory for PPM file %s\n", path.c_str());
        return false;
    }
    for (size_t i = 0; i < nb_pix; ++i) {
        const uint32_t r = bytes[3 * i], g = bytes[3 * i + 1], b = bytes[3 * i + 2];
        if (alpha)
            pix[i] = (255u - std::max(r, std::max(g, b))) << 24;
        else
            pix[i] = r | (g << 8) | (b << 16);
    }
    width = w;
    height = h;
    // The caller's array is ints; the bits are the same as the unsigned pixels.
    data = reinterpret_cast<int*>(pix);
    return true;
}

} // namespace

bool Ppm_loader::read(const std::string& path, int& width, int& height, int*& data)
{
    return load(path, width, height, data, false);
}

bool Ppm_loader::read_with_alpha(const std::string& path, int& width, int& height, int*& data)
{
    return load(path, width, height, data, true);
}

} // namespace Loader
