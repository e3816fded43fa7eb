#include "parsers/point_cache_export.hpp"

#include "parsers/endianess.hpp"

#include <cassert>
#include <cstring>
#include <fstream>
#include <iostream>

namespace Loader {

Point_cache_file::Point_cache_file(int nb_points, int nb_frames) : _nb_points(nb_points)
{
    assert(nb_points > 0);
    if (nb_frames > 0) _frames.reserve(nb_frames);
}

void Point_cache_file::add_frame(const float* frame, int offset, int stride)
{
    std::vector<float> f(3 * size_t(_nb_points));
    for (int k = 0; k < _nb_points; ++k) {
        const float* p = frame + size_t(offset + k) * size_t(stride + 3);
        f[3 * k + 0] = p[0];
        f[3 * k + 1] = p[1];
        f[3 * k + 2] = p[2];
    }
    _frames.push_back(std::move(f));
}

namespace {

// Fields are copied as bytes: a byte-swapped float may read as a NaN, and must not be
// handled as a value on its way to the file.
void write_long(std::ofstream& out, int i)
{
    const int be = Endianess::big_long(i);
    char bytes[4];
    std::memcpy(bytes, &be, 4);
    out.write(bytes, 4);
}

void write_float(std::ofstream& out, float f)
{
    const float be = Endianess::big_float(f);
    char bytes[4];
    std::memcpy(bytes, &be, 4);
    out.write(bytes, 4);
}

} // namespace

void Point_cache_file::export_mdd(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        std::cout << "ERROR: can't create/open " << path << std::endl;
        return;
    }
    write_long(out, int(_frames.size()));
    write_long(out, _nb_points);
    for (size_t i = 0; i < _frames.size(); ++i)
        write_float(out, 0.1f);
    for (const std::vector<float>& f : _frames)
        for (float c : f)
            write_float(out, c);
    out.close();
    // A full disk or a broken device must not leave a silently truncated cache.
    if (out.fail()) std::cout << "ERROR: can't write " << path << std::endl;
}

} // namespace Loader
