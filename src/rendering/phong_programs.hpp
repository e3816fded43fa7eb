#pragma once

// The process-wide GLSL programs built once at OpenGL start-up from the files of
// the shaders directory, and the texture units of the mesh maps. Only the mesh
// drawer draws with them (phong variants 0 to 2); the others are built and kept.
// They live from the start-up to the end of the process.

#include "utils/gl_utils/counted_gl_set.hpp"

#include <memory>
#include <string>

class Shader_prog;

// Handles into Start_up_programs (null while the program doesn't exist); they own nothing.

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

/// The owner of the seven programs. load_shaders() and init_phong_shaders() fill
/// it; on its way out it sets the handles that still point into it to null.
struct Start_up_programs
{
    Start_up_programs() = default;
    ~Start_up_programs();
    Start_up_programs(const Start_up_programs&) = delete;
    Start_up_programs& operator=(const Start_up_programs&) = delete;

    std::unique_ptr<Shader_prog> _phong[4];
    std::unique_ptr<Shader_prog> _ssao, _normal_map, _dummy_quad;
};

/// Holds Start_up_programs from the OpenGL start-up to the end of the process: no
/// user releases them.
typedef Counted_gl_set<Start_up_programs> Start_up_programs_holder;
inline Start_up_programs_holder& start_up_programs()
{
    return Start_up_programs_holder::process_wide();
}

/// Deletes the seven programs that exist and builds them all again from
/// g_shaders_dir. Missing or failing files are reported by the shader wrappers
/// and leave programs that don't link; nothing stops.
void load_shaders();

/// Builds the four phong variants into g_phong_list (vertex, geometry and
/// fragment stage, each with the variant's defines).
void init_phong_shaders();

/// Compiles the two files (paths used as given), stores a new program through
/// `out` and links it; the caller owns it. A program already stored there is
/// not deleted.
void initShaders(Shader_prog** out, const std::string& vs_path, const std::string& fs_path);

/// Enables the dummy-quad program's "vertex_coord" array and makes the program current.
void EnableProgram();
/// Disables that array and makes no program current.
void DisableProgram();

/// Deletes the seven programs that exist; their handles become null.
void erase_shaders();
/// Sets the seven pointers to null.
void init_shaders_ptr_to_zero();
