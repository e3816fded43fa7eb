#pragma once

class Shader_prog;

/// The one integer-picking program shared by every GlPick_FBO: built by the
/// first picker, deleted with the last one.
struct Shader_picking
{
    /// (Re)builds the program from src_vert and src_frag; a stage that doesn't
    /// compile stops the program, a failed link is only reported.
    static void init_shaders();
    static void delete_shaders();

    static Shader_prog* g_shader;
    static bool is_shaders_init;
    /// Number of live GlPick_FBO.
    static int nb_inst;
    static const char* src_vert;
    static const char* src_frag;
};
