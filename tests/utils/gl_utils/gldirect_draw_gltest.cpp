/*
 * Checks an emulation of immediate-mode drawing by recording vertices between begin() and end()
 * and comparing what comes out. The results are read from the CPU lists, from the GPU buffers that
 * end() fills and, for the shading tests, from pixels drawn into a float texture. Shader_dd holds
 * one program and a count of its holders that outlive any single object, so several tests first
 * assert that the count is 0 and would fail if an earlier test had left a hold behind. The death
 * tests at the end provoke one refusal at a time and match both the printed message and the
 * assertion that stops the process.
 */
#include "utils/gl_utils/gldirect_draw.hpp"

#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glvao.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_dd.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef GlDirect_draw DD;

// Symmetric, so it reads the same by rows and by columns; the other matrices here are laid out
// column by column, as GL expects.
const float k_identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The start value of -1 keeps a query that GL rejects, and so leaves unwritten, apart from 0,
// which the tests take to mean that nothing is bound.
GLint get_int(GLenum e)
{
    GLint v = -1;
    glGetIntegerv(e, &v);
    return v;
}

// Copies one batch's buffer back from the GPU so that it can be compared with a plain vector. The
// buffer's size counts floats, not bytes: six positions give 18.
std::vector<float> gpu_floats(const DD& dd, DD::Attr_t a, DD::Mode_t m, int batch)
{
    const GlBuffer_obj& bo = dd.gpu_buffer(a, m, batch);
    std::vector<float> v(bo.size());
    // A batch without uploaded data yields an empty vector, whose data() may be null, so the read
    // is skipped.
    if (!v.empty()) bo.get_data(0, bo.size(), v.data());
    return v;
}

// Records the corners of a unit square in order around its edge. The caller must have called
// begin(GL_QUADS), and the batch stays open so that the caller chooses how to finish it.
void record_quad(DD& dd, float z)
{
    dd.vertex3f(0, 0, z);
    dd.vertex3f(1, 0, z);
    dd.vertex3f(1, 1, z);
    dd.vertex3f(0, 1, z);
}

} // namespace

TEST(GlDirect_draw, quads_become_triangles)
{
    DD dd(true, GL_STATIC_DRAW);
    dd.begin(GL_QUADS);
    std::vector<DD::Attr_id> ids;
    for (int q = 0; q < 2; ++q) {
        ids.push_back(dd.vertex3f(0, 0, (float)q));
        ids.push_back(dd.vertex3f(1, 0, (float)q));
        ids.push_back(dd.vertex3f(1, 1, (float)q));
        ids.push_back(dd.vertex3f(0, 1, (float)q));
    }
    // The ids describe the batch as recorded, before any conversion. vert_t runs on through the
    // batch rather than restarting with each quad, so the first corner of the second quad is 4.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ids[i].mode_t, DD::QUADS);
        EXPECT_EQ(ids[i].buff_t, 0);
        EXPECT_EQ(ids[i].vert_t, i);
    }
    // Converts and uploads without drawing, which is why no set_matrix() call is needed first.
    dd.end(false);
    EXPECT_EQ(dd.nb_batches(DD::QUADS), 0);
    ASSERT_EQ(dd.nb_batches(DD::TRIANGLES), 1);
    const std::vector<float>& pos = dd.cpu_buffer(DD::ATTR_POSITION, DD::TRIANGLES, 0);
    // Two quads give four triangles, so 12 vertices of 3 floats each.
    ASSERT_EQ(pos.size(), 36u);
    // (a, b, c, d) -> (a, b, c), (a, c, d)
    const float first[18] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
    // Covers the first quad only: 6 vertices of 3 floats, with corners a and c appearing twice.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(pos[i], first[i]);
    // The other attributes must be split along with the positions: 12 vertices take 12 * 4 colour
    // floats and 12 * 2 texture coordinates, even though this test sets neither.
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_COLOR, DD::TRIANGLES, 0).size(), 48u);
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_TEX_COORD, DD::TRIANGLES, 0).size(), 24u);
    EXPECT_EQ(gpu_floats(dd, DD::ATTR_POSITION, DD::TRIANGLES, 0), pos);
    EXPECT_EQ(get_int(GL_VERTEX_ARRAY_BINDING), 0);
}

// Batch indices count per mode, so a quad batch that turns into triangles needs a new index there.
// With two triangle batches in place it must become number 2 and leave 0 and 1 alone.
TEST(GlDirect_draw, a_converted_batch_goes_after_the_existing_triangles)
{
    DD dd(true, GL_STATIC_DRAW);
    for (int b = 0; b < 2; ++b) {
        dd.begin(GL_TRIANGLES);
        dd.vertex3f(0, 0, 0);
        dd.vertex3f(1, 0, 0);
        dd.vertex3f(0, 1, 0);
        dd.end(false);
    }
    dd.begin(GL_QUADS);
    record_quad(dd, 0.f);
    dd.end(false);
    ASSERT_EQ(dd.nb_batches(DD::TRIANGLES), 3);
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_POSITION, DD::TRIANGLES, 2).size(), 18u);
    // The uploaded data has to be the converted list of 6 * 3 floats, not the 4 * 3 that were
    // recorded.
    EXPECT_EQ(dd.gpu_buffer(DD::ATTR_POSITION, DD::TRIANGLES, 2).size(), 18);
    const GLuint vao = dd.vao_id(DD::TRIANGLES, 2);
    EXPECT_NE(vao, dd.vao_id(DD::TRIANGLES, 0));
    EXPECT_NE(vao, dd.vao_id(DD::TRIANGLES, 1));
    // GL reports a name as a vertex array only once it has been bound, so this shows that the
    // array was really set up and not just reserved.
    EXPECT_TRUE(glIsVertexArray(vao));

    // The quad strip goes the same way.
    dd.begin(GL_QUAD_STRIP);
    // The count is odd on purpose: vertices 0 to 3 form two pairs, and the fifth has no partner
    // and is dropped.
    for (int i = 0; i < 5; ++i)
        dd.vertex3f((float)i, 0, 0);
    dd.end(false);
    EXPECT_EQ(dd.nb_batches(DD::QUAD_STRIP), 0);
    ASSERT_EQ(dd.nb_batches(DD::TRIANGLE_STRIP), 1);
    // Each pair comes out swapped: x values 0, 1, 2, 3 become 1, 0, 3, 2.
    const std::vector<float> strip = {1, 0, 0, 0, 0, 0, 3, 0, 0, 2, 0, 0};
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_POSITION, DD::TRIANGLE_STRIP, 0), strip);
}

TEST(GlDirect_draw, convert_prim_moves_one_batch)
{
    DD dd(true, GL_STATIC_DRAW);
    // One vertex per batch is enough, because end(false) draws nothing and so needs no complete
    // triangle.
    for (int b = 0; b < 2; ++b) {
        dd.begin(GL_TRIANGLES);
        dd.vertex3f(0, 0, 0);
        dd.end(false);
    }
    // An open quads batch, converted by hand.
    dd.begin(GL_QUADS);
    record_quad(dd, 2.f);
    // The argument is the index among the quad batches. The call works on a batch that is still
    // open, and the result is appended after the two triangle batches.
    dd.convert_to_triangles(0);
    EXPECT_EQ(dd.nb_batches(DD::QUADS), 0);
    ASSERT_EQ(dd.nb_batches(DD::TRIANGLES), 3);
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_POSITION, DD::TRIANGLES, 2).size(), 18u);
    // Conversion touches the CPU lists alone. The GPU buffer is filled by end(), which is not
    // called here, so it is still empty.
    EXPECT_EQ(dd.gpu_buffer(DD::ATTR_POSITION, DD::TRIANGLES, 2).size(), 0);
}

// A vertex takes whatever attribute values are current when vertex3f() is called, so calls made
// after a vertex affect the following ones only. The three points show the defaults, a full set of
// values, and a change of colour alone.
TEST(GlDirect_draw, current_values_and_defaults)
{
    DD dd(true, GL_STATIC_DRAW);
    dd.begin(GL_POINTS);
    dd.vertex3f(1, 2, 3);
    // The length of 2 must survive, which shows that normals are stored as given and not
    // normalised.
    dd.normal3f(0, 0, 2);
    // With three components the alpha becomes 1, whereas the default colour has alpha 0.
    dd.color3f(0.5f, 0.25f, 1.f);
    dd.texCoords2f(0.1f, 0.2f);
    dd.vertex3f(4, 5, 6);
    // Only the colour changes, so the third vertex repeats the normal and texture coordinates of
    // the second.
    dd.color4f(1, 1, 1, 0.5f);
    dd.vertex3f(7, 8, 9);
    dd.end(false);
    // No colour or normal given: black with alpha 0 and a zero normal.
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_COLOR, DD::POINTS, 0),
              (std::vector<float>{0, 0, 0, 0, 0.5f, 0.25f, 1, 1, 1, 1, 1, 0.5f}));
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_NORMAL, DD::POINTS, 0),
              (std::vector<float>{0, 0, 0, 0, 0, 2, 0, 0, 2}));
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_TEX_COORD, DD::POINTS, 0),
              (std::vector<float>{0, 0, 0.1f, 0.2f, 0.1f, 0.2f}));
    EXPECT_EQ(gpu_floats(dd, DD::ATTR_POSITION, DD::POINTS, 0),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Current values persist across batches.
    dd.begin(GL_POINTS);
    // No colour is given in this batch, so the vertex picks up the 1, 1, 1, 0.5 left by the
    // earlier color4f().
    dd.vertex3f(0, 0, 0);
    dd.end(false);
    EXPECT_EQ(dd.cpu_buffer(DD::ATTR_COLOR, DD::POINTS, 1), (std::vector<float>{1, 1, 1, 0.5f}));
}

// The ids returned by vertex3f() stay usable after end() for modes that are not converted, and
// set() uses them to find the floats to overwrite. The checks read the GPU buffers once
// end_update() has returned.
TEST(GlDirect_draw, updates_rewrite_recorded_vertices_in_place)
{
    DD dd(true, GL_STATIC_DRAW);
    dd.begin(GL_TRIANGLES);
    dd.color3f(1, 0, 0);
    dd.vertex3f(0, 0, 0);
    const DD::Attr_id v1 = dd.vertex3f(1, 0, 0);
    dd.vertex3f(0, 1, 0);
    dd.end(false);
    dd.begin(GL_POINTS);
    const DD::Attr_id p0 = dd.vertex3f(5, 5, 5);
    dd.end(false);

    // Opening the update for one mode limits it to ids of that mode; the points vertex p0 would be
    // refused here.
    dd.begin_update(GL_TRIANGLES);
    // v1 is vertex 1, so colour floats 4 to 7 change while the red vertices on either side stay as
    // they are.
    dd.set(v1, DD::ATTR_COLOR, 0, 1, 0, 0.5f);
    dd.end_update();
    EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
    std::vector<float> col = gpu_floats(dd, DD::ATTR_COLOR, DD::TRIANGLES, 0);
    EXPECT_EQ(col, (std::vector<float>{1, 0, 0, 1, 0, 1, 0, 0.5f, 1, 0, 0, 1}));
    // set() changes the current colour for later vertices.
    const float* cur = dd.current(DD::ATTR_COLOR).val;
    EXPECT_EQ(std::vector<float>(cur, cur + 4), (std::vector<float>{0, 1, 0, 0.5f}));

    // GL_POINTS (0) covers every mode, points included; ATTR_ALL writes the position
    // and every current attribute.
    dd.begin_update(GL_POINTS);
    // Positions are stored as three floats, so the fourth argument is dropped and the buffer reads
    // 9, 8, 7.
    dd.set(p0, DD::ATTR_POSITION, 9, 8, 7, 1);
    // The four numbers go to the position only, and 123 is dropped. The colour written is the
    // current one, 0, 1, 0, 0.5, left by the earlier set().
    dd.set(v1, DD::ATTR_ALL, -1, -2, -3, 123);
    dd.end_update();
    EXPECT_EQ(gpu_floats(dd, DD::ATTR_POSITION, DD::POINTS, 0), (std::vector<float>{9, 8, 7}));
    EXPECT_EQ(gpu_floats(dd, DD::ATTR_POSITION, DD::TRIANGLES, 0),
              (std::vector<float>{0, 0, 0, -1, -2, -3, 0, 1, 0}));
    // The current colour is written with ATTR_ALL.
    col = gpu_floats(dd, DD::ATTR_COLOR, DD::TRIANGLES, 0);
    // Float 7 is the alpha of vertex 1: 1 * 4 + 3.
    EXPECT_EQ(col[7], 0.5f);
    EXPECT_EQ(get_int(GL_VERTEX_ARRAY_BINDING), 0);
}

// Batch 0 has no vertices, so an update over all modes has to pass over it and still reach batch
// 1. The id carries the batch number, which is why the write lands in the second batch.
TEST(GlDirect_draw, an_update_skips_empty_batches)
{
    DD dd(true, GL_STATIC_DRAW);
    dd.begin(GL_TRIANGLES);
    dd.end(false);
    dd.begin(GL_TRIANGLES);
    const DD::Attr_id v = dd.vertex3f(1, 1, 1);
    dd.end(false);
    dd.begin_update(GL_POINTS);
    dd.set(v, DD::ATTR_POSITION, 2, 2, 2, 1);
    dd.end_update();
    // An update with no set() in between must also open and close cleanly.
    dd.begin_update(GL_TRIANGLES);
    dd.end_update();
    EXPECT_EQ(gpu_floats(dd, DD::ATTR_POSITION, DD::TRIANGLES, 1), (std::vector<float>{2, 2, 2}));
}

TEST(GlDirect_draw, an_empty_batch_warns_instead_of_drawing)
{
    DD dd(true, GL_STATIC_DRAW);
    // Needed because end(true) stops the process when no matrices have been set, which would hide
    // the warning tested here.
    dd.set_matrix(k_identity, k_identity);
    testing::internal::CaptureStderr();
    dd.begin(GL_LINES);
    dd.end(true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "WARNING: empty vbo, maybe you didn't put a vertex3f() between begin() end() "
                   "calls\n");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(GlDirect_draw, clear_deletes_every_batch)
{
    DD dd(true, GL_STATIC_DRAW);
    dd.begin(GL_LINES);
    dd.vertex3f(0, 0, 0);
    dd.vertex3f(1, 0, 0);
    dd.end(false);
    // Fetched before clear(), since the batch index no longer refers to anything afterwards; the
    // saved name then shows whether GL let go of the array.
    const GLuint vao = dd.vao_id(DD::LINES, 0);
    dd.clear();
    EXPECT_EQ(dd.nb_batches(DD::LINES), 0);
    EXPECT_FALSE(glIsVertexArray(vao));
}

TEST(GlDirect_draw, a_moved_emulation_keeps_its_batches_and_its_hold_on_the_program)
{
    // A copy would leave two objects deleting the same GL names, so the type is held to moves at
    // compile time.
    static_assert(is_move_only_v<DD>, "one owner per batch");
    ASSERT_EQ(Shader_dd::acc, 0);
    // Kept on the heap so that the moved-from object can be destroyed at a chosen point while its
    // successor is still in use.
    auto from = std::make_unique<DD>(true, GL_STATIC_DRAW);
    from->begin(GL_TRIANGLES);
    from->vertex3f(0, 0, 0);
    from->vertex3f(1, 0, 0);
    from->vertex3f(0, 1, 0);
    from->end(false);
    const GLuint vao = from->vao_id(DD::TRIANGLES, 0);
    const GLuint positions = from->gpu_buffer(DD::ATTR_POSITION, DD::TRIANGLES, 0).get_id();

    DD to(std::move(*from));
    // A move hands the existing hold over instead of taking another, so the count stays at 1.
    EXPECT_EQ(Shader_dd::acc, 1);
    EXPECT_EQ(from->nb_batches(DD::TRIANGLES), 0);
    from.reset(); // holds nothing: no batch is deleted and the program stays
    EXPECT_EQ(Shader_dd::acc, 1);
    ASSERT_NE(Shader_dd::phong_shader, nullptr);
    ASSERT_EQ(to.nb_batches(DD::TRIANGLES), 1);
    EXPECT_EQ(to.vao_id(DD::TRIANGLES, 0), vao);
    EXPECT_TRUE(glIsVertexArray(vao));
    EXPECT_TRUE(glIsBuffer(positions));
    EXPECT_EQ(gpu_floats(to, DD::ATTR_POSITION, DD::TRIANGLES, 0),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));

    // An assignment deletes the batches it replaces and hands the hold over.
    DD other(true, GL_STATIC_DRAW);
    EXPECT_EQ(Shader_dd::acc, 2);
    // The hold that other had is released and the one from to is taken over, so the count goes
    // from 2 to 1.
    other = std::move(to);
    EXPECT_EQ(Shader_dd::acc, 1);
    EXPECT_EQ(other.vao_id(DD::TRIANGLES, 0), vao);
    {
        // Ends its life at the closing brace and takes the batch and the last hold with it. The
        // emptied objects to and other are still in scope, so a count of 0 afterwards shows that
        // neither holds anything.
        DD gone(std::move(other));
    }
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(positions));
    EXPECT_EQ(Shader_dd::acc, 0);
    EXPECT_EQ(Shader_dd::phong_shader, nullptr);
}

TEST(GlVao, a_moved_vertex_array_owns_its_name_once)
{
    static_assert(is_move_only_v<GlVao>, "one owner per vertex-array name");
    auto from = std::make_unique<GlVao>();
    // Generating a name only reserves it; the first bind creates the array. Without this,
    // glIsVertexArray() would be false even for a live name.
    from->bind();
    glBindVertexArray(0);
    const GLuint id = from->_id;
    GlVao to(std::move(*from));
    EXPECT_EQ(to._id, id);
    // Zero marks an object that owns nothing, and GL ignores a deletion of name 0.
    EXPECT_EQ(from->_id, 0u);
    from.reset();
    EXPECT_TRUE(glIsVertexArray(id));

    GlVao other;
    // Bound once so that the name is a real array; otherwise the check that it is gone would pass
    // without any deletion.
    other.bind();
    glBindVertexArray(0);
    const GLuint replaced = other._id;
    other = std::move(to);
    EXPECT_FALSE(glIsVertexArray(replaced));
    EXPECT_EQ(other._id, id);
    EXPECT_EQ(to._id, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlDirect_draw, mode_lookup)
{
    DD dd(true, GL_STATIC_DRAW);
    EXPECT_EQ(dd.our_mode_to_gl_mode(DD::QUAD_STRIP), (GLenum)GL_QUAD_STRIP);
    EXPECT_EQ(dd.our_mode_to_gl_mode(DD::LINES), (GLenum)GL_LINES);
    // MODE_ALL stands for no single GL mode. It cannot map to 0, as that value is GL_POINTS.
    EXPECT_EQ(dd.our_mode_to_gl_mode(DD::MODE_ALL), (GLenum)-1);
}

// -----------------------------------------------------------------------------

TEST(GlDirect_draw, shared_program_is_counted)
{
    ASSERT_EQ(Shader_dd::acc, 0);
    ASSERT_EQ(Shader_dd::phong_shader, nullptr);
    // Takes a hold that belongs to no object, as a program's start-up code would; the constructor
    // below adds its own, making 2.
    DD::init_shader();
    Shader_prog* first = Shader_dd::phong_shader;
    ASSERT_NE(first, nullptr);
    {
        DD dd(true, GL_STATIC_DRAW);
        EXPECT_EQ(Shader_dd::phong_shader, first);
        EXPECT_EQ(Shader_dd::acc, 2);
    }
    EXPECT_EQ(Shader_dd::phong_shader, first);
    // The count goes from 1 to 2, then back to 1 at the first release, which must keep the
    // program. Only the second release brings it to 0 and deletes it.
    DD::init_shader();
    DD::erase_shader();
    EXPECT_EQ(Shader_dd::phong_shader, first);
    DD::erase_shader();
    EXPECT_EQ(Shader_dd::phong_shader, nullptr);
    EXPECT_EQ(Shader_dd::acc, 0);
}

TEST(GlDirect_draw, an_unmatched_release_does_not_make_a_second_program)
{
    ASSERT_EQ(Shader_dd::acc, 0);
    // A release at zero must leave the count at zero. If it fell to -1, the next init_shader()
    // would bring it to 0, the value that stands for no program.
    DD::erase_shader();
    EXPECT_EQ(Shader_dd::phong_shader, nullptr);
    DD::init_shader();
    Shader_prog* first = Shader_dd::phong_shader;
    ASSERT_NE(first, nullptr);
    DD::init_shader();
    EXPECT_EQ(Shader_dd::phong_shader, first);
    DD::erase_shader();
    DD::erase_shader();
    EXPECT_EQ(Shader_dd::phong_shader, nullptr);
    // Not counted below zero.
    EXPECT_EQ(Shader_dd::acc, 0);
}

TEST(GlDirect_draw, an_unmatched_release_does_not_take_the_program_from_later_holders)
{
    ASSERT_EQ(Shader_dd::acc, 0);
    // The same unmatched release, now followed by one hold and a short-lived object. The count
    // should go 0, 1, 2, 1; starting from -1 it would reach 0 when the object dies and the program
    // would be deleted under its holder.
    DD::erase_shader();
    DD::init_shader();
    Shader_prog* held = Shader_dd::phong_shader;
    ASSERT_NE(held, nullptr);
    {
        DD dd(true, GL_STATIC_DRAW);
    }
    // The start-up's hold still stands: the object that came and went took only its own.
    EXPECT_EQ(Shader_dd::phong_shader, held);
    EXPECT_TRUE(glIsProgram(held->_id));
    EXPECT_EQ(Shader_dd::acc, 1);
    DD::erase_shader();
    EXPECT_EQ(Shader_dd::phong_shader, nullptr);
}

TEST(GlDirect_draw, set_matrix_puts_the_current_program_back)
{
    DD dd(true, GL_STATIC_DRAW);
    // set_matrix() has to write uniforms into the shared program, so the test starts with no
    // program current to see whether that one is left behind.
    Shader_prog::unuse();
    dd.set_matrix(k_identity, k_identity);
    EXPECT_EQ(Shader_prog::currently_used(), 0);

    // Another linked program current before: current again after.
    Shader vs(GL_VERTEX_SHADER), fs(GL_FRAGMENT_SHADER);
    // This second program draws nothing. It only has to link, because GL refuses to make an
    // unlinked program current.
    ASSERT_TRUE(
        vs.load_source("#version 150\nin vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }"));
    ASSERT_TRUE(fs.load_source("#version 150\nout vec4 c;\nvoid main() { c = vec4(1.0); }"));
    Shader_prog other(vs, fs);
    ASSERT_TRUE(other.link());
    other.use();
    dd.set_matrix(k_identity, k_identity);
    EXPECT_EQ(Shader_prog::currently_used(), (int)other._id);
    // Rules out the case where both programs have the same name, in which the check above would
    // prove nothing.
    EXPECT_TRUE(Shader_prog::currently_used() != (int)Shader_dd::phong_shader->_id);
    // GL only flags a current program for deletion, so it is released before its owner goes out of
    // scope.
    Shader_prog::unuse();
}

TEST(GlDirect_draw, singular_modelview_keeps_the_previous_normal_matrix)
{
    DD dd(true, GL_STATIC_DRAW);
    const float rot[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // 90 degrees about z
    const float zero[16] = {};
    Shader_prog* sh = Shader_dd::phong_shader;
    // A location of -1 would mean that the linked program has no active uniform of this name, and
    // the reads below would be meaningless.
    const GLint loc = glGetUniformLocation(sh->_id, "normalMatrix");
    ASSERT_GE(loc, 0);
    float nm[16];

    // The all-zero matrix has no inverse. Nothing usable was set before it, so the identity is the
    // value expected to remain.
    dd.set_matrix(zero, k_identity);
    glGetUniformfv(sh->_id, loc, nm);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(nm[i], k_identity[i]) << i;

    // This rotation is not symmetric: without the transpose, the 1 and the -1 would trade places
    // and the comparison would fail.
    dd.set_matrix(rot, k_identity);
    dd.set_matrix(zero, k_identity);
    glGetUniformfv(sh->_id, loc, nm);
    // The inverse transpose of a rotation is the rotation itself.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(nm[i], rot[i], 1e-6f) << i;
}

namespace {

// A float colour target, so that lit colours above 1 can be read back.
struct Float_target
{
    static const int size = 16;
    GLuint fbo = 0, tex = 0;
    GLint prev_fbo = 0;

    // Leaves its frame buffer bound, which complete() and read() depend on, since both act on the
    // current binding.
    Float_target()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // The default minifying filter expects mipmaps, and only level 0 is allocated here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        glViewport(0, 0, size, size);
        // With depth testing and blending off, a fragment's four values are stored as the shader
        // wrote them, including an alpha of 0.5.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        // The texture was allocated without data, so its contents are undefined until this clear.
        // Afterwards an untouched pixel reads as four zeros.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~Float_target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, prev_fbo);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &tex);
    }
    bool complete() const
    {
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Returns the four unclamped channels of one pixel, counted from the lower left corner.
    std::vector<float> read(int x, int y) const
    {
        std::vector<float> px(4);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, px.data());
        return px;
    }
};

// One triangle facing the eye, its last (provoking) vertex on the view axis.
std::vector<float> draw_facing_triangle(bool lighting)
{
    // Declared before the GlDirect_draw so that it is destroyed after it, and the frame buffer
    // stays bound throughout the drawing and the final read.
    Float_target target;
    EXPECT_TRUE(target.complete());
    // The last column moves the scene by -2 along z, which places the triangle between the near
    // plane at 0.1 and the far plane at 10.
    const float mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1};
    const float n = 0.1f, f = 10.f; // orthographic over [-1, 1]^2
    const float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2 / (f - n), 0, 0, 0, -(f + n) / (f - n),
                            1};
    DD dd(true, GL_STATIC_DRAW);
    dd.set_matrix(mv, proj);
    dd.enable_lighting(lighting);
    dd.begin(GL_TRIANGLES);
    dd.color4f(1, 0, 0, 0.5f);
    dd.normal3f(0, 0, 1);
    // The triangle reaches well past the view and narrows to a point in its centre, so it covers
    // the middle of the lower half.
    dd.vertex3f(-4, -4, 0);
    dd.vertex3f(4, -4, 0);
    dd.vertex3f(0, 0, 0);
    dd.end(true);
    EXPECT_EQ(Shader_prog::currently_used(), 0);
    EXPECT_EQ(get_int(GL_VERTEX_ARRAY_BINDING), 0);
    // With 16 pixels over [-1, 1], the centre of pixel (8, 4) lies at x = 0.0625, y = -0.4375.
    // That is inside the triangle, whose edges run along x = y and x = -y.
    return target.read(8, 4);
}

} // namespace

TEST(GlDirect_draw, phong_output_without_lighting_is_the_vertex_colour)
{
    // The helper expects no program to be current after drawing, so none may be current before it.
    Shader_prog::unuse();
    const std::vector<float> px = draw_facing_triangle(false);
    // All three vertices share one colour, so the pixel's position within the triangle makes no
    // difference.
    EXPECT_EQ(px, (std::vector<float>{1, 0, 0, 0.5f}));
}

TEST(GlDirect_draw, phong_output_with_lighting_of_a_face_towards_the_eye)
{
    Shader_prog::unuse();
    const std::vector<float> px = draw_facing_triangle(true);
    // A red of 1.8 would be cut to 1 in an ordinary 8-bit target, which is why the float texture
    // is needed.
    EXPECT_NEAR(px[0], 1.8f, 1e-5f);
    EXPECT_NEAR(px[1], 0.f, 1e-6f);
    EXPECT_NEAR(px[2], 0.f, 1e-6f);
    // The lit output is opaque: the vertex alpha of 0.5 does not come through.
    EXPECT_NEAR(px[3], 1.f, 1e-6f);
}

TEST(GlDirect_draw, draw_redraws_every_batch)
{
    Shader_prog::unuse();
    Float_target target;
    DD dd(true, GL_STATIC_DRAW);
    // With identity matrices the vertex coordinates are clip coordinates, so x from -1 to 0 fills
    // pixels 0 to 7.
    dd.set_matrix(k_identity, k_identity);
    // Current values may be set outside begin() and end(); the vertices that follow pick them up.
    dd.color4f(0, 1, 0, 1);
    dd.begin(GL_QUADS); // the left half
    dd.vertex3f(-1, -1, 0);
    dd.vertex3f(0, -1, 0);
    dd.vertex3f(0, 1, 0);
    dd.vertex3f(-1, 1, 0);
    dd.end(false);
    dd.color4f(0, 0, 1, 1);
    dd.begin(GL_TRIANGLE_STRIP); // the right half
    // Strip order zigzags between bottom and top, so the four vertices make two triangles that
    // fill the half without overlapping.
    dd.vertex3f(0, -1, 0);
    dd.vertex3f(1, -1, 0);
    dd.vertex3f(0, 1, 0);
    dd.vertex3f(1, 1, 0);
    dd.end(false);
    // Still the clear colour, because end(false) records and uploads but must not draw.
    EXPECT_EQ(target.read(4, 8), (std::vector<float>{0, 0, 0, 0}));
    dd.draw();
    EXPECT_EQ(target.read(4, 8), (std::vector<float>{0, 1, 0, 1}));
    // Pixel 4 lies at x = -0.4375 and pixel 12 at x = 0.5625, one in each half. Both halves must
    // appear although one batch was converted from quads and the other is a strip.
    EXPECT_EQ(target.read(12, 8), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(Shader_prog::currently_used(), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// -----------------------------------------------------------------------------

namespace {

// EXPECT_DEATH() takes a regular expression, in which the parentheses of "end()" would form an
// empty group. The function turns that text into "end\(\)" so that it matches literally.
std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// One row of the death-test table: call runs in a child process, and must print message and then
// fail the assertion.
struct Refusal
{
    const char* name;
    std::function<void()> call;
    std::string message;
    // The text of the asserted expression exactly as the assertion prints it, so rewording the
    // condition in the class means changing it here too.
    std::string assertion;
};

} // namespace

TEST(GlDirect_draw_death, refusals_print_their_message_then_stop)
{
    const std::string in_update = "ERROR: can't be called inside begin_update() end_update() calls";
    const std::string in_begin = "ERROR: can't be called inside begin() end() calls";
    const std::string nested_begin = "ERROR: imbricated begin() end() are forbidden";
    const std::string nested_update = "ERROR: imbricated begin_update() end_update() are forbidden";
    const std::string bad_mode = "ERROR: unsupported drawing mode";
    const Refusal refusals[] = {
        {"begin in update",
         [] {
             DD d(true, 0);
             // 0 is GL_POINTS, which opens the update for every mode.
             d.begin_update(0);
             d.begin(GL_LINES);
         },
         in_update, "(!_is_update)"},
        {"vertex in update",
         [] {
             DD d(true, 0);
             d.begin_update(0);
             d.vertex3f(0, 0, 0);
         },
         in_update, "(!_is_update)"},
        {"end in update",
         [] {
             DD d(true, 0);
             d.begin_update(0);
             d.end(false);
         },
         in_update, "(!_is_update)"},
        {"draw in update",
         [] {
             DD d(true, 0);
             d.begin_update(0);
             d.draw();
         },
         in_update, "(!_is_update)"},
        {"nested begin",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             d.begin(GL_LINES);
         },
         nested_begin, "(!_is_begin)"},
        {"end without begin",
         [] {
             DD d(true, 0);
             // Shares its message with the nested begin() case; only the assertion text, with the
             // opposite condition, tells the two apart.
             d.end(false);
         },
         nested_begin, "(_is_begin)"},
        {"begin bad mode",
         [] {
             DD d(true, 0);
             // A real GL mode that the lookup table does not contain.
             d.begin(GL_POLYGON);
         },
         bad_mode, "(it != _gl_mode_to_our.end())"},
        {"update bad mode",
         [] {
             DD d(true, 0);
             d.begin_update(GL_POLYGON);
         },
         bad_mode, "(it != _gl_mode_to_our.end())"},
        {"vertex outside",
         [] {
             DD d(true, 0);
             d.vertex3f(0, 0, 0);
         },
         "ERROR: vertex3f() must be called between begin() end() calls", "(_is_begin)"},
        {"update in begin",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             d.begin_update(0);
         },
         in_begin, "(!_is_begin)"},
        {"set in begin",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             // The inner call runs first and gives a valid id, so the open begin() is the only
             // reason left to refuse.
             d.set(d.vertex3f(0, 0, 0), DD::ATTR_POSITION, 0, 0, 0, 0);
         },
         in_begin, "(!_is_begin)"},
        {"end update in begin",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             d.end_update();
         },
         in_begin, "(!_is_begin)"},
        {"nested update",
         [] {
             DD d(true, 0);
             d.begin_update(0);
             d.begin_update(0);
         },
         nested_update, "(!_is_update)"},
        {"end update without update",
         [] {
             DD d(true, 0);
             d.end_update();
         },
         nested_update, "(_is_update)"},
        {"set outside update",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             const DD::Attr_id v = d.vertex3f(0, 0, 0);
             d.end(false);
             d.set(v, DD::ATTR_POSITION, 0, 0, 0, 0);
         },
         "ERROR: set() must be called between begin_update() end_update() calls", "(_is_update)"},
        {"set other mode",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             const DD::Attr_id v = d.vertex3f(0, 0, 0);
             d.end(false);
             d.begin_update(GL_TRIANGLES);
             // v was recorded as a line, while the update was opened for triangles alone.
             d.set(v, DD::ATTR_POSITION, 0, 0, 0, 0);
         },
         "ERROR: trying to update an attribute with a drawing mode different from the current "
         "one.",
         "(_curr_mode == MODE_ALL || v.mode_t == _curr_mode)"},
        {"set converted quad vertex",
         [] {
             DD d(true, 0);
             d.begin(GL_QUADS);
             const DD::Attr_id v = d.vertex3f(0, 0, 0);
             d.vertex3f(1, 0, 0);
             d.vertex3f(1, 1, 0);
             d.vertex3f(0, 1, 0);
             d.end(false);
             // Opened for every mode so that the mode check passes and the validity check is
             // reached. The id still names the quad batch, which end() turned into triangles.
             d.begin_update(0);
             d.set(v, DD::ATTR_POSITION, 0, 0, 0, 0);
         },
         "ERROR: set() was given a vertex that does not exist", "(is_valid(v))"},
        {"set after clear",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             d.vertex3f(0, 0, 0);
             // The second vertex is kept on purpose: its id is vertex 1 of batch 0, while the
             // batch recorded after clear() has only vertex 0.
             const DD::Attr_id v = d.vertex3f(0, 0, 0);
             d.end(false);
             d.clear();
             d.begin(GL_LINES);
             d.vertex3f(0, 0, 0);
             d.end(false);
             d.begin_update(GL_LINES);
             d.set(v, DD::ATTR_COLOR, 0, 0, 0, 0);
         },
         "ERROR: set() was given a vertex that does not exist", "(is_valid(v))"},
        {"draw in begin",
         [] {
             DD d(true, 0);
             d.begin(GL_LINES);
             d.draw();
         },
         "ERROR: can't draw inside begin() end() calls", "(!_is_begin)"},
        {"custom shader without position",
         [] {
             DD d(false, 0);
             d.draw();
         },
         "ERROR: you forgot to setup the attribute index for the custom shader",
         "(_attrs_index[ATTR_POSITION] > -1)"},
        {"no set_matrix",
         [] {
             DD d(true, 0);
             d.begin(GL_POINTS);
             d.vertex3f(0, 0, 0);
             // Matrices are demanded only when something is drawn; the rows that use end(false)
             // pass without them.
             d.end(true);
         },
         "ERROR: you forgot to setup your transformation matrices with set_matrix().",
         "(_is_mat_set || !_use_int_shader)"},
    };
    // Each call runs in its own child process, so a row that stops cannot affect the next. The
    // trace adds the row's name to a failure.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_DEATH(r.call(), escaped(r.message) + ".*" + escaped(r.assertion));
    }
}

// clear() removes the open batch as well, so end() has no batch left to finish. It must stop on
// its own assertion instead of using an index below zero.
TEST(GlDirect_draw_death, end_after_a_clear_inside_begin_stops)
{
    EXPECT_DEATH(
        {
            DD d(true, 0);
            d.begin(GL_LINES);
            d.clear();
            d.end(false);
        },
        "plast >= 0");
}
