#pragma once

#include "utils/gl_utils/counted_gl_set.hpp"
#include "utils/gl_utils/shader_prog.hpp"

/// The one integer-picking program shared by every GlPick_FBO: built by the
/// first picker, deleted with the last one.
struct Shader_picking
{
    /// The program, compiled from src_vert and src_frag (a stage that doesn't
    /// compile stops the program, a failed link is only reported); it publishes
    /// g_shader and is_shaders_init while it exists.
    struct Program : public Shader_prog
    {
        Program();
        ~Program();
    };

    /// The owner of the program: every GlPick_FBO is one of its users.
    typedef Counted_gl_set<Program> Holder;
    static Holder& holder() { return Holder::process_wide(); }

    /// (Re)builds the program.
    static void init_shaders();
    static void delete_shaders();

    /// Handle into the program (null while it doesn't exist); owns nothing.
    static Shader_prog* g_shader;
    static bool is_shaders_init;
    /// Number of live GlPick_FBO.
    static const int& nb_inst;
    static const char* src_vert;
    static const char* src_frag;
};
