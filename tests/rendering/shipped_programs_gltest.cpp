// Every GLSL program the project ships, compiled and linked on this driver from
// the files of the shaders folder the way the program builds it: a shader
// regression (an error, a warning, a lost uniform) fails here and not in a
// viewport. Add a row for each new program.

#include "support/gl_test_env.hpp"
#include "utils/gl_utils/geometry_shader_params.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs one parameterised test per row of a table of shader programs. A row lists the stages, the
// defines and the geometry settings, plus the uniform and attribute names that must survive
// linking. The test turns each row into shader objects attached to one program, sets the geometry
// parameters, links, then queries the program to compare it with the row. Compiling needs the
// defines beforehand, and linking needs the geometry parameters beforehand, so the order of the
// steps matters.
struct Stage
{
    GLenum type;
    const char* file; ///< below the shaders folder
};

struct Shipped_program
{
    // Also becomes the suffix of the generated test, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name; ///< test name
    std::vector<Stage> stages;
    std::vector<std::pair<std::string, std::string>> defines; ///< given to every stage
    /// With a geometry stage: input and output primitives and vertex count,
    /// as set through the program parameters (and declared in the source).
    GLint gs_in, gs_out, gs_max_vertices;
    std::vector<const char*> uniforms;   ///< must stay active: their setters would be ignored
    std::vector<const char*> attributes; ///< must stay active
};

const std::vector<std::pair<std::string, std::string>> g_kd = {{"TEXTURE_KD", "3"}};
const std::vector<std::pair<std::string, std::string>> g_kd_bump = {{"TEXTURE_KD", "3"},
                                                                    {"TEXTURE_BUMP", "5"}};

// The variants share the same three files and geometry settings; only the defines change what is
// compiled, and with them the names a row can expect to be active.
Shipped_program phong(const char* name,
                      const std::vector<std::pair<std::string, std::string>>& defines,
                      std::vector<const char*> uniforms, std::vector<const char*> attributes)
{
    return {name,
            {{GL_VERTEX_SHADER, "phong.vert"},
             {GL_GEOMETRY_SHADER_EXT, "phong.geom"},
             {GL_FRAGMENT_SHADER, "phong.frag"}},
            defines,
            GL_TRIANGLES,
            GL_TRIANGLE_STRIP,
            256,
            uniforms,
            attributes};
}

// The three zeros stand for "no geometry stage": the test reads a vertex count of 0 as a reason to
// skip both setting and checking the geometry parameters.
Shipped_program vert_frag(const char* name, const char* vert, const char* frag,
                          std::vector<const char*> uniforms,
                          std::vector<const char*> attributes = {})
{
    return {
        name,      {{GL_VERTEX_SHADER, vert}, {GL_FRAGMENT_SHADER, frag}}, {}, 0, 0, 0, uniforms,
        attributes};
}

const std::vector<Shipped_program>& shipped_programs()
{
    // Rows are filled by position, so a field added or moved in the struct must be matched in each
    // brace list here and in both helpers.
    static const std::vector<Shipped_program> programs = {
        // Variants 0 and 3 of the start-up are both this one.
        phong("phong_plain", {}, {}, {}),
        phong("phong_diffuse_map", g_kd, {"map_Kd"}, {}),
        phong("phong_diffuse_and_bump_maps", g_kd_bump, {"map_Kd", "map_Bump"}, {"attr_Tangent"}),
        vert_frag("ssao", "ssao.vert", "ssao.frag", {"depth_tex", "normal_tex", "noise_tex"}),
        vert_frag("normal_map", "normal_map.vert", "normal_map.frag", {}),
        vert_frag("dummy_quad", "dummy_quad.vert", "dummy_quad.frag", {"tex_sampler"},
                  {"vertex_coord"}),
        vert_frag("peeling_init", "peeling/front_peeling_init_vertex.glsl",
                  "peeling/front_peeling_init_fragment.glsl", {"BaseDepthTex", "base_alpha"}),
        vert_frag("peeling_peel", "peeling/front_peeling_peel_vertex.glsl",
                  "peeling/front_peeling_peel_fragment.glsl",
                  {"DepthTex", "BaseDepthTex", "base_alpha"}),
        vert_frag("peeling_blend", "peeling/front_peeling_blend_vertex.glsl",
                  "peeling/front_peeling_blend_fragment.glsl", {"TempTex"}),
        vert_frag("peeling_final", "peeling/front_peeling_final_vertex.glsl",
                  "peeling/front_peeling_final_fragment.glsl", {"ColorTex", "BackgroundTex"}),
        {"marching_cubes",
         {{GL_VERTEX_SHADER, "marching_cubes/mcubes.vs"},
          {GL_GEOMETRY_SHADER_EXT, "marching_cubes/mcubes.gs"},
          {GL_FRAGMENT_SHADER, "marching_cubes/mcubes.fs"}},
         {},
         GL_POINTS,
         GL_TRIANGLE_STRIP,
         16,
         {"dataFieldTex", "edgeTableTex", "triTableTex", "isolevel", "dataStep", "world_size",
          "world_start", "vertDecals[0]", "vertDecals[7]"},
         {}},
        {"marching_cubes_captured",
         {{GL_VERTEX_SHADER, "marching_cubes/mcubes_captured.vs"},
          {GL_GEOMETRY_SHADER_EXT, "marching_cubes/mcubes_captured.gs"},
          {GL_FRAGMENT_SHADER, "marching_cubes/mcubes.fs"}},
         {},
         GL_TRIANGLES,
         GL_TRIANGLE_STRIP,
         3,
         {},
         {}},
    };
    return programs;
}

/// The info log of a shader or program, read through its `get_iv` and `get_log` calls.
template <class Get_iv, class Get_log>
std::string info_log(GLuint id, Get_iv get_iv, Get_log get_log)
{
    // Stays 0 if the query fails, which then yields an empty log.
    GLint len = 0;
    get_iv(id, GL_INFO_LOG_LENGTH, &len);
    // The length GL reports counts the terminating null: a two-character log gives 3, so the
    // buffer has room for the terminator. The clamp keeps a negative length from turning into a
    // huge size.
    std::string log(size_t(std::max(len, 0)), '\0');
    if (len > 0) get_log(id, len, nullptr, &log[0]);
    // Going through the C string cuts at the first null. A reported length of 1, just the
    // terminator, therefore compares equal to "" instead of being a one-character string.
    return log.c_str();
}

GLint program_int(GLuint id, GLenum what)
{
    // A failed query leaves -1 in place, which matches no primitive type or vertex count in the
    // table.
    GLint v = -1;
    glGetProgramiv(id, what, &v);
    return v;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failing row would be printed as raw bytes.
void PrintTo(const Shipped_program& p, std::ostream* os)
{
    *os << p.name;
}

class Shipped_programs : public testing::TestWithParam<Shipped_program>
{
};

TEST_P(Shipped_programs, compile_and_link_without_a_message)
{
    const Shipped_program& p = GetParam();
    Shader_prog prog;
    // Keeps the shader objects alive until after the link and the checks.
    std::vector<std::unique_ptr<Shader>> shaders;
    for (const Stage& stage : p.stages) {
        shaders.push_back(std::make_unique<Shader>(stage.type));
        Shader& sh = *shaders.back();
        // Defines go in before the file is loaded, as they have to be part of the source that gets
        // compiled.
        for (const auto& d : p.defines)
            sh.add_define(d.first, d.second);
        EXPECT_EQ(sh.load_file(std::string(QV_SHADERS_DIR) + "/" + stage.file), 1) << stage.file;
        EXPECT_EQ(info_log(sh, glGetShaderiv, glGetShaderInfoLog), "") << stage.file;
        EXPECT_EQ(prog.set_shader(sh), 1) << stage.file;
    }
    // Geometry parameters set on a program take effect at its next link, so this has to come
    // before it.
    if (p.gs_max_vertices > 0)
        set_geometry_shader_params(prog._id, p.gs_in, p.gs_out, p.gs_max_vertices);
    // Stage failures above let the loop go on, so one run reports the messages of all stages; a
    // failed link ends the test, since the queries below need a linked program.
    ASSERT_EQ(prog.link(), 1);
    EXPECT_EQ(info_log(prog._id, glGetProgramiv, glGetProgramInfoLog), "");

    if (p.gs_max_vertices > 0) {
        EXPECT_EQ(program_int(prog._id, GL_GEOMETRY_INPUT_TYPE), p.gs_in);
        EXPECT_EQ(program_int(prog._id, GL_GEOMETRY_OUTPUT_TYPE), p.gs_out);
        EXPECT_EQ(program_int(prog._id, GL_GEOMETRY_VERTICES_OUT), p.gs_max_vertices);
    }
    // A uniform the linker dropped has location -1. Array elements are looked up by index: finding
    // "vertDecals[7]" shows that at least eight elements remain active.
    for (const char* u : p.uniforms)
        EXPECT_NE(glGetUniformLocation(prog._id, u), -1) << "uniform " << u;
    for (const char* a : p.attributes)
        EXPECT_NE(glGetAttribLocation(prog._id, a), -1) << "attribute " << a;
    // Catches errors raised by calls whose results are not checked above, such as setting the
    // geometry parameters.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Shaders_folder, Shipped_programs, testing::ValuesIn(shipped_programs()),
                         [](const testing::TestParamInfo<Shipped_program>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
