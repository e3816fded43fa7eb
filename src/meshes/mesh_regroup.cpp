/*
 * Reorders faces at two levels: regroup_faces_by_material moves the indices in both arrays, while
 * regroup_translucent permutes only the run list and leaves the faces alone. The former validates
 * the runs before writing anything, then returns early if in_material_order finds the layout
 * already right. Both visit the runs by material, then in list order, so the check and the copy
 * agree on where each run belongs.
 */
#include "meshes/mesh_regroup.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Mesh_regroup {

float opacity(const float Tf[3])
{
    return (Tf[0] + Tf[1] + Tf[2]) / 3.f;
}

bool is_translucent(const float Tf[3])
{
    return opacity(Tf) <= 0.999f;
}

namespace {

bool runs_cover_exactly_once(const std::vector<Mat_grp>& grps, int nb_mat, int nb_face)
{
    std::vector<char> covered(nb_face, 0);
    long long total = 0;
    for (const Mat_grp& g : grps) {
        if (g.mat_idx < 0 || g.mat_idx >= nb_mat) return false;
        if (g.starting_idx < 0 || g.nb_face < 0) return false;
        // Comparing against nb_face - starting_idx avoids the int overflow that adding the two run
        // fields could cause.
        if (g.starting_idx > nb_face || g.nb_face > nb_face - g.starting_idx) return false;
        for (int f = g.starting_idx; f < g.starting_idx + g.nb_face; ++f) {
            if (covered[f]) return false;
            covered[f] = 1;
        }
        total += g.nb_face;
    }
    // As no face is covered twice, a matching total rules out gaps: runs of 2 and 3 faces over 6
    // give 5 and fail.
    return total == nb_face;
}

} // namespace

bool regroup_faces_by_material(std::vector<Mat_grp>& grps, int nb_mat, int nb_face, int corners,
                               int*& faces, int*& unpacked_faces)
{
    if (!runs_cover_exactly_once(grps, nb_mat, nb_face)) return false;
    if (nb_face == 0) return true;

    // Runs already in material order (one material, or a file written that way) stay where
    // they are: nothing to copy.
    if (in_material_order(grps, nb_mat)) return true;

    int* new_faces = new int[corners * nb_face];
    int* new_unpacked = new int[corners * nb_face];
    int acc = 0;
    for (int m = 0; m < nb_mat; ++m) {
        for (Mat_grp& g : grps) {
            if (g.mat_idx != m) continue;
            const size_t bytes = sizeof(int) * corners * g.nb_face;
            if (bytes > 0) {
                std::memcpy(new_faces + corners * acc, faces + corners * g.starting_idx, bytes);
                std::memcpy(new_unpacked + corners * acc, unpacked_faces + corners * g.starting_idx,
                            bytes);
            }
            // Updated only after the copies, which read the old start. Runs (start 0, 2 faces,
            // material 1) and (start 2, 3 faces, material 0) end up starting at 3 and 0.
            g.starting_idx = acc;
            acc += g.nb_face;
        }
    }
    assert(acc == nb_face);
    delete[] faces;
    delete[] unpacked_faces;
    faces = new_faces;
    unpacked_faces = new_unpacked;
    return true;
}

bool in_material_order(const std::vector<Mat_grp>& grps, int nb_mat)
{
    int at = 0;
    for (int m = 0; m < nb_mat; ++m)
        for (const Mat_grp& g : grps)
            if (g.mat_idx == m) {
                if (g.starting_idx != at) return false;
                at += g.nb_face;
            }
    return true;
}

void regroup_translucent(std::vector<Mat_grp>& grps, const std::vector<char>& translucent)
{
    std::stable_partition(grps.begin(), grps.end(), [&](const Mat_grp& g) {
        assert(g.mat_idx >= 0 && g.mat_idx < (int)translucent.size());
        return !translucent[g.mat_idx];
    });
}

} // namespace Mesh_regroup
