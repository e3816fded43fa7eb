#include "rendering/marching_cubes/marching_cubes.hpp"

#include "global.hpp"
#include "hrbf/obj_hrbf.hpp"
#include "rendering/marching_cubes/g_tables_mcubes.hpp"
#include "rendering/marching_cubes/marching_cubes_cpu.hpp"
#include "rendering/depth_peeling.hpp"
#include "rendering/render_context.hpp"
#include "support/gl_offscreen.hpp"
#include "support/gl_test_env.hpp"
#include "support/scratch_dir.hpp"
#include "support/sphere_surface.hpp"
#include "utils/gl_utils/gl_utils.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <QGLWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

using namespace Marching_cubes;

namespace {

const BBox_cu k_unit_box(Point_cu(-1.f, -1.f, -1.f), Point_cu(1.f, 1.f, 1.f));

Vec3_cu uniform_vec3(const char* name)
{
    float v[3] = {-99.f, -99.f, -99.f};
    const GLint loc = glGetUniformLocation(g_shader->_id, name);
    EXPECT_NE(loc, -1) << name;
    glGetUniformfv(g_shader->_id, loc, v);
    return Vec3_cu(v[0], v[1], v[2]);
}

float uniform_float(const char* name)
{
    float v = -99.f;
    glGetUniformfv(g_shader->_id, glGetUniformLocation(g_shader->_id, name), &v);
    return v;
}

int uniform_int(const char* name)
{
    GLint v = -99;
    glGetUniformiv(g_shader->_id, glGetUniformLocation(g_shader->_id, name), &v);
    return v;
}

Vec3_cu grid_point(int n)
{
    float p[3] = {-1.f, -1.f, -1.f};
    g_vbo_grid_points->get_data(n * 3 * 4, 3, p);
    return Vec3_cu(p[0], p[1], p[2]);
}

GLint tex3d_level(GLenum what)
{
    GLint v = -1;
    glBindTexture(GL_TEXTURE_3D, g_3D_grid_tex);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, what, &v);
    return v;
}

/// What the query `target` counts while `draw` runs.
GLuint count_query(GLenum target, const std::function<void()>& draw)
{
    GLuint query = 0, n = 0;
    glGenQueries(1, &query);
    glBeginQuery(target, query);
    draw();
    glEndQuery(target);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
    glDeleteQueries(1, &query);
    return n;
}

/// Primitives that reach the rasteriser while `draw` runs.
GLuint count_primitives(const std::function<void()>& draw)
{
    return count_query(GL_PRIMITIVES_GENERATED, draw);
}

/// The triangles the program should emit for the values in g_data_field: every grid point's cube
/// with the last layer clamped, through the same tables.
long reference_triangles()
{
    const Vec3i_cu r = g_world_resolution;
    const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    long n = 0;
    Vec3_cu out[15];
    for (int k = 0; k < r.z; ++k)
        for (int j = 0; j < r.y; ++j)
            for (int i = 0; i < r.x; ++i) {
                Cell cell;
                for (int c = 0; c < 8; ++c) {
                    const int ci = std::min(i + corner[c][0], r.x - 1);
                    const int cj = std::min(j + corner[c][1], r.y - 1);
                    const int ck = std::min(k + corner[c][2], r.z - 1);
                    cell.val[c] = g_data_field[size_t(grid_index(ci, cj, ck, r))];
                    cell.pos[c] = Vec3_cu();
                }
                n += polygonise(cell, 0.f, out) / 3;
            }
    return n;
}

GLint get_int(GLenum what)
{
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

/// Pixels of the target's columns x0 to x1 that are not transparent black (its clear colour).
int drawn_pixels(const Gl_offscreen& target, int x0 = 0, int x1 = -1)
{
    const QImage img = target.image();
    if (x1 < 0) x1 = img.width();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < x1; ++x)
            n += img.pixel(x, y) != 0u;
    return n;
}

/// A viewport's widget: its own context, in the test context's share group.
class Shared_widget : public QGLWidget
{
public:
    Shared_widget()
        : QGLWidget(QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::Rgba), nullptr,
                    Gl_test_env::widget())
    {
        resize(32, 32);
        glInit();
    }

protected:
    void initializeGL() override {}
};

/// f = 3 (x - 0.3): a plane whose gradient has length 3.
class Plane_surface : public Node_implicit_surface
{
public:
    float f(const Vec3_cu& p) const override { return 3.f * (p.x - 0.3f); }
    Vec3_cu gf(const Vec3_cu&) const override { return Vec3_cu(3.f, 0.f, 0.f); }
    float fngf(const Vec3_cu& p, Vec3_cu& g) const override
    {
        g = gf(p);
        return f(p);
    }
    BBox_cu get_bbox() const override { return k_unit_box; }
};

class Mcubes_gl : public testing::Test
{
protected:
    void SetUp() override
    {
        Gl_test_env::make_current();
        _saved_dir = g_shaders_dir;
        g_shaders_dir = QV_SHADERS_DIR;
        g_world_resolution = Vec3i_cu(64, 64, 64);
        init();
        ASSERT_NE(g_shader, nullptr);
    }
    void TearDown() override
    {
        clean();
        g_world_resolution = Vec3i_cu(64, 64, 64);
        g_shaders_dir = _saved_dir;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    std::string _saved_dir;
};

} // namespace

TEST_F(Mcubes_gl, init_sets_up_the_program_textures_and_points)
{
    GLint v = -1;
    glGetProgramiv(g_shader->_id, GL_LINK_STATUS, &v);
    EXPECT_EQ(v, GL_TRUE);
    glGetProgramiv(g_shader->_id, GL_GEOMETRY_INPUT_TYPE, &v);
    EXPECT_EQ(v, GL_POINTS);
    glGetProgramiv(g_shader->_id, GL_GEOMETRY_OUTPUT_TYPE, &v);
    EXPECT_EQ(v, GL_TRIANGLE_STRIP);
    glGetProgramiv(g_shader->_id, GL_GEOMETRY_VERTICES_OUT, &v);
    EXPECT_EQ(v, 16);

    EXPECT_EQ(uniform_vec3("dataStep"), Vec3_cu(0.15625f, 0.15625f, 0.15625f));
    EXPECT_EQ(uniform_vec3("world_start"), Vec3_cu(-5.f, -5.f, -5.f));
    EXPECT_EQ(uniform_vec3("world_size"), Vec3_cu(10.f, 10.f, 10.f));
    EXPECT_EQ(uniform_vec3("vertDecals[0]"), Vec3_cu(0.f, 0.f, 0.f));
    EXPECT_EQ(uniform_vec3("vertDecals[5]"), Vec3_cu(0.15625f, 0.f, 0.15625f));
    EXPECT_EQ(uniform_vec3("vertDecals[7]"), Vec3_cu(0.f, 0.15625f, 0.15625f));
    EXPECT_EQ(uniform_float("isolevel"), 0.f);
    EXPECT_EQ(uniform_int("dataFieldTex"), 0);
    EXPECT_EQ(uniform_int("edgeTableTex"), 1);
    EXPECT_EQ(uniform_int("triTableTex"), 2);
    EXPECT_EQ(get_world_step(), Vec3_cu(0.15625f, 0.15625f, 0.15625f));

    EXPECT_EQ(g_vbo_grid_points->size(), 3 * 262144);
    EXPECT_EQ(grid_point(0), Vec3_cu(0, 0, 0));
    EXPECT_EQ(grid_point(262143), Vec3_cu(63, 63, 63));
    EXPECT_EQ(g_data_field.size(), 262144u);
    EXPECT_EQ(tex3d_level(GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(tex3d_level(GL_TEXTURE_DEPTH), 64);
    EXPECT_EQ(tex3d_level(GL_TEXTURE_INTERNAL_FORMAT), GL_ALPHA32F_ARB);

    // The tables reach the textures unchanged.
    std::vector<int> edges(256), tris(256 * 16);
    glBindTexture(GL_TEXTURE_2D, g_edge_table_tex);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA_INTEGER_EXT, GL_INT, edges.data());
    glBindTexture(GL_TEXTURE_2D, g_tri_table_tex);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA_INTEGER_EXT, GL_INT, tris.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_TRUE(std::equal(edges.begin(), edges.end(), g_edge_table));
    EXPECT_TRUE(std::equal(tris.begin(), tris.end(), &g_tri_table[0][0]));
}

TEST_F(Mcubes_gl, set_resolution_resizes_points_values_and_texture)
{
    const Sphere_surface s(0.7f, k_unit_box);
    fill_3D_grid_with_scalar_field(&s);
    const std::vector<float> head(g_data_field.begin(), g_data_field.begin() + 4096);

    set_resolution(Vec3i_cu(8, 16, 32));
    EXPECT_EQ(grid_point(8), Vec3_cu(0, 1, 0));
    EXPECT_EQ(grid_point(128), Vec3_cu(0, 0, 1));
    EXPECT_EQ(g_data_field, head); // cut, not refilled, until the next fill
    EXPECT_EQ(tex3d_level(GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(tex3d_level(GL_TEXTURE_HEIGHT), 16);
    EXPECT_EQ(tex3d_level(GL_TEXTURE_DEPTH), 32);

    set_resolution(Vec3i_cu(4, 4, 4));
    EXPECT_EQ(uniform_vec3("dataStep"), Vec3_cu(2.5f, 2.5f, 2.5f));
    EXPECT_EQ(uniform_vec3("vertDecals[6]"), Vec3_cu(2.5f, 2.5f, 2.5f));
    EXPECT_EQ(g_world_box.pmin, Point_cu(-5.f, -5.f, -5.f));
}

TEST_F(Mcubes_gl, the_set_lives_until_its_last_user_cleans)
{
    const GLuint tex = g_3D_grid_tex;
    const Shader_prog* prog = g_shader;
    init(); // a second viewport
    EXPECT_EQ(g_3D_grid_tex, tex);
    EXPECT_EQ(g_shader, prog);

    clean(); // the first viewport goes: the second still draws
    ASSERT_EQ(g_shader, prog);
    const Sphere_surface s(0.7f, k_unit_box);
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_GT(count_primitives(render_scalar_field), 0u);

    clean();
    EXPECT_EQ(g_shader, nullptr);
    EXPECT_EQ(g_vbo_grid_points, nullptr);
    EXPECT_EQ(g_3D_grid_tex, GLuint(-1));
    EXPECT_EQ(g_edge_table_tex, GLuint(-1));
    EXPECT_EQ(g_tri_table_tex, GLuint(-1));
    EXPECT_EQ(glIsTexture(tex), GL_FALSE);
    clean(); // harmless
    init();  // for TearDown
}

TEST_F(Mcubes_gl, emits_the_triangles_of_the_tables_and_leaves_the_state_clean)
{
    set_resolution(Vec3i_cu(32, 24, 20));
    // Inside the box, then cut by it (the last layer then crosses the level).
    for (float radius : {0.7f, 1.2f}) {
        const Sphere_surface s(radius, k_unit_box, Vec3_cu(0.05f, -0.1f, 0.03f));
        fill_3D_grid_with_scalar_field(&s);
        glActiveTexture(GL_TEXTURE3);
        const GLuint gpu = count_primitives(render_scalar_field);
        EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(long(gpu), reference_triangles()) << "radius " << radius;
        EXPECT_GT(gpu, 100u);
    }
    ASSERT_TRUE(GLEW_ARB_pipeline_statistics_query);
    EXPECT_EQ(count_query(GL_VERTICES_SUBMITTED_ARB, render_scalar_field), 32u * 24 * 20);
    EXPECT_EQ(get_int(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

// Texture bindings are per context, and another pass may have unbound unit 1.
TEST_F(Mcubes_gl, draws_in_every_context_of_the_share_group)
{
    set_resolution(Vec3i_cu(32, 32, 32));
    const Sphere_surface s(0.7f, k_unit_box);
    fill_3D_grid_with_scalar_field(&s);
    int first = 0, after_unbind = 0, second = 0;
    {
        Gl_offscreen target(32);
        render_scalar_field();
        first = drawn_pixels(target);
        target.clear();
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        render_scalar_field();
        after_unbind = drawn_pixels(target);
    }
    {
        Shared_widget other;
        other.makeCurrent();
        Gl_offscreen target(32);
        render_scalar_field(); // the same surface: no new fill
        second = drawn_pixels(target);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Gl_test_env::make_current();
    EXPECT_GT(first, 300); // a disc of radius 0.7 of the 32 x 32 view
    EXPECT_EQ(after_unbind, first);
    EXPECT_EQ(second, first);
}

// The peeler's passes bind their own textures on units 0 and 1 before the implicit surfaces.
TEST_F(Mcubes_gl, draws_after_a_peeled_mesh_in_the_same_frame)
{
    set_resolution(Vec3i_cu(32, 32, 32));
    const Sphere_surface s(0.6f, k_unit_box);
    fill_3D_grid_with_scalar_field(&s);
    const int size = 64;
    Render_context ctx(size, size);
    // A transparent strip at the left edge, away from the sphere.
    struct Strip : Peeler::Render
    {
        void draw_transc_objs() override
        {
            glColor4f(1.f, 0.f, 0.f, 0.5f);
            Gl_offscreen::draw_ndc_quad(-1.f, -0.8f, 0.5f);
        }
    } strip;

    Gl_offscreen target(size);
    render_scalar_field();
    const QImage alone = target.image();

    target.clear();
    ctx._peeler->set_render_func(&strip);
    ctx._peeler->set_background(size, size, ctx._pbo_color.get(), ctx._pbo_depth.get());
    ctx._peeler->peel(0.5f);
    target.bind();
    render_scalar_field();
    const QImage peeled = target.image();
    target.shoot("surface_after_peeling");

    EXPECT_GT(drawn_pixels(target, 0, size / 10), 0); // the strip
    int differ = 0;
    for (int y = 0; y < size; ++y)
        for (int x = size / 8; x < size; ++x)
            differ += alone.pixel(x, y) != peeled.pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(drawn_pixels(target, size / 8, size), 500);
}

TEST_F(Mcubes_gl, an_unchanged_surface_is_not_sampled_again)
{
    set_resolution(Vec3i_cu(16, 16, 16));
    const long n = 16 * 16 * 16;
    Sphere_surface s(0.7f, k_unit_box), other(0.5f, k_unit_box), untracked(0.7f, k_unit_box);
    s._revision = 5;
    other._revision = 5;

    fill_3D_grid_with_scalar_field(&s);
    EXPECT_EQ(s._calls, n);
    const GLuint triangles = count_primitives(render_scalar_field);
    fill_3D_grid_with_scalar_field(&s); // a redraw, or another viewport
    EXPECT_EQ(s._calls, n);
    EXPECT_EQ(count_primitives(render_scalar_field), triangles);

    s._revision = 6; // an edit
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_EQ(s._calls, 2 * n);
    fill_3D_grid_with_scalar_field(&other); // a second object in the frame
    EXPECT_EQ(other._calls, n);
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_EQ(s._calls, 3 * n);
    set_resolution(Vec3i_cu(16, 16, 8));
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_EQ(s._calls, 3 * n + n / 2);

    fill_3D_grid_with_scalar_field(&untracked);
    fill_3D_grid_with_scalar_field(&untracked);
    EXPECT_EQ(untracked._calls, n);
}

// An HRBF object with no samples, or a singular fit, has no usable box.
TEST_F(Mcubes_gl, a_box_without_a_grid_is_neither_sampled_nor_drawn)
{
    set_resolution(Vec3i_cu(16, 16, 16));
    const Sphere_surface s(0.7f, k_unit_box);
    fill_3D_grid_with_scalar_field(&s);
    ASSERT_GT(count_primitives(render_scalar_field), 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const BBox_cu& box : {BBox_cu(), BBox_cu(Point_cu(nan, 0, 0), Point_cu(1, 1, 1))}) {
        const Sphere_surface bad(0.7f, box);
        fill_3D_grid_with_scalar_field(&bad);
        EXPECT_EQ(count_primitives(render_scalar_field), 0u);
        EXPECT_EQ(count_primitives([&] { render_scalar_field_cpu(&bad, Vec3i_cu(16, 16, 16)); }),
                  0u);
        EXPECT_EQ(bad._calls, 0);
        EXPECT_EQ(g_world_box.pmax, k_unit_box.pmax);
    }
}

TEST_F(Mcubes_gl, a_grid_too_large_to_hold_is_reported_and_draws_nothing)
{
    const Sphere_surface s(0.7f, k_unit_box);
    testing::internal::CaptureStderr();
    set_resolution(Vec3i_cu(4096, 2, 2));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "WARNING: marching cubes: no room for a grid of 4096 x 2 x 2 points; implicit "
                   "surfaces are not drawn until a smaller resolution is set.\n");
    EXPECT_TRUE(g_data_field.empty());
    EXPECT_EQ(g_vbo_grid_points->size(), 0);
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_EQ(s._calls, 0);
    EXPECT_EQ(count_primitives(render_scalar_field), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    set_resolution(Vec3i_cu(16, 16, 16));
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_GT(count_primitives(render_scalar_field), 0u);
}

TEST_F(Mcubes_gl, an_unusable_program_is_reported_once_and_skips_the_surfaces)
{
    std::ifstream vs(std::string(QV_SHADERS_DIR) + "/marching_cubes/mcubes.vs");
    std::stringstream vs_text;
    vs_text << vs.rdbuf();
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"no files", {}},
        {"a geometry stage that does not compile",
         {{"marching_cubes/mcubes.vs", vs_text.str()},
          {"marching_cubes/mcubes.gs", "#version 150 compatibility\nnot glsl\n"},
          {"marching_cubes/mcubes.fs", "#version 150 compatibility\nvoid main() {}\n"}}},
    };
    const Sphere_surface s(0.7f, k_unit_box);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_dir shaders;
        for (const auto& f : c.files)
            shaders.write(f.first, f.second);
        clean();
        g_shaders_dir = shaders.folder();
        testing::internal::CaptureStderr();
        init();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string line = "WARNING: the marching-cubes program could not be built from " +
                                 shaders.folder() +
                                 "/marching_cubes (see above): implicit surfaces are not drawn.\n";
        EXPECT_NE(err.find(line), std::string::npos) << err;
        EXPECT_EQ(err.find(line), err.rfind("WARNING"));

        fill_3D_grid_with_scalar_field(&s);
        EXPECT_EQ(count_primitives(render_scalar_field), 0u);
        set_resolution(Vec3i_cu(8, 8, 8));
        // Picking draws on the CPU and needs no program.
        EXPECT_GT(count_primitives([&] { render_scalar_field_cpu(&s, Vec3i_cu(16, 16, 16)); }), 0u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    clean();
    g_shaders_dir = QV_SHADERS_DIR;
    init();
}

TEST_F(Mcubes_gl, cpu_path_draws_its_triangles_with_raw_gradient_normals)
{
    const Sphere_surface s(0.7f, k_unit_box);
    long expected = 0;
    polygonise_cells(s, cpu_grid(k_unit_box, Vec3i_cu(16, 16, 16), Vec3i_cu()), 0.f,
                     [&](const Vec3_cu*, int n) { expected += n / 3; });
    EXPECT_EQ(long(count_primitives([&] { render_scalar_field_cpu(&s, Vec3i_cu(16, 16, 16)); })),
              expected);
    EXPECT_EQ(g_world_box.pmin, k_unit_box.pmin);
    EXPECT_EQ(uniform_vec3("world_start"), Vec3_cu(-1.f, -1.f, -1.f));
    EXPECT_EQ(uniform_vec3("dataStep"), Vec3_cu(2.f / 64, 2.f / 64, 2.f / 64)); // the GPU grid's

    const Plane_surface plane;
    EXPECT_EQ(count_primitives([&] { render_scalar_field_cpu(&plane, Vec3i_cu(4, 4, 4)); }),
              2u * 16);
    float n[3] = {0, 0, 0};
    glGetFloatv(GL_CURRENT_NORMAL, n);
    EXPECT_EQ(Vec3_cu(n[0], n[1], n[2]), Vec3_cu(3.f, 0.f, 0.f));

    EXPECT_EQ(count_primitives([&] { render_scalar_field_cpu(&s, Vec3i_cu(0, 16, 16)); }), 0u);
}

// A new HRBF object (its four initial samples) shows its surface inside its white box.
TEST_F(Mcubes_gl, a_new_hrbf_object_is_visible)
{
    Obj_HRBF obj;
    const BBox_cu box = obj.get_bbox();
    ASSERT_TRUE(is_drawable_box(box));
    const int size = 128;
    Gl_offscreen target(size);
    target.clear(0.1f, 0.1f, 0.1f, 1.f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float m = 0.1f * (box.pmax.x - box.pmin.x);
    glOrtho(box.pmin.x - m, box.pmax.x + m, box.pmin.y - m, box.pmax.y + m, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    Gl_utils::draw(box);
    fill_3D_grid_with_scalar_field(&obj);
    render_scalar_field();
    glDisable(GL_DEPTH_TEST);
    target.shoot("hrbf_surface");

    const QImage img = target.image();
    int surface = 0, inside = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixels well inside the box's outline.
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            if (u < 0.12f || u > 0.88f || v < 0.12f || v > 0.88f) continue;
            ++inside;
            const QRgb p = img.pixel(x, y);
            surface += p != qRgba(26, 26, 26, 255) && p != qRgba(255, 255, 255, 255);
        }
    EXPECT_GT(surface, inside / 10);
    // Facing the view and light 0 there: lit, not left at the ambient level.
    const QRgb centre = img.pixel(size / 2, size / 2);
    EXPECT_GT(qRed(centre), 128);
    EXPECT_GT(qBlue(centre), 160);
}
