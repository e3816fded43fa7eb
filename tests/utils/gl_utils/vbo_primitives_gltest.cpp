/*
 * Runs a VBO_primitives cache against a live OpenGL context and checks what ends up in its GPU
 * buffers. Shapes are added through the init calls or add_primitive, and the returned id then
 * selects the type, element count, buffers and draw call. Buffer contents and rendered pixels are
 * read back, so sizes and positions are judged on the GL side. Other cases cover buffer ownership
 * across moves, the state left by draw, and ids outside the cache.
 */
#include "utils/gl_utils/vbo_primitives.hpp"

#include "meshes/mesh_gl_fixture.hpp"
#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"

#include <QGLWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using Mesh_gl_fixture::buffer_bytes;

namespace {

const float k_pi = 3.14159265358979f;
const float k_2pi = 6.28318530717959f;

GLint get_int(GLenum e)
{
    // A failed glGetIntegerv leaves v untouched, so starting at -1 keeps an error from passing for
    // binding 0.
    GLint v = -1;
    glGetIntegerv(e, &v);
    return v;
}

// Expected figures for one shape. nb_elt counts whole lines, triangles or quads, so nb_index is
// nb_elt times 2, 3 or 4 according to type.
struct Startup_shape
{
    const char* name;
    VBO_primitives::Prim_type type;
    int nb_vert;
    int nb_elt;
    int nb_index;
};

} // namespace

// The ten shapes of the OpenGL start-up, added in its order to an empty cache.
TEST(VBO_primitives, startup_shapes_get_ids_0_to_9_with_their_sizes)
{
    VBO_primitives prims;
    // A braced list is evaluated left to right, so these calls run in the written order and ids[i]
    // belongs to shapes[i]. Both lists must be reordered together.
    std::vector<Prim_id> ids = {prims.init_sphere(1.f, 10),
                                prims.init_sphere(1.f, 100),
                                prims.init_circle(1.f, 50, k_2pi),
                                prims.init_arc_circle(1.f, 25, k_pi),
                                prims.init_circle(1.f, 10, k_2pi),
                                prims.init_arc_circle(1.f, 5, k_pi),
                                prims.init_grid(1.f, 1.f, 16, 16),
                                prims.init_cylinder(1.f, 1.f, 50, 50),
                                prims.init_cylinder_cage(1.f, 1.f, 200, 6),
                                prims.init_cube()};
    // A closed circle has as many segments as vertices (50 and 50), an open arc one fewer (25 and
    // 24). The grid stores two separate end points for each of its 2 * 17 lines, giving 68
    // vertices. The low resolution sphere has 10 * 9 + 2 = 92 vertices and 2 * 92 - 4 = 180
    // triangles.
    const Startup_shape shapes[] = {
        {"sphere lr", VBO_primitives::TRIANGLES, 92, 180, 540},
        {"sphere", VBO_primitives::TRIANGLES, 9902, 19800, 59400},
        {"circle", VBO_primitives::LINES, 50, 50, 100},
        {"arc", VBO_primitives::LINES, 25, 24, 48},
        {"circle lr", VBO_primitives::LINES, 10, 10, 20},
        {"arc lr", VBO_primitives::LINES, 5, 4, 8},
        {"grid", VBO_primitives::LINES, 68, 34, 68},
        {"cylinder", VBO_primitives::TRIANGLES, 2600, 5100, 15300},
        {"cylinder cage", VBO_primitives::LINES, 412, 406, 812},
        {"cube", VBO_primitives::QUADS, 24, 6, 24},
    };
    // Fatal on mismatch, because the loop below uses ids 0 to 9 without checking them again.
    ASSERT_EQ(prims.nb_primitives(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(shapes[i].name);
        EXPECT_EQ(ids[i], i);
        EXPECT_EQ(prims.get_type(i), shapes[i].type);
        EXPECT_EQ(prims.get_nb_elt(i), shapes[i].nb_elt);
        // size() counts floats, three per vertex, while buffer_bytes counts bytes: 12 per vertex
        // and 4 per index.
        EXPECT_EQ(prims.vertex_bo(i).size(), 3 * shapes[i].nb_vert);
        EXPECT_EQ(prims.normal_bo(i).size(), 3 * shapes[i].nb_vert);
        EXPECT_EQ(prims.index_bo(i).size(), shapes[i].nb_index);
        EXPECT_EQ(buffer_bytes(prims.vertex_bo(i)), 12 * shapes[i].nb_vert);
        EXPECT_EQ(buffer_bytes(prims.index_bo(i)), 4 * shapes[i].nb_index);
        EXPECT_EQ(prims.index_bo(i).get_type(), (GLenum)GL_ELEMENT_ARRAY_BUFFER);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(VBO_primitives, arc_ends_on_its_angle_on_the_gpu)
{
    VBO_primitives prims;
    const Prim_id id = prims.init_arc_circle(1.f, 25, k_pi);
    // 25 vertices of three floats make 75 values, so the last vertex starts at 72. At radius 1 and
    // angle pi it lies at (-1, 0).
    std::vector<float> v(75);
    prims.vertex_bo(id).get_data(0, 75, v.data());
    EXPECT_NEAR(v[72], -1.f, 1e-6f);
    EXPECT_NEAR(v[73], 0.f, 1e-6f);
}

TEST(VBO_primitives, a_moved_cache_hands_its_primitives_over)
{
    static_assert(is_move_only_v<VBO_primitives>, "one owner per primitive buffer");
    auto from = std::make_unique<VBO_primitives>();
    const Prim_id id = from->init_arc_circle(1.f, 25, k_pi);
    // The GL name is noted before the move, to show later that the same buffer changed owner and
    // was not copied.
    const GLuint vertices = from->vertex_bo(id).get_id();
    const VBO_primitives::Prim_type type = from->get_type(id);
    VBO_primitives to(std::move(*from));
    EXPECT_EQ(from->nb_primitives(), 0);
    // Destroying the moved-from cache must not delete the buffers, which now belong to the new
    // one; glIsBuffer below confirms they survive.
    from.reset();
    ASSERT_EQ(to.nb_primitives(), 1);
    EXPECT_EQ(to.vertex_bo(id).get_id(), vertices);
    EXPECT_TRUE(glIsBuffer(vertices));
    std::vector<float> v(75);
    to.vertex_bo(id).get_data(0, 75, v.data());
    EXPECT_NEAR(v[72], -1.f, 1e-6f);

    VBO_primitives other;
    other.init_cube();
    // Move assignment has to release the buffers the target already held, so this name must stop
    // being a buffer afterwards.
    const GLuint replaced = other.vertex_bo(0).get_id();
    other = std::move(to);
    EXPECT_FALSE(glIsBuffer(replaced));
    EXPECT_EQ(other.get_type(id), type);
    // 24 is the arc's segment count. The cube that held id 0 here had 6 elements, so the old entry
    // is really gone.
    EXPECT_EQ(other.get_nb_elt(id), 24);
    EXPECT_EQ(other.vertex_bo(id).get_id(), vertices);
}

TEST(VBO_primitives, line_strips_take_nb_line_plus_one_indices)
{
    VBO_primitives prims;
    // The caller keeps ownership of this data: it is added twice, edited in between, and freed by
    // delete_data at the end.
    Gen_mesh::Line_data* arc = Gen_mesh::arc(1.f, 5, k_pi);
    const Prim_id id = prims.add_primitive(*arc, true);
    EXPECT_EQ(prims.get_type(id), VBO_primitives::LINE_STRIP);
    EXPECT_EQ(prims.get_nb_elt(id), 5);
    std::vector<int> idx(5);
    prims.index_bo(id).get_data(0, 5, idx.data());
    // The arc's index array holds segment pairs (0,1), (1,2), and so on. With 4 segments, a strip
    // takes the first 4 + 1 entries of that array as they stand.
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 1, 2, 2}));
    prims.draw(id);

    // No segment: nothing to read from the (empty) index array, nothing drawn.
    arc->nb_line = 0;
    const Prim_id empty = prims.add_primitive(*arc, true);
    EXPECT_EQ(prims.get_nb_elt(empty), 0);
    EXPECT_EQ(prims.index_bo(empty).size(), 0);
    prims.draw(empty);
    Gen_mesh::delete_data(arc);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(VBO_primitives, draw_resets_bindings_and_client_arrays)
{
    VBO_primitives prims;
    prims.init_sphere(1.f, 10);
    prims.init_circle(1.f, 10, k_2pi);
    prims.init_cube();
    GlBuffer_obj other(GL_ARRAY_BUFFER);
    GlBuffer_obj other_idx(GL_ELEMENT_ARRAY_BUFFER);
    for (Prim_id id = 0; id < prims.nb_primitives(); ++id) {
        SCOPED_TRACE(id);
        // Bound again for each id, since the previous draw has reset both bindings to 0. Starting
        // from non-zero bindings and enabled arrays makes the checks after draw meaningful.
        other.bind();
        other_idx.bind();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        prims.draw(id);
        EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(get_int(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    }
}

TEST(VBO_primitives, a_drawn_grid_lights_pixels)
{
    VBO_primitives prims;
    const Prim_id grid = prims.init_grid(1.f, 1.f, 16, 16);
    const int w = 64, h = 64;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With identity matrices the view spans 2 units, so a unit grid scaled by 1.9 covers 95
    // percent of it, about 61 of 64 pixels, and its border lines stay inside.
    glScalef(1.9f, 1.9f, 1.f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.f, 1.f, 1.f);
    prims.draw(grid);
    glLoadIdentity();

    std::vector<unsigned char> px(w * h * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int lit = 0;
    for (int i = 0; i < w * h; ++i)
        lit += px[4 * i] > 0;
    // 17 lines each way across most of the viewport.
    EXPECT_GT(lit, 2 * 17 * 40);
    // The gaps between lines must stay black; a filled shape covering the view would light all
    // 4096 pixels.
    EXPECT_LT(lit, w * h);
    // The centre lines pass through the middle pixels.
    EXPECT_GT(px[4 * (32 * w + 32)] + px[4 * (31 * w + 31)] + px[4 * (32 * w + 31)], 0);
}

TEST(VBO_primitives_death, draw_checks_the_id)
{
    VBO_primitives prims;
    prims.init_cube();
    // The pattern is a regular expression matched against the child's error output, hence the
    // escaped parentheses. With one primitive stored, 1 is the first id past the end.
    EXPECT_DEATH(prims.draw(1), "id >= 0 && id < \\(int\\)_prim_types.size\\(\\)");
    EXPECT_DEATH(prims.draw(-1), "id >= 0");
}
