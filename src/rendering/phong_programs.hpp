#pragma once

// The process-wide GLSL programs built once at OpenGL start-up from the files of
// the shaders directory, and the texture units of the mesh maps. Only the mesh
// drawer draws with them (phong variants 0 to 2); the others are built and kept.

#include <string>

class Shader_prog;

/// Entry 0: no defines; 1: TEXTURE_KD; 2: TEXTURE_KD and TEXTURE_BUMP; 3: none.
extern Shader_prog* g_phong_list[4];
extern Shader_prog* g_ssao_shader;       ///< "ssao.vert" and "ssao.frag"
extern Shader_prog* g_normal_map_shader; ///< "normal_map.vert" and "normal_map.frag"
extern Shader_prog* g_dummy_quad_shader; ///< "dummy_quad.vert" and "dummy_quad.frag"

namespace Tex_units {
const int KD = 3;   ///< diffuse maps, sampler "map_Kd"
const int KS = 4;   ///< specular maps (none is drawn yet)
const int BUMP = 5; ///< bump maps, sampler "map_Bump"
} // namespace Tex_units

/// Deletes the seven programs that exist and builds them all again from
/// g_shaders_dir. Missing or failing files are reported by the shader wrappers
/// and leave programs that don't link; nothing stops.
void load_shaders();

/// Builds the four phong variants into g_phong_list (vertex, geometry and
/// fragment stage, each with the variant's defines).
void init_phong_shaders();

/// Compiles the two files (paths used as given), stores a new program through
/// `out` and links it. A program already stored there is not deleted.
void initShaders(Shader_prog** out, const std::string& vs_path, const std::string& fs_path);

/// Enables the dummy-quad program's "vertex_coord" array and makes the program current.
void EnableProgram();
/// Disables that array and makes no program current.
void DisableProgram();

/// Deletes the seven programs that exist; the pointers keep their values.
void erase_shaders();
/// Sets the seven pointers to null.
void init_shaders_ptr_to_zero();
