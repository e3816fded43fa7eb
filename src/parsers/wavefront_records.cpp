/*
 * Rebuilds a patch's basis table, grid storage and strip indices together, so that their sizes
 * match its lod.
 */
#include "parsers/wavefront_records.hpp"

namespace Loader {
namespace In {

void Bezier_patch::set_LOD(unsigned new_lod)
{
    basis.clear();
    grid.clear();
    strip_idx.clear();
    lod = new_lod;
    const unsigned steps = lod + 1;
    basis.reserve(4 * steps);
    for (unsigned i = 0; i <= lod; ++i) {
        // Level 0 gives one step at t = 0 instead of dividing by zero.
        float t = lod ? float(i) / float(lod) : 0.f;
        float s = 1.f - t;
        basis.push_back(t * t * t);
        basis.push_back(3.f * t * t * s);
        basis.push_back(3.f * t * s * s);
        basis.push_back(s * s * s);
    }
    grid.resize(8 * steps * steps);
    strip_idx.reserve(2 * lod * steps);
    // Each point pairs with the one a row later: lod 2 starts 0, 3, 1, 4.
    for (unsigned j = 0; j < lod * steps; ++j) {
        strip_idx.push_back(int(j));
        strip_idx.push_back(int(j + lod + 1));
    }
}

} // namespace In
} // namespace Loader
