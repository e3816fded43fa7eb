// The one-time OpenGL start-up, run once per test program (each CTest entry is
// a process of its own) from a shaders folder that lacks the ssao pair.

#include "rendering/opengl_stuff.hpp"

#include "global.hpp"
#include "meshes/mesh_gl_fixture.hpp"
#include "rendering/phong_programs.hpp"
#include "support/gl_test_env.hpp"
#include "support/scratch_dir.hpp"
#include "utils/gl_utils/gldirect_draw.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

using Mesh_gl_fixture::get_int;

namespace {

// Needs a current GL context: without one glGetString returns null, from which no std::string can
// be built.
std::string gl_text(GLenum what)
{
    return reinterpret_cast<const char*>(glGetString(what));
}

// The start-up runs once, in SetUpTestSuite, and the tests inspect what it left: captured text,
// global programs, textures, buffers and GL state. A test that changes a binding or the active
// unit puts it back, so the others do not depend on the order.
class Opengl_startup : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Works on a copy, so removing the two files leaves the project's own shader folder as it
        // is.
        _shaders = new Scratch_dir();
        std::filesystem::copy(QV_SHADERS_DIR, _shaders->folder(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(_shaders->dir() + "ssao.vert");
        std::filesystem::remove(_shaders->dir() + "ssao.frag");
        // Has to be set before init_opengl, which reads the shader files through this folder.
        g_shaders_dir = _shaders->folder();

        // Depth test and line smoothing start switched off, so finding them on later proves that
        // the start-up enabled them.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LINE_SMOOTH);
        // Both streams are captured around this one call and kept in the static strings for the
        // tests that compare them.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        init_opengl();
        *_err = testing::internal::GetCapturedStderr();
        *_out = testing::internal::GetCapturedStdout();
    }

    static void TearDownTestSuite()
    {
        // Programs are erased before their pointers are zeroed; the other way round the pointers
        // would be lost and the programs would leak.
        erase_shaders();
        init_shaders_ptr_to_zero();
        GlDirect_draw::erase_shader();
        glDeleteTextures(EGl_tex::NB_TEX, g_gl_Tex);
        glDeleteBuffers(1, &g_gl_quad);
        g_shaders_dir = "./shaders";
        // The folder goes last, once the global path no longer names it.
        delete _shaders;
    }

    static Scratch_dir* _shaders;
    static std::unique_ptr<std::string> _out, _err;
};

Scratch_dir* Opengl_startup::_shaders = nullptr;
// The strings are allocated before any test runs, because SetUpTestSuite assigns through the
// pointers without creating them.
std::unique_ptr<std::string> Opengl_startup::_out = std::make_unique<std::string>();
std::unique_ptr<std::string> Opengl_startup::_err = std::make_unique<std::string>();

TEST_F(Opengl_startup, prints_the_implementation_block)
{
    const std::string expected =
        "\n --- OPENGL INFOS ---\n"
        "Implementation vendor : " +
        gl_text(GL_VENDOR) + "\nRenderer : " + gl_text(GL_RENDERER) +
        "\nOpengl version : " + gl_text(GL_VERSION) +
        "\nShader version : " + gl_text(GL_SHADING_LANGUAGE_VERSION) +
        "\nmaximum attributes per vertex : " + std::to_string(get_int(GL_MAX_VERTEX_ATTRIBS)) +
        "\n\n --- END OPENGL INFOS ---\n\n";
    // Compares the whole captured output, so one extra line printed anywhere in the start-up fails
    // the test too.
    EXPECT_EQ(*_out, expected);
    // This driver's values, as the block shows them on the CI machine.
    EXPECT_NE(_out->find("Renderer : llvmpipe"), std::string::npos);
    // The newline closes the number, so that 160 would not match.
    EXPECT_NE(_out->find("maximum attributes per vertex : 16\n"), std::string::npos);
}

TEST_F(Opengl_startup, a_missing_ssao_pair_is_reported_and_the_rest_is_built)
{
    // Again the complete stream: the vertex file is reported before the fragment file, and no
    // other message may appear.
    EXPECT_EQ(*_err, "error : could not read shader file :" + g_shaders_dir +
                         "/ssao.vert\n"
                         "error : could not read shader file :" +
                         g_shaders_dir + "/ssao.frag\n");
    ASSERT_NE(g_ssao_shader, nullptr);
    // A program whose files are missing still exists as an object; only its status of 0 tells that
    // it cannot be used.
    EXPECT_EQ(g_ssao_shader->get_status(), 0);
    for (Shader_prog* p : {g_normal_map_shader, g_dummy_quad_shader, g_phong_list[0],
                           g_phong_list[1], g_phong_list[2], g_phong_list[3]}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->get_status(), 1);
    }
    // A set drops duplicates, so a size of 4 means that no two variants share one program object.
    std::set<Shader_prog*> distinct(std::begin(g_phong_list), std::end(g_phong_list));
    EXPECT_EQ(distinct.size(), 4u);
}

TEST_F(Opengl_startup, fills_the_primitive_cache_in_table_order)
{
    struct Shape
    {
        Prim_id var;
        VBO_primitives::Prim_type type;
        // Counts whole primitives, not vertices: the cube has 6 quads.
        int nb_elt;
    };
    // The table is filled when the test runs, after the start-up has assigned the global ids it
    // reads.
    const Shape shapes[] = {
        {g_sphere_lr_vbo, VBO_primitives::TRIANGLES, 180},
        {g_sphere_vbo, VBO_primitives::TRIANGLES, 19800},
        {g_circle_vbo, VBO_primitives::LINES, 50},
        {g_arc_circle_vbo, VBO_primitives::LINES, 24},
        {g_circle_lr_vbo, VBO_primitives::LINES, 10},
        {g_arc_circle_lr_vbo, VBO_primitives::LINES, 4},
        {g_grid_vbo, VBO_primitives::LINES, 34},
        {g_cylinder_vbo, VBO_primitives::TRIANGLES, 5100},
        {g_cylinder_cage_vbo, VBO_primitives::LINES, 406},
        {g_cube_vbo, VBO_primitives::QUADS, 6},
    };
    // Must hold before the loop, which asks the printer for ids 0 to 9.
    ASSERT_EQ(g_primitive_printer.nb_primitives(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // The ids have to be consecutive from 0 in this order, so a shape inserted in the middle
        // shifts the ones after it.
        EXPECT_EQ(shapes[i].var, i);
        EXPECT_EQ(g_primitive_printer.get_type(i), shapes[i].type);
        EXPECT_EQ(g_primitive_printer.get_nb_elt(i), shapes[i].nb_elt);
    }
}

TEST_F(Opengl_startup, leaves_the_state_it_promises)
{
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(get_int(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(get_int(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // Texture binding and the GL_TEXTURE_2D switch belong to a texture unit, so unit 2 is asked
    // separately: it keeps the noise texture bound, with texturing off.
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), GLint(g_gl_Tex[EGl_tex::NOISE]));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Back to unit 0, which this test itself expects to find active on entry.
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Opengl_startup, sets_up_the_screen_quad_and_its_arrays)
{
    ASSERT_TRUE(glIsBuffer(g_gl_quad));
    float quad[16] = {};
    glBindBuffer(GL_ARRAY_BUFFER, g_gl_quad);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Four corners of x, y, u, v, where u = (x + 1) / 2 and v = (y + 1) / 2: the corner (1, -1)
    // has texture coordinates (1, 0).
    const float expected[16] = {1, 1, 1, 1, 1, -1, 1, 0, -1, -1, 0, 0, -1, 1, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(quad[i], expected[i]) << i;

    // The attribute and texture-coordinate arrays point into it, disabled.
    const GLint attr = glGetAttribLocation(g_dummy_quad_shader->_id, "vertex_coord");
    ASSERT_NE(attr, -1);
    GLint v = -1;
    glGetVertexAttribiv(attr, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &v);
    EXPECT_EQ(v, GL_FALSE);
    glGetVertexAttribiv(attr, GL_VERTEX_ATTRIB_ARRAY_SIZE, &v);
    EXPECT_EQ(v, 2);
    glGetVertexAttribiv(attr, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &v);
    // Four floats of 4 bytes each lie between one corner and the next.
    EXPECT_EQ(v, 16);
    glGetVertexAttribiv(attr, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &v);
    // GL records the buffer when the array pointer is set, so it is still known here although
    // GL_ARRAY_BUFFER is now unbound.
    EXPECT_EQ(v, GLint(g_gl_quad));
    EXPECT_EQ(get_int(GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING), GLint(g_gl_quad));
    EXPECT_EQ(get_int(GL_TEXTURE_COORD_ARRAY_STRIDE), 16);
    void* offset = nullptr;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &offset);
    // The texture coordinates start after the two position floats, 2 × 4 = 8 bytes in.
    EXPECT_EQ(reinterpret_cast<size_t>(offset), 8u);

    GLint sampler = -1;
    glGetUniformiv(g_dummy_quad_shader->_id,
                   glGetUniformLocation(g_dummy_quad_shader->_id, "tex_sampler"), &sampler);
    // The sampler reads from texture unit 0.
    EXPECT_EQ(sampler, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Opengl_startup, makes_the_five_textures)
{
    struct Tex
    {
        int index;
        GLint wrap;
        GLint internal_format; ///< of the 0 × 0 level 0; 0: no image
    };
    const Tex textures[] = {
        {EGl_tex::COLOR, GL_CLAMP, GL_RGBA}, {EGl_tex::DEPTH, GL_CLAMP, GL_DEPTH_COMPONENT24},
        {EGl_tex::MAP, GL_REPEAT, 0},        {EGl_tex::NORMAL_MAP, GL_CLAMP, GL_RGBA},
        {EGl_tex::NOISE, GL_REPEAT, 0},
    };
    for (const Tex& t : textures) {
        SCOPED_TRACE(t.index);
        const GLuint id = g_gl_Tex[t.index];
        // Asked before binding, since a generated name becomes a texture only when first bound;
        // binding it here first would make the check pass regardless.
        ASSERT_TRUE(glIsTexture(id));
        glBindTexture(GL_TEXTURE_2D, id);
        GLint v = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
        EXPECT_EQ(v, t.wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
        EXPECT_EQ(v, t.wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        // GL's default minifying filter needs mipmaps, so GL_LINEAR has to have been set
        // explicitly.
        EXPECT_EQ(v, GL_LINEAR);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
        EXPECT_EQ(v, GL_LINEAR);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &v);
        EXPECT_EQ(v, 0);
        // A texture without an image has no format worth comparing; only its zero width is
        // checked.
        if (t.internal_format != 0) {
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &v);
            EXPECT_EQ(v, t.internal_format);
        }
    }
    // The start-up state test expects nothing bound on unit 0.
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Without the dummy-quad program (neither file: with one stage it would still
// link here) its set-up fails, and the start-up stops on the call that reports it.
void start_without_dummy_quad()
{
    Scratch_dir shaders;
    std::filesystem::copy(QV_SHADERS_DIR, shaders.folder(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(shaders.dir() + "dummy_quad.vert");
    std::filesystem::remove(shaders.dir() + "dummy_quad.frag");
    g_shaders_dir = shaders.folder();
    // The information block is not wanted here. Not captured: GoogleTest keeps a captured
    // stream in a file under /tmp, which this dying process could not remove.
    std::fflush(stdout);
    // Only stdout is silenced; the death test matches what the child writes to stderr.
    EXPECT_NE(std::freopen("/dev/null", "w", stdout), nullptr);
    init_opengl();
}

TEST(Opengl_startup_death, stops_without_the_dummy_quad_program)
{
    // The statement runs in a child process, so its changed shader folder and half-finished
    // start-up do not reach this one. The pattern wants the read error first and the failing GL
    // call later, with any lines in between; the parentheses of the call are escaped because they
    // would otherwise form a group.
    EXPECT_DEATH(start_without_dummy_quad(),
                 "could not read shader file :.*dummy_quad.frag\n(.|\n)*"
                 "Source code : __glewUniform1i\\(tex_sampler,0\\)");
}

} // namespace
