#pragma once

// The phong program variants the mesh drawer draws with, and the texture units
// of their maps. The OpenGL start-up builds the programs; the drawer only
// reads them.

class Shader_prog;

/// Entry 0: no defines; 1: TEXTURE_KD; 2: TEXTURE_KD and TEXTURE_BUMP; 3: none.
extern Shader_prog* g_phong_list[4];

namespace Tex_units {
const int KD = 3;   ///< diffuse maps, sampler "map_Kd"
const int BUMP = 5; ///< bump maps, sampler "map_Bump"
} // namespace Tex_units
