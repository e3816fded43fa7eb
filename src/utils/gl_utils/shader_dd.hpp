#pragma once

// The one GLSL program shared by every immediate-mode emulation (GlDirect_draw) of
// the process: Blinn-Phong with the light at the eye, flat normals and the vertex
// colour as material. Built by the first holder, deleted with the last.

class Shader_prog;

namespace Shader_dd {

extern Shader_prog* phong_shader; ///< owned; null while no one holds it
extern int acc;                   ///< number of holders
extern const char* src_vert;
extern const char* src_frag;

/// Acquires the program, building it for the first holder. A compile or link failure
/// stops the program (after the log is printed).
void init();

/// Releases it, deleting it when no holder is left.
void clear();

} // namespace Shader_dd
