/*
 * Prepares the OpenGL state and objects that the process shares. init_opengl() is the entry point:
 * it prints the implementation's details, loads the programs, fills the quad buffer, then creates
 * the textures and the primitive shapes. The order matters, since the quad set-up uses the
 * dummy-quad program that load_shaders() has just built. Names of the created objects are kept in
 * globals.
 */
#include "rendering/opengl_stuff.hpp"

#include "global.hpp"
#include "rendering/phong_programs.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/gldirect_draw.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <cmath>
#include <cstdio>

using namespace EGl_tex;

GLuint g_gl_quad = 0;
GLuint g_gl_Tex[NB_TEX] = {0, 0, 0, 0, 0};

namespace {

// glGetString may return null, which printf must not receive for %s; an empty string takes its
// place.
const char* gl_string(GLenum name)
{
    const GLubyte* s = glAssert_val(glGetString(name));
    return s ? reinterpret_cast<const char*>(s) : "";
}

/// Binds `tex` to GL_TEXTURE_2D of the active unit with these wrap and filters on both axes.
void setup_tex(GLuint tex, GLint wrap, GLint filter)
{
    glAssert(glBindTexture(GL_TEXTURE_2D, tex));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
}

// Fills the global shape handles from g_primitive_printer. The _lr shapes repeat a call with
// smaller counts, such as 10 instead of 100 for the sphere. Circles get an angle of 2*pi and arcs
// get pi.
void init_primitives()
{
    const float pi = float(M_PI);
    g_sphere_lr_vbo = g_primitive_printer.init_sphere(1.f, 10);
    g_sphere_vbo = g_primitive_printer.init_sphere(1.f, 100);
    g_circle_vbo = g_primitive_printer.init_circle(1.f, 50, 2.f * pi);
    g_arc_circle_vbo = g_primitive_printer.init_arc_circle(1.f, 25, pi);
    g_circle_lr_vbo = g_primitive_printer.init_circle(1.f, 10, 2.f * pi);
    g_arc_circle_lr_vbo = g_primitive_printer.init_arc_circle(1.f, 5, pi);
    g_grid_vbo = g_primitive_printer.init_grid(1.f, 1.f, 16, 16);
    g_cylinder_vbo = g_primitive_printer.init_cylinder(1.f, 1.f, 50, 50);
    g_cylinder_cage_vbo = g_primitive_printer.init_cylinder_cage(1.f, 1.f, 200, 6);
    g_cube_vbo = g_primitive_printer.init_cube();
}

} // namespace

void print_opengl_infos()
{
    std::printf("\n --- OPENGL INFOS ---\n");
    std::printf("Implementation vendor : %s\n", gl_string(GL_VENDOR));
    std::printf("Renderer : %s\n", gl_string(GL_RENDERER));
    std::printf("Opengl version : %s\n", gl_string(GL_VERSION));
    std::printf("Shader version : %s\n", gl_string(GL_SHADING_LANGUAGE_VERSION));
    std::printf("maximum attributes per vertex : %d\n", Shader_prog::get_max_attributes());
    std::printf("\n --- END OPENGL INFOS ---\n\n");
    // Flushed at once so that the details are already out if a later start-up step stops the
    // program.
    std::fflush(stdout);
}

// The guarded calls keep their text as written: it is what an error report shows.
// clang-format off
void init_opengl()
{
    print_opengl_infos();

    // The handles are cleared before loading, because load_shaders() is what fills them; the other
    // way round would lose the new programs.
    init_shaders_ptr_to_zero();
    load_shaders();

    // Position and texture coordinates are interleaved: four floats make a 16-byte vertex, with s
    // and t starting at byte 8. The stride and offsets of the pointer calls below must follow this
    // layout.
    const GLfloat display_quad[16] = {
        // x,   y,   s,   t
         1.f,  1.f, 1.f, 1.f,
         1.f, -1.f, 1.f, 0.f,
        -1.f, -1.f, 0.f, 0.f,
        -1.f,  1.f, 0.f, 1.f};
    glAssert(glGenBuffers(1, &g_gl_quad));
    glAssert(glBindBuffer(GL_ARRAY_BUFFER, g_gl_quad));
    glAssert(glBufferData(GL_ARRAY_BUFFER, 16*sizeof(GLfloat), display_quad, GL_STATIC_DRAW));

    // Unguarded queries: a dummy-quad program that didn't link makes them fail,
    // which the uniform call below reports.
    g_dummy_quad_shader->use();
    const GLint vertex_coord = glGetAttribLocation(g_dummy_quad_shader->_id, "vertex_coord");
    const GLint tex_sampler = glGetUniformLocation(g_dummy_quad_shader->_id, "tex_sampler");
    // glUniform1i acts on the current program, hence the use() above. The sampler reads texture
    // unit 0.
    glAssert(glUniform1i(tex_sampler,0));
    glAssert(glEnableVertexAttribArray(vertex_coord));
    glAssert(glVertexAttribPointer(vertex_coord, 2, GL_FLOAT, GL_FALSE, 16, 0));
    glAssert(glTexCoordPointer(2, GL_FLOAT, 16, (GLvoid*)8));
    // The pointers set above have already captured the quad buffer, so unbinding it here does not
    // detach them.
    glAssert(glBindBuffer(GL_ARRAY_BUFFER, 0));
    glAssert(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    glAssert(glDisableVertexAttribArray(vertex_coord));
    Shader_prog::unuse();
    glAssert(glActiveTexture(GL_TEXTURE0));

    {
        // Limited to this block: the switch for 2D texturing returns to its former value at the
        // closing brace. Depth testing and line smoothing are not covered by the saver and stay
        // on.
        GLEnabledSave save_tex2d(GL_TEXTURE_2D, true, GL_TRUE);
        glAssert(glEnable(GL_DEPTH_TEST));

        glAssert(glGenTextures(NB_TEX, g_gl_Tex));
        setup_tex(g_gl_Tex[COLOR], GL_CLAMP, GL_LINEAR);
        // A 0 by 0 image with null data fixes the format but holds no texels; real storage needs
        // another glTexImage2D call.
        glAssert(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0));
        setup_tex(g_gl_Tex[DEPTH], GL_CLAMP, GL_LINEAR);
        glAssert(glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 0, 0, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 0));
        setup_tex(g_gl_Tex[NORMAL_MAP], GL_CLAMP, GL_LINEAR);
        glAssert(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0));
        // NOISE is set up on unit 2 and stays bound there, as the unbind further down affects unit
        // 0 only. NOISE and MAP get their wrap and filter modes here but no image.
        glActiveTexture(GL_TEXTURE2);
        setup_tex(g_gl_Tex[NOISE], GL_REPEAT, GL_LINEAR);
        // Enabling GL_TEXTURE_2D is a per-unit state, so unit 0 has to be active again before the
        // saver restores it.
        glActiveTexture(GL_TEXTURE0);
        setup_tex(g_gl_Tex[MAP], GL_REPEAT, GL_LINEAR);
        glAssert(glBindTexture(GL_TEXTURE_2D, 0));

        glAssert(glEnable(GL_LINE_SMOOTH));

        GlDirect_draw::init_shader();
        init_primitives();
    }
}
// clang-format on
