#pragma once

// The one GLSL program shared by every immediate-mode emulation (GlDirect_draw) of
// the process: Blinn-Phong with the light at the eye, flat normals and the vertex
// colour as material. Built by the first holder, deleted with the last.

#include "utils/gl_utils/counted_gl_set.hpp"
#include "utils/gl_utils/shader_prog.hpp"

namespace Shader_dd {

extern Shader_prog* phong_shader; ///< handle into the program; null while no one holds it
extern const int& acc;            ///< number of holders
extern const char* src_vert;
extern const char* src_frag;

/// The program, compiled from src_vert and src_frag with the attribute locations of
/// GlDirect_draw::Attr_t; a compile or link failure stops the program (after the log
/// is printed). It publishes phong_shader while it exists.
struct Program : public Shader_prog
{
    Program();
    ~Program();
};

/// The owner of the program: the OpenGL start-up and every GlDirect_draw are its users.
typedef Counted_gl_set<Program> Holder;
inline Holder& holder()
{
    return Holder::process_wide();
}

/// Acquires the program, building it for the first holder.
void init();

/// Releases it, deleting it when no holder is left; without a holder it does nothing.
void clear();

} // namespace Shader_dd
