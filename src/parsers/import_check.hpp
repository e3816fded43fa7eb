#pragma once

// The one check every reader runs on its imported mesh before Mesh::load, so
// that ordinary (if odd) files never reach the build's invariant assertions.

#include "parsers/abs_mesh.hpp"

#include <climits>
#include <cstddef>

namespace Loader {

/// The most vertices and triangle corners, together, that a mesh can be built from. Every
/// array of a mesh is indexed by int, and the longest one, four colour components per unpacked
/// vertex (at most one unpacked vertex per vertex plus one per corner), must stay within it.
const long long k_max_vertices_and_corners = INT_MAX / 4;

/// True when a mesh of nb_vert vertices and nb_tri triangles fits the mesh's index type;
/// otherwise writes one "WARNING: " line and returns false. Every entry to the build asks it
/// first, before anything is allocated from the counts.
bool fits_index_type(std::size_t nb_vert, std::size_t nb_tri);

/// Repairs what can be repaired and says whether a mesh can be built:
/// - refuses a mesh too large for the index type (fits_index_type);
/// - drops faces with an out-of-range or negative index and faces naming one
///   vertex twice (one "WARNING: " line with the count), renumbering the
///   groups' face ranges accordingly;
/// - when there are groups, gives every triangle that no material range
///   covers the default material (and resolves overlapping ranges and unknown
///   material numbers the same way: first range wins, unknown = default);
/// - returns false (with a "WARNING: " line) for a mesh without vertices or
///   without faces; the caller then creates no object.
bool check_import(Abs_mesh& mesh);

/// True when the mesh satisfies every invariant the build relies on: counts that fit the
/// index type (silently; fits_index_type says why), at least one vertex, valid face indices without
/// repeated vertices, and (with groups) material ranges that cover every triangle exactly once with
/// known materials.
bool is_buildable(const Abs_mesh& mesh);

} // namespace Loader
