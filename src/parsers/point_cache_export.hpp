#pragma once

#include <string>
#include <vector>

namespace Loader {

/// Frames of point positions written as an MDD point cache (every field big-endian):
/// frame count, point count, one time per frame, then x, y, z of every point of every frame.
class Point_cache_file
{
public:
    /// nb_frames is only a capacity hint.
    Point_cache_file(int nb_points, int nb_frames);

    /// Appends one frame: point k is the three floats at index (offset + k) * (stride + 3).
    void add_frame(const float* frame, int offset, int stride);

    /// Writes the MDD file; failures are reported on the standard output.
    void export_mdd(const std::string& path) const;

    std::vector<std::vector<float>> _frames;
    int _nb_points;
};

} // namespace Loader
