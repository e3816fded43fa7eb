#pragma once

// The one check every reader runs on its imported mesh before Mesh::load, so
// that ordinary (if odd) files never reach the build's invariant assertions.

#include "parsers/abs_mesh.hpp"

namespace Loader {

/// Repairs what can be repaired and says whether a mesh can be built:
/// - drops faces with an out-of-range or negative index and faces naming one
///   vertex twice (one "WARNING: " line with the count), renumbering the
///   groups' face ranges accordingly;
/// - when there are groups, gives every triangle that no material range
///   covers the default material (and resolves overlapping ranges and unknown
///   material numbers the same way: first range wins, unknown = default);
/// - returns false (with a "WARNING: " line) for a mesh without vertices or
///   without faces; the caller then creates no object.
bool check_import(Abs_mesh& mesh);

/// True when the mesh satisfies every invariant the build relies on: at least
/// one vertex, valid face indices without repeated vertices, and (with groups)
/// material ranges that cover every triangle exactly once with known materials.
bool is_buildable(const Abs_mesh& mesh);

} // namespace Loader
