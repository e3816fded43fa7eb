#pragma once

#include <map>
#include <vector>

namespace Loader {

/// Per-vertex skinning weights: line i + 1 of the file holds the (bone, weight) pairs of
/// vertex i, blank-separated ("3 0.25 7 0.75") or, for a name ending in ".csv", with a comma
/// after every value ("3,0.25, 7,0.75").
namespace Weights_loader {

/// Appends exactly nb_vert maps to `weights` (lines past the end of the file give empty maps,
/// lines after nb_vert are not read); warns about lines whose weights do not sum to one.
/// A file that can't be opened is reported and leaves `weights` untouched.
void load(const char* path, int nb_vert, std::vector<std::map<int, float>>& weights);

} // namespace Weights_loader

} // namespace Loader
