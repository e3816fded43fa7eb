/*
 * Checks the whole path from shader text to a usable program: reading a file, inserting defines
 * and includes, compiling, attaching, linking, and setting uniforms on the current program. What
 * reached GL is read back from GL itself, while messages are caught from standard error. Most of
 * the calls tested return 1 on success and 0 on failure. A program has to be linked and then made
 * current before its uniforms are set; the death tests at the end check the assertion behind that
 * rule and the one on shader stages. A current GL context is needed.
 */
#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/geometry_shader_params.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The smallest sources that link together. Both uniforms feed the output colour, so the compiler
// can't drop them and the setters can find them.
const char* g_vert_src = "void main() { gl_Position = ftransform(); }\n";
const char* g_frag_src = "uniform vec4 color;\n"
                         "uniform float scale;\n"
                         "void main() { gl_FragColor = color * scale; }\n";

// Test cases run as parallel processes: each gets its own file names.
std::string temp_path(const std::string& name)
{
    return testing::TempDir() + "qv_shader_" + std::to_string(getpid()) + "_" + name;
}

// A file written for one test and removed when the test is done with it.
struct Temp_file
{
    // The stream closes at the end of the constructor, so the content is on disk before the test
    // opens the file.
    Temp_file(const std::string& name, const std::string& content) : path(temp_path(name))
    {
        std::ofstream f(path, std::ios::binary);
        f << content;
    }
    ~Temp_file() { std::remove(path.c_str()); }
    // A copy would remove the same file a second time, possibly while the other object still needs
    // it.
    Temp_file(const Temp_file&) = delete;
    Temp_file& operator=(const Temp_file&) = delete;

    const std::string path;
};

std::string read_back_source(const Shader& sh)
{
    GLint len = 0;
    glGetShaderiv(sh, GL_SHADER_SOURCE_LENGTH, &len);
    // GL's length counts the terminating null and is 0 when there is no source; the extra byte
    // keeps the buffer from being empty.
    std::vector<char> buf(size_t(len) + 1, '\0');
    GLsizei got = 0;
    glGetShaderSource(sh, GLsizei(buf.size()), &got, buf.data());
    // got leaves out the terminator, so the string holds exactly the source text.
    return std::string(buf.data(), size_t(got));
}

// Asks GL rather than the object, which shows shaders still attached after their slot was cleared.
// Holds at most 8 names, and GL promises no order, so callers compare the count or a single name.
std::vector<GLuint> attached(const Shader_prog& p)
{
    GLuint names[8];
    GLsizei n = 0;
    glGetAttachedShaders(p._id, 8, &n, names);
    return std::vector<GLuint>(names, names + n);
}

TEST(Text_file_read, reads_whole_file_or_null)
{
    const Temp_file file("text_file_read.txt", "abc\ndef");
    char* text = text_file_read(file.path.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc\ndef");
    // The caller owns the buffer and releases it with free, not delete.
    std::free(text);

    EXPECT_EQ(text_file_read(nullptr), nullptr);
    EXPECT_EQ(text_file_read(temp_path("no_such_file.glsl").c_str()), nullptr);
    const Temp_file empty("empty.glsl", "");
    EXPECT_EQ(text_file_read(empty.path.c_str()), nullptr);
    // A directory opens for reading but holds no text.
    EXPECT_EQ(text_file_read(testing::TempDir().c_str()), nullptr);
}

TEST(Shader, defines_come_first_in_name_order)
{
    Shader sh(GL_FRAGMENT_SHADER);
    sh.add_define("B", "2");
    sh.add_define("A", "0");
    sh.add_define("A", "1"); // replaces the first value
    const char* src = "void main() { gl_FragColor = vec4(A + B); }\n";
    EXPECT_EQ(sh.load_source(src), 1);
    EXPECT_EQ(sh.get_status(), 1);
    // B was added first but A comes first, with its second value. There is no version line here,
    // so the defines start the text and no line directive follows them.
    EXPECT_EQ(read_back_source(sh), std::string("#define A 1\n#define B 2\n") + src);
}

TEST(Shader, no_define_sends_the_source_unchanged)
{
    Shader sh(GL_VERTEX_SHADER);
    EXPECT_EQ(sh.load_source(g_vert_src), 1);
    EXPECT_EQ(read_back_source(sh), g_vert_src);
}

TEST(Shader, version_line_stays_first_with_defines)
{
    Shader sh(GL_FRAGMENT_SHADER);
    sh.add_define("TEXTURE_KD", "3");
    const char* src = "#version 150 compatibility\n"
                      "out vec4 col;\n"
                      "void main() { col = vec4(float(TEXTURE_KD)); }\n";
    EXPECT_EQ(sh.load_source(src), 1);
    EXPECT_EQ(read_back_source(sh), "#version 150 compatibility\n#define TEXTURE_KD 3\n#line 1\n"
                                    "out vec4 col;\n"
                                    "void main() { col = vec4(float(TEXTURE_KD)); }\n");
}

TEST(Shader, compile_error_log_keeps_file_line_numbers)
{
    Shader sh(GL_FRAGMENT_SHADER);
    sh.add_define("X", "1");
    sh.add_define("Y", "2");
    // The fault is on line 3 of the file.
    const char* src = "#version 150\n"
                      "out vec4 col;\n"
                      "void main() { col = undeclared_name; }\n";
    // Capturing starts just before the compile, so the log must be the only output for the check
    // at position 0 to hold.
    testing::internal::CaptureStderr();
    EXPECT_EQ(sh.load_source(src), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("error : shader compilation :\n"), 0u) << err;
    EXPECT_NE(err.find(":3("), std::string::npos) << err;
    EXPECT_EQ(sh.get_status(), 0);
}

TEST(Shader, log_line_numbers_by_language_version)
{
    // "#line" changed meaning in GLSL 3.30; the fault is on line 4 either way.
    for (const char* version :
         {"#version 120", "#version 150 compatibility", "#version 330", "#version 410"}) {
        SCOPED_TRACE(version);
        Shader sh(GL_FRAGMENT_SHADER);
        sh.add_define("X", "1");
        const std::string src = std::string(version) + "\n\n\nvoid main() { undeclared_name; }\n";
        testing::internal::CaptureStderr();
        EXPECT_EQ(sh.load_source(src.c_str()), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(":4("), std::string::npos) << err;
    }
}

/// What compiling the file writes on the standard error stream; the compile must fail.
std::string failed_compile_log(const std::string& path)
{
    Shader sh(GL_FRAGMENT_SHADER);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sh.load_file(path), 0);
    return testing::internal::GetCapturedStderr();
}

TEST(Shader, included_files_keep_their_own_line_numbers_in_the_log)
{
    // "#line" changed meaning in GLSL 3.30: both kinds of version keep the numbers.
    for (const char* version : {"#version 150 compatibility", "#version 410"}) {
        SCOPED_TRACE(version);
        const std::string name = "shared.glsl";
        const std::string main_text = std::string(version) + "\nout vec4 col;\n#include \"" +
                                      temp_path(name).substr(temp_path(name).rfind('/') + 1) +
                                      "\"\n\nvoid main() { col = colour(); FAULT }\n";
        std::string fixed = main_text;
        // Takes out the 6 characters of " FAULT", so that in the second case the included file
        // holds the only error.
        fixed.replace(fixed.find(" FAULT"), 6, "");
        {
            // The fault is on line 5 of the including file, source string 0.
            const Temp_file shared(name, "\nvec4 colour() { return vec4(1.0); }\n");
            const Temp_file file("main.frag", main_text);
            const std::string err = failed_compile_log(file.path);
            EXPECT_NE(err.find("0:5("), std::string::npos) << err;
        }
        {
            // In the included file, source string 1, line 2.
            const Temp_file shared(name, "\nvec4 colour() { FAULT }\n");
            const Temp_file file("main.frag", fixed);
            const std::string err = failed_compile_log(file.path);
            EXPECT_NE(err.find("1:2("), std::string::npos) << err;
        }
    }
}

TEST(Shader, an_include_that_cannot_be_read_is_reported_like_a_missing_file)
{
    const std::string missing = temp_path("missing_include.glsl");
    const std::string name = missing.substr(missing.rfind('/') + 1);
    const Temp_file file("includer.frag", "#include \"" + name + "\"\nvoid main() {}\n");
    testing::internal::CaptureStderr();
    // The constructor reads and compiles at once, so it prints the message itself, and the object
    // stays usable with status 0.
    Shader sh(file.path, GL_FRAGMENT_SHADER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error : could not read shader file :" + missing + "\n");
    EXPECT_EQ(sh.get_status(), 0);
}

TEST(Shader, file_constructor_compiles_and_missing_file_is_reported)
{
    const Temp_file file("ok.vert", g_vert_src);
    Shader ok(file.path, GL_VERTEX_SHADER);
    EXPECT_EQ(ok.get_status(), 1);
    EXPECT_EQ(ok.get_type(), GLuint(GL_VERTEX_SHADER));

    const std::string missing = temp_path("missing.vert");
    testing::internal::CaptureStderr();
    // A failed read still gives an object; callers learn of the failure from get_status, not from
    // an exception.
    Shader bad(missing, GL_VERTEX_SHADER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error : could not read shader file :" + missing + "\n");
    EXPECT_EQ(bad.get_status(), 0);

    // Offered to a program it is not attached and clears its stage's slot.
    Shader_prog prog;
    // Fills the vertex slot with a good shader first, so that the next call has something to
    // clear.
    EXPECT_EQ(prog.set_shader(ok), 1);
    EXPECT_EQ(prog.set_shader(bad), 0);
    // Only the program's own record is cleared: ok remains attached in GL, which is why the link
    // below still has a vertex shader.
    EXPECT_EQ(attached(prog), std::vector<GLuint>{GLuint(ok)});
    Shader fs(GL_FRAGMENT_SHADER);
    ASSERT_EQ(fs.load_source(g_frag_src), 1);
    EXPECT_EQ(prog.set_shader(fs), 1);
    // The vertex slot was cleared, but the fragment one is enough to link.
    EXPECT_EQ(prog.link(), 1);
}

TEST(Shader, load_file_reports_unreadable_and_empty_files)
{
    Shader sh(GL_FRAGMENT_SHADER);
    const Temp_file empty("empty.frag", "");
    testing::internal::CaptureStderr();
    // An empty file gives the same message as a missing one, so no empty source goes to the
    // compiler.
    EXPECT_EQ(sh.load_file(empty.path), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error : could not read shader file :" + empty.path + "\n");

    const Temp_file good("good.frag", g_frag_src);
    sh.add_define("UNUSED", "7");
    EXPECT_EQ(sh.load_file(good.path), 1);
    // Defines are inserted for text loaded from a file just as for load_source, whether or not the
    // shader uses them.
    EXPECT_EQ(read_back_source(sh), std::string("#define UNUSED 7\n") + g_frag_src);
}

TEST(Shader, a_moved_shader_owns_its_name_once)
{
    static_assert(is_move_only_v<Shader>, "one owner per shader name");
    auto from = std::make_unique<Shader>(GL_FRAGMENT_SHADER);
    from->add_define("SCALE", "2.0");
    // A Shader converts to its GL name, which is how it can be passed straight to GL functions in
    // these tests.
    const GLuint id = *from;
    Shader to(std::move(*from));
    EXPECT_EQ(GLuint(to), id);
    EXPECT_EQ(to.get_type(), GLuint(GL_FRAGMENT_SHADER));
    EXPECT_EQ(GLuint(*from), 0u);
    // Destroys the moved-from object while its successor lives; had it kept the name, the shader
    // would be deleted here.
    from.reset();
    EXPECT_TRUE(glIsShader(id)); // the moved-from object deleted nothing

    // The defines went with the shader.
    ASSERT_EQ(to.load_source("void main() { gl_FragColor = vec4(SCALE); }\n"), 1);
    EXPECT_EQ(read_back_source(to).rfind("#define SCALE 2.0\n", 0), 0u);

    // An assignment deletes the shader it replaces.
    Shader other(GL_VERTEX_SHADER);
    const GLuint replaced = other;
    other = std::move(to);
    // The old shader is attached to no program, so GL deletes it at once instead of only marking
    // it.
    EXPECT_FALSE(glIsShader(replaced));
    EXPECT_EQ(GLuint(other), id);
    EXPECT_EQ(other.get_type(), GLuint(GL_FRAGMENT_SHADER));
    // The compile status must move along with the name, without a new compile.
    EXPECT_EQ(other.get_status(), 1);
    EXPECT_EQ(GLuint(to), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Gives each test a freshly compiled vertex and fragment shader that link together. SetUp stops
// the test if either fails to compile, so a later failure points at the program code.
class Shader_prog_test : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(_vs.load_source(g_vert_src), 1);
        ASSERT_EQ(_fs.load_source(g_frag_src), 1);
    }
    void TearDown() override
    {
        // GL keeps a deleted program alive while it is current, so releasing it here stops it from
        // reaching the next test. The error check comes after, and so covers this call too.
        Shader_prog::unuse();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Shader _vs{GL_VERTEX_SHADER};
    Shader _fs{GL_FRAGMENT_SHADER};
};

TEST_F(Shader_prog_test, link_use_and_set_uniforms)
{
    Shader_prog prog(_vs, _fs);
    EXPECT_EQ(attached(prog).size(), 2u);
    EXPECT_EQ(prog.link(), 1);
    EXPECT_EQ(prog.get_status(), 1);
    EXPECT_EQ(prog.use(), 1);
    EXPECT_EQ(Shader_prog::currently_used(), int(prog._id));

    // The setters act on the current program, so use had to come first.
    EXPECT_EQ(prog.set_uniform("color", 0.5f, 0.25f, 1.f, 1.f), 1);
    EXPECT_EQ(prog.set_uniform("scale", 2.f), 1);
    GLfloat got[4] = {0, 0, 0, 0};
    glGetUniformfv(prog._id, glGetUniformLocation(prog._id, "color"), got);
    // Checks the second component, which differs from its neighbours and would reveal values in
    // the wrong order.
    EXPECT_EQ(got[1], 0.25f);
    glGetUniformfv(prog._id, glGetUniformLocation(prog._id, "scale"), got);
    EXPECT_EQ(got[0], 2.f);

    // Unknown names (and uniforms the compiler dropped) are refused silently.
    testing::internal::CaptureStderr();
    // Returning 0 without a message lets a caller set a uniform that the compiler has optimised
    // away.
    EXPECT_EQ(prog.set_uniform("no_such_uniform", 1), 0);
    EXPECT_EQ(prog.set_uniform("no_such_uniform", 1.f, 2.f, 3.f), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(Shader_prog::unuse(), 1);
    EXPECT_EQ(Shader_prog::currently_used(), 0);
    // 16 is the smallest number of vertex attributes GL allows an implementation to offer.
    EXPECT_GE(Shader_prog::get_max_attributes(), 16);
}

TEST_F(Shader_prog_test, shaders_may_die_after_link)
{
    Shader_prog prog;
    {
        Shader vs(GL_VERTEX_SHADER);
        Shader fs(GL_FRAGMENT_SHADER);
        ASSERT_EQ(vs.load_source(g_vert_src), 1);
        ASSERT_EQ(fs.load_source(g_frag_src), 1);
        EXPECT_EQ(prog.set_shaders(vs, fs), 1);
        // The link has to happen while both shaders are alive. Afterwards the program holds its
        // own executable code, so use and set_uniform work without them.
        EXPECT_EQ(prog.link(), 1);
    }
    EXPECT_EQ(prog.use(), 1);
    EXPECT_EQ(prog.set_uniform("scale", 1.f), 1);
}

TEST_F(Shader_prog_test, a_moved_program_owns_its_name_once)
{
    static_assert(is_move_only_v<Shader_prog>, "one owner per program name");
    auto from = std::make_unique<Shader_prog>(_vs, _fs);
    ASSERT_EQ(from->link(), 1);
    const GLuint id = from->_id;
    Shader_prog to(std::move(*from));
    EXPECT_EQ(to._id, id);
    EXPECT_EQ(from->_id, 0u);
    // The move takes the record of the shaders as well as the name, so a link on the empty object
    // returns 0.
    EXPECT_EQ(from->link(), 0); // no shader recorded any more
    from.reset();
    EXPECT_TRUE(glIsProgram(id)); // the moved-from object deleted and detached nothing
    // Both shaders are still attached, so destroying the moved-from object did not detach them
    // from the program it no longer owns.
    EXPECT_EQ(attached(to).size(), 2u);
    EXPECT_EQ(to.use(), 1);
    EXPECT_EQ(to.set_uniform("scale", 3.f), 1);
    Shader_prog::unuse();

    // An assignment deletes the program it replaces.
    Shader_prog other;
    const GLuint replaced = other._id;
    other = std::move(to);
    EXPECT_FALSE(glIsProgram(replaced));
    EXPECT_EQ(other._id, id);
    // The link status moves too, so the new owner needs no second link.
    EXPECT_EQ(other.get_status(), 1);
    EXPECT_EQ(to._id, 0u);
}

TEST_F(Shader_prog_test, matrix_uniform_transposes_row_major)
{
    Shader vs(GL_VERTEX_SHADER);
    ASSERT_EQ(vs.load_source("uniform mat4 M;\n"
                             "void main() { gl_Position = M * gl_Vertex; }\n"),
              1);
    Shader_prog prog(vs, _fs);
    ASSERT_EQ(prog.link(), 1);
    ASSERT_EQ(prog.use(), 1);
    float m[16];
    // Element i holds i, so each value tells its own position: in row-major order, row 1 starts
    // with 4.
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    EXPECT_EQ(prog.set_mat4x4("M", m, 1, true), 1);
    float got[16];
    glGetUniformfv(prog._id, glGetUniformLocation(prog._id, "M"), got);
    // GL returns columns, so got[1] is row 1 of column 0. With the transpose flag that is m[4] =
    // 4; without it the array is taken as columns already and m[1] = 1 comes back.
    EXPECT_EQ(got[1], 4.f); // column-major read-back of a row-major input
    EXPECT_EQ(prog.set_mat4x4("M", m, 1, false), 1);
    glGetUniformfv(prog._id, glGetUniformLocation(prog._id, "M"), got);
    EXPECT_EQ(got[1], 1.f);
}

TEST_F(Shader_prog_test, int_and_array_setters)
{
    Shader fs(GL_FRAGMENT_SHADER);
    ASSERT_EQ(
        fs.load_source("uniform int i1; uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4;\n"
                       "uniform int ia[3]; uniform float fa[2]; uniform vec2 f2;\n"
                       "void main() { gl_FragColor = vec4(i1 + i2.y + i3.z + i4.w + ia[2])"
                       " + vec4(fa[1] + f2.y); }\n"),
        1);
    // The source above reads a part of each uniform, since an unused one could be dropped and its
    // setter would return 0.
    Shader_prog prog(_vs, fs);
    ASSERT_EQ(prog.link(), 1);
    ASSERT_EQ(prog.use(), 1);
    int ia[3] = {4, 5, 6};
    float fa[2] = {0.5f, 1.5f};
    EXPECT_EQ(prog.set_uniform("i1", 1), 1);
    EXPECT_EQ(prog.set_uniform("i2", 1, 2), 1);
    EXPECT_EQ(prog.set_uniform("i3", 1, 2, 3), 1);
    EXPECT_EQ(prog.set_uniform("i4", 1, 2, 3, 4), 1);
    // An array is set by its bare name, with the number of elements before the pointer.
    EXPECT_EQ(prog.set_uniform("ia", 3, ia), 1);
    EXPECT_EQ(prog.set_uniform("fa", 2, fa), 1);
    EXPECT_EQ(prog.set_uniform("f2", 1.f, 2.f), 1);
    GLint gi[4];
    glGetUniformiv(prog._id, glGetUniformLocation(prog._id, "i4"), gi);
    EXPECT_EQ(gi[3], 4);
    // Asking for the last element by index shows that all three were sent, not just the first:
    // ia[2] is 6.
    glGetUniformiv(prog._id, glGetUniformLocation(prog._id, "ia[2]"), gi);
    EXPECT_EQ(gi[0], 6);
    GLfloat gf[2];
    glGetUniformfv(prog._id, glGetUniformLocation(prog._id, "fa[1]"), gf);
    EXPECT_EQ(gf[0], 1.5f);
}

TEST_F(Shader_prog_test, failed_link_prints_log_and_refuses_use)
{
    Shader vs(GL_VERTEX_SHADER);
    // Compiles, but the function is never defined: only the link fails.
    ASSERT_EQ(vs.load_source("vec4 undefined_function();\n"
                             "void main() { gl_Position = undefined_function(); }\n"),
              1);
    Shader_prog prog(vs, _fs);
    testing::internal::CaptureStderr();
    EXPECT_EQ(prog.link(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("error : linking program \n"), 0u) << err;
    // More than one character must follow the heading, so a log that is empty or just a newline
    // fails the test.
    EXPECT_GT(err.size(), std::string("error : linking program \n").size() + 1);
    EXPECT_NE(err.find("undefined_function"), std::string::npos) << err;

    Shader_prog other(_vs, _fs);
    ASSERT_EQ(other.link(), 1);
    // Makes another program current, so that the refused use below can be seen to leave it in
    // place.
    ASSERT_EQ(other.use(), 1);
    EXPECT_EQ(prog.use(), 0);
    EXPECT_EQ(Shader_prog::currently_used(), int(other._id));
}

TEST_F(Shader_prog_test, link_without_vertex_or_fragment_shader_does_nothing)
{
    Shader_prog empty;
    EXPECT_EQ(empty.link(), 0);

    Shader gs(GL_GEOMETRY_SHADER_EXT);
    ASSERT_EQ(gs.load_source("#version 150\n"
                             "layout(points) in; layout(points, max_vertices = 1) out;\n"
                             "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n"),
              1);
    Shader_prog geom_only;
    // A geometry shader is accepted into its slot, but link asks for a vertex or fragment shader
    // and returns 0 without one.
    EXPECT_EQ(geom_only.set_shader(gs), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(geom_only.link(), 0);
    // Nothing was given to the linker, so there is no log to print, unlike after a link that
    // failed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(geom_only.get_status(), 0);
}

TEST_F(Shader_prog_test, attributes_bind_at_link)
{
    Shader vs(GL_VERTEX_SHADER);
    ASSERT_EQ(vs.load_source("attribute vec3 inPosition;\n"
                             "void main() { gl_Position = vec4(inPosition, 1.0); }\n"),
              1);
    Shader_prog prog(vs, _fs);
    // GL applies an attribute binding at the next link, so this call must come before link to have
    // an effect.
    prog.bind_attribute("inPosition", 5);
    ASSERT_EQ(prog.link(), 1);
    EXPECT_EQ(prog.get_attribute_location("inPosition"), 5);
    // -1 is GL's answer for a name that is no active attribute.
    EXPECT_EQ(prog.get_attribute_location("absent"), -1);
}

TEST_F(Shader_prog_test, geometry_program_with_layout_in_source)
{
    Shader vs(GL_VERTEX_SHADER);
    Shader gs(GL_GEOMETRY_SHADER_EXT);
    Shader fs(GL_FRAGMENT_SHADER);
    // The shader never uses this define; it makes the loader insert text between the version line
    // and the layout lines, which must still compile.
    gs.add_define("NB_OUT", "4");
    ASSERT_EQ(vs.load_source("#version 150 compatibility\n"
                             "void main() { gl_Position = ftransform(); }\n"),
              1);
    ASSERT_EQ(gs.load_source("#version 150 compatibility\n"
                             "layout(triangles) in;\n"
                             "layout(triangle_strip, max_vertices = 256) out;\n"
                             "void main() {\n"
                             "  for (int i = 0; i < 3; ++i) {\n"
                             "    gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
                             "  EndPrimitive(); }\n"),
              1);
    ASSERT_EQ(fs.load_source("#version 150 compatibility\n"
                             "void main() { gl_FragColor = vec4(1.0); }\n"),
              1);
    Shader_prog prog;
    EXPECT_EQ(prog.set_shader(vs), 1);
    EXPECT_EQ(prog.set_shader(gs), 1);
    EXPECT_EQ(prog.set_shader(fs), 1);
    // Safe whether or not the driver offers the EXT entry point.
    set_geometry_shader_params(prog._id, GL_TRIANGLES, GL_TRIANGLE_STRIP, 256);
    ASSERT_EQ(prog.link(), 1);
    GLint n = 0, in = 0, out = 0;
    // The values given by the call and by the layout lines are the same, so these checks hold
    // whichever of the two the driver uses.
    glGetProgramiv(prog._id, GL_GEOMETRY_VERTICES_OUT, &n);
    glGetProgramiv(prog._id, GL_GEOMETRY_INPUT_TYPE, &in);
    glGetProgramiv(prog._id, GL_GEOMETRY_OUTPUT_TYPE, &out);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(in, GL_TRIANGLES);
    EXPECT_EQ(out, GL_TRIANGLE_STRIP);
}

TEST_F(Shader_prog_test, current_program_saver_restores_program)
{
    Shader_prog a(_vs, _fs), b(_vs, _fs);
    ASSERT_EQ(a.link(), 1);
    ASSERT_EQ(b.link(), 1);
    // Sets the program that the saver has to find when it is created in the block below.
    a.use();
    {
        // Records the current program on construction and puts it back when the block ends, so its
        // position before b.use() matters.
        GLCurrentProgrammSave save;
        b.use();
        EXPECT_EQ(Shader_prog::currently_used(), int(b._id));
    }
    EXPECT_EQ(Shader_prog::currently_used(), int(a._id));
}

void set_uniform_while_not_current()
{
    Shader vs(GL_VERTEX_SHADER);
    Shader fs(GL_FRAGMENT_SHADER);
    vs.load_source(g_vert_src);
    fs.load_source(g_frag_src);
    Shader_prog prog(vs, fs);
    prog.link();
    // Leaves no program current whatever the calls before did, so the setter's assertion must
    // fail.
    Shader_prog::unuse();
    prog.set_uniform("scale", 1.f);
}

// Passes the first shader as the vertex stage and the second as the fragment stage. No source is
// loaded, because the constructor checks the types alone.
void build_program(GLuint type_a, GLuint type_b)
{
    Shader a(type_a);
    Shader b(type_b);
    Shader_prog prog(a, b);
}

TEST(Shader_prog_death, setter_on_a_program_that_is_not_current)
{
    EXPECT_DEATH(set_uniform_while_not_current(),
                 "Assertion `Shader_prog::currently_used\\(\\) == \\(int\\)_id' failed");
}

TEST(Shader_prog_death, wrong_stage_in_the_two_shader_constructor)
{
    // Each call gets one stage wrong: here the first argument, in the next check the second, so
    // both assertions are reached.
    EXPECT_DEATH(build_program(GL_FRAGMENT_SHADER, GL_FRAGMENT_SHADER),
                 "Expected a vertex shader !\n.*Assertion `vs.get_type\\(\\) == 0x8B31' failed");
    EXPECT_DEATH(build_program(GL_VERTEX_SHADER, GL_VERTEX_SHADER),
                 "Expected a fragment shader !\n.*Assertion `fs.get_type\\(\\) == 0x8B30' failed");
}

} // namespace
