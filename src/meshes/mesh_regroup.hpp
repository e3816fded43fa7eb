#pragma once

// Material runs of a mesh's faces: sorting the faces so that each material's
// runs are contiguous, and moving translucent runs behind the opaque ones in
// drawing order. No GL needed.

#include <vector>

namespace Mesh_regroup {

/// A run of consecutive faces drawn with one material.
struct Mat_grp
{
    int starting_idx; ///< first face of the run
    int nb_face;      ///< number of faces
    int mat_idx;      ///< index into the mesh's materials
};

/// Opacity of a transmission filter: the mean of its components, in single
/// precision. Shared by the build and the drawer so they never disagree.
float opacity(const float Tf[3]);

/// Translucent when the opacity is at most 0.999 (NaN is not translucent).
bool is_translucent(const float Tf[3]);

/// Sorts the faces (each 'corners' entries in both index arrays) by material
/// index, keeping runs of one material in list order, and rewrites the runs'
/// starting_idx. The runs are checked first: each must lie inside the faces,
/// name a material below nb_mat, and together they must cover every face
/// exactly once; otherwise nothing is changed and false is returned. The two
/// arrays are replaced by new ones (array new) when nb_face > 0.
bool regroup_faces_by_material(std::vector<Mat_grp>& grps, int nb_mat, int nb_face, int corners,
                               int*& faces, int*& unpacked_faces);

/// True when regroup_faces_by_material leaves every face where it is: visited by material,
/// then in list order, the runs follow each other from face 0.
bool in_material_order(const std::vector<Mat_grp>& grps, int nb_mat);

/// Stable partition of the runs: opaque ones first, translucent ones after,
/// each in their original order. translucent[m] tells about material m.
void regroup_translucent(std::vector<Mat_grp>& grps, const std::vector<char>& translucent);

} // namespace Mesh_regroup
