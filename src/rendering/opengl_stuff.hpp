#pragma once

// The one-time OpenGL set-up of the process, run by the hidden widget whose
// context every viewport shares: it prints the implementation's details, builds
// the process-wide programs and the shared primitive shapes, and makes a screen
// quad and five auxiliary textures. Everything made here lives until exit.

#include "utils/gl_utils/gl_includes.hpp"

namespace EGl_tex {
/// Indices into g_gl_Tex.
enum Tex_t { COLOR = 0, DEPTH, MAP, NORMAL_MAP, NOISE, NB_TEX };
} // namespace EGl_tex

/// Buffer of the screen quad: four vertices of x, y, s, t.
extern GLuint g_gl_quad;
/// Auxiliary 2D textures, by EGl_tex::Tex_t; nothing draws with them yet.
extern GLuint g_gl_Tex[EGl_tex::NB_TEX];

/// Requires a current context with GLEW started; called once per process. Leaves
/// depth testing and line smoothing on, GL_TEXTURE_2D as it was, unit 0 active
/// with no 2D texture, no program current and no array or element buffer bound.
/// Shader files that are missing or fail are reported and start-up goes on,
/// except the dummy-quad pair, without which it stops on a guarded call.
void init_opengl();

/// Writes the vendor, renderer, versions and vertex-attribute limit on the
/// standard output between two banners.
void print_opengl_infos();
