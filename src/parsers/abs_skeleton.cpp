/*
 * Derives bone lengths from the distances between frame origins; only the lengths are written.
 */
#include "parsers/abs_skeleton.hpp"

#include <cassert>

namespace Loader {

void compute_bone_lengths(Abs_skeleton& skel)
{
    const int nb_bones = int(skel._bones.size());
    assert(skel._sons.size() == skel._bones.size());
    for (int i = 0; i < nb_bones; ++i) {
        const std::vector<int>& sons = skel._sons[i];
        const Point_cu org = skel._bones[i]._frame.get_org();
        float sum = 0.f;
        for (int s : sons) {
            assert(s >= 0 && s < nb_bones);
            sum += (skel._bones[s]._frame.get_org() - org).norm();
        }
        const size_t k = sons.size();
        // Sons at distances 2 and 4 give 6 / 2 = 3; a leaf is handled apart because 0 / 0 would
        // give NaN.
        skel._bones[i]._length = k == 0 ? 0.f : (k == 1 ? sum : sum / float(k));
    }
}

} // namespace Loader
