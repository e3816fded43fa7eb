/*
 * Loads the start-up programs from the project's shader folder and looks at what GL actually
 * received: the source text of each attached stage, the geometry layout and the link status. The
 * programs are globals, so the fixture loads them before each test and erases them afterwards. The
 * remaining tests cover the enable and disable pair of the dummy-quad program and a direct
 * initShaders call.
 */
#include "rendering/phong_programs.hpp"

#include "global.hpp"
#include "meshes/mesh_gl_fixture.hpp"
#include "support/gl_test_env.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using Mesh_gl_fixture::get_int;

namespace {

class Start_up_programs : public testing::Test
{
protected:
    void SetUp() override
    {
        g_shaders_dir = QV_SHADERS_DIR;
        // Clears the global pointers before loading, so no value from earlier code is taken for a
        // program.
        init_shaders_ptr_to_zero();
        load_shaders();
    }
    void TearDown() override
    {
        erase_shaders();
        init_shaders_ptr_to_zero();
        g_shaders_dir = "./shaders";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};

// The defines reach every stage of a variant after its #version line, in name order.
TEST_F(Start_up_programs, phong_variants_get_their_defines_and_geometry_layout)
{
    const char* defines[4] = {"", "#define TEXTURE_KD 3\n",
                              "#define TEXTURE_BUMP 5\n#define TEXTURE_KD 3\n", ""};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(g_phong_list[i], nullptr);
        const GLuint prog = g_phong_list[i]->_id;
        EXPECT_EQ(g_phong_list[i]->get_status(), 1);
        // Room for one more than the three expected stages, so an extra one would show in the
        // count.
        GLuint shaders[4] = {0, 0, 0, 0};
        GLsizei n = 0;
        glGetAttachedShaders(prog, 4, &n, shaders);
        ASSERT_EQ(n, 3);
        for (int s = 0; s < n; ++s) {
            // 65536 zeroed characters; GL ends the copied source with a null, and a longer one
            // would be cut, which does not matter as only its start is compared.
            std::vector<char> src(1 << 16);
            glGetShaderSource(shaders[s], GLsizei(src.size()), nullptr, src.data());
            const std::string text(src.data());
            EXPECT_EQ(
                text.rfind(std::string("#version 150 compatibility\n") + defines[i] + "#line", 0),
                0u)
                << text.substr(0, 120);
        }
        GLint v = -1;
        glGetProgramiv(prog, GL_GEOMETRY_INPUT_TYPE, &v);
        EXPECT_EQ(v, GL_TRIANGLES);
        glGetProgramiv(prog, GL_GEOMETRY_OUTPUT_TYPE, &v);
        EXPECT_EQ(v, GL_TRIANGLE_STRIP);
        glGetProgramiv(prog, GL_GEOMETRY_VERTICES_OUT, &v);
        EXPECT_EQ(v, 256);
    }
    for (Shader_prog* p : {g_ssao_shader, g_normal_map_shader, g_dummy_quad_shader}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->get_status(), 1);
    }
}

TEST_F(Start_up_programs, dummy_quad_program_switches_its_attribute_array)
{
    const GLint attr = g_dummy_quad_shader->get_attribute_location("vertex_coord");
    ASSERT_NE(attr, -1);
    // Takes no argument: it works on the global program and switches that program's array on
    // together with it.
    EnableProgram();
    EXPECT_EQ(get_int(GL_CURRENT_PROGRAM), GLint(g_dummy_quad_shader->_id));
    GLint on = -1;
    glGetVertexAttribiv(attr, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    EXPECT_EQ(on, GL_TRUE);
    DisableProgram();
    EXPECT_EQ(get_int(GL_CURRENT_PROGRAM), 0);
    glGetVertexAttribiv(attr, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    EXPECT_EQ(on, GL_FALSE);
}

TEST_F(Start_up_programs, init_shaders_takes_its_paths_as_given)
{
    Shader_prog* prog = nullptr;
    initShaders(&prog, g_shaders_dir + "/normal_map.vert", g_shaders_dir + "/normal_map.frag");
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(prog->get_status(), 1);
    // This program is held by the local pointer alone, so erase_shaders in TearDown would not
    // release it.
    delete prog;
}

} // namespace
