#pragma once

// The marching-cubes case tables, shared by the GPU program (as two integer textures) and the CPU
// polygoniser.
//
// Numbering: corners 0 to 3 form one face of the cube in cyclic order, corners 4 to 7 the opposite
// face in the same order, corner c + 4 opposite corner c. Edge e < 4 joins corners e and (e + 1) %
// 4, edge 4 + e joins 4 + e and 4 + (e + 1) % 4, edge 8 + c joins c and c + 4. The case index has
// bit c set when the value at corner c is below the level.

namespace Marching_cubes {

/// Per case, a 12-bit mask: bit e is set when edge e joins a corner below the level and one that
/// is not.
extern const int (&g_edge_table)[256];

/// Per case, up to five triangles as triples of edge numbers, ended and padded by -1 (entry 15 is
/// always -1). With corner 0 at (0, 0, 0), 1 at (1, 0, 0), 2 at (1, 1, 0), 3 at (0, 1, 0) and 4 to
/// 7 the same at z = 1, the counter-clockwise normal of every triangle points towards the corners
/// below the level.
extern const int (&g_tri_table)[256][16];

/// The corners that edge e joins, in the order the interpolation runs (edge 3 from 3 to 0, edge 7
/// from 7 to 4, the others from the lower-numbered corner).
extern const int g_edge_corners[12][2];

} // namespace Marching_cubes
