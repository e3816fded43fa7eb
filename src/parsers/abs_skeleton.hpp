#pragma once

#include "utils/transfo.hpp"

#include <vector>

namespace Loader {

/// One bone of an imported skeleton: its length and its frame (whose origin is the bone's).
struct Abs_bone
{
    float _length = 0.f;
    Transfo _frame;
};

/// An imported skeleton: the bones and, for each bone, the indices of its sons.
struct Abs_skeleton
{
    std::vector<Abs_bone> _bones;
    std::vector<std::vector<int>> _sons;
};

/// Sets each bone's length to the mean distance from its origin to its sons' origins
/// (0 for a leaf).
void compute_bone_lengths(Abs_skeleton& skel);

} // namespace Loader
