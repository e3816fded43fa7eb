#include "rendering/marching_cubes/marching_cubes.hpp"

#include "global.hpp"
#include "hrbf/obj_hrbf.hpp"
#include "rendering/marching_cubes/crossed_cubes.hpp"
#include "rendering/marching_cubes/g_tables_mcubes.hpp"
#include "rendering/marching_cubes/marching_cubes_cpu.hpp"
#include "rendering/depth_peeling.hpp"
#include "rendering/render_context.hpp"
#include "support/differing_pixels.hpp"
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
#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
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

/// The first n points of the grid-point buffer.
std::vector<Vec3_cu> buffer_points(int64_t n)
{
    std::vector<Vec3_cu> points(static_cast<size_t>(n));
    if (n > 0) g_vbo_grid_points->get_data(0, int(3 * n), points.data());
    return points;
}

/// The grid points, in grid order, whose cube the program turns into triangles for the values in
/// g_data_field: those whose case is neither 0 nor 255.
std::vector<Vec3_cu> crossed_points()
{
    const Vec3i_cu r = g_world_resolution;
    std::vector<Vec3_cu> points;
    for (int k = 0; k < r.z; ++k)
        for (int j = 0; j < r.y; ++j)
            for (int i = 0; i < r.x; ++i) {
                const int cube = cube_case(g_data_field, r, i, j, k, 0.f);
                if (cube != 0 && cube != 255) points.emplace_back(float(i), float(j), float(k));
            }
    return points;
}

/// The program run over every grid point of the last fill, as the draw did before it sent only
/// the crossed ones: the reference for the triangles and the pixels.
void draw_every_grid_point()
{
    const Vec3i_cu r = g_world_resolution;
    std::vector<Vec3_cu> points;
    for (int k = 0; k < r.z; ++k)
        for (int j = 0; j < r.y; ++j)
            for (int i = 0; i < r.x; ++i)
                points.emplace_back(float(i), float(j), float(k));
    GlBuffer_obj buffer(GL_ARRAY_BUFFER);
    buffer.set_data(int(3 * points.size()), points.data(), GL_STATIC_DRAW);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g_edge_table_tex);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, g_tri_table_tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, g_3D_grid_tex);
    g_shader->use();
    buffer.bind();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_POINTS, 0, GLsizei(points.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    buffer.unbind();
    Shader_prog::unuse();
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

struct Draw_counts
{
    long drawn;    ///< triangles that reach the rasteriser
    long captured; ///< triangles captured
    long sent;     ///< vertices submitted: grid points, or vertices of captured triangles
};

Draw_counts count_draw(const std::function<void()>& draw)
{
    GLuint drawn = 0, captured = 0;
    const GLuint sent = count_query(GL_VERTICES_SUBMITTED_ARB, [&] {
        drawn = count_primitives(
            [&] { captured = count_query(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, draw); });
    });
    return {long(drawn), long(captured), long(sent)};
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

/// Light 0 and the light model as a new context has them (the light along +z of the eye); the
/// model-view matrix is the identity afterwards.
void default_light()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float position[4] = {0.f, 0.f, 1.f, 0.f}, black[4] = {0.f, 0.f, 0.f, 1.f},
                white[4] = {1.f, 1.f, 1.f, 1.f}, ambient[4] = {0.2f, 0.2f, 0.2f, 1.f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

/// A perspective view of the unit box turned by `angle` degrees, lit by light 0 at the eye, with
/// the depth test on, as a viewport draws an implicit surface.
void look_at_unit_box(float angle)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.6, 0.6, -0.6, 0.6, 1.5, 10.);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float eye[4] = {0.f, 0.f, 0.f, 1.f};
    glLightfv(GL_LIGHT0, GL_POSITION, eye);
    glTranslatef(0.f, 0.f, -3.5f);
    glRotatef(angle, 0.3f, 1.f, 0.2f);
    glEnable(GL_DEPTH_TEST);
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

/// Any function over the unit box, for values a sphere does not give; revision 0 (untracked).
class Field_surface : public Node_implicit_surface
{
public:
    explicit Field_surface(std::function<float(const Vec3_cu&)> f) : _f(std::move(f)) {}
    float f(const Vec3_cu& p) const override { return _f(p); }
    Vec3_cu gf(const Vec3_cu&) const override { return Vec3_cu(1.f, 0.f, 0.f); }
    float fngf(const Vec3_cu& p, Vec3_cu& g) const override
    {
        g = gf(p);
        return f(p);
    }
    BBox_cu get_bbox() const override { return k_unit_box; }

    std::function<float(const Vec3_cu&)> _f;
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

TEST_F(Mcubes_gl, init_sets_up_the_program_textures_and_an_empty_point_buffer)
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

    // No buffer of a point per grid point: it holds what the fills find.
    EXPECT_EQ(g_vbo_grid_points->size(), 0);
    EXPECT_EQ(draw_state().crossed_points, 0);
    EXPECT_EQ(draw_state().capture_buffer_bytes, 0);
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
    ASSERT_GT(count_primitives(render_scalar_field), 0u);
    const std::vector<float> head(g_data_field.begin(), g_data_field.begin() + 4096);

    set_resolution(Vec3i_cu(8, 16, 32));
    EXPECT_EQ(g_data_field, head); // cut, not refilled, until the next fill
    EXPECT_EQ(tex3d_level(GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(tex3d_level(GL_TEXTURE_HEIGHT), 16);
    EXPECT_EQ(tex3d_level(GL_TEXTURE_DEPTH), 32);
    // The points and triangles of the old grid are gone with it.
    EXPECT_EQ(g_vbo_grid_points->size(), 0);
    EXPECT_EQ(draw_state().capture_buffer_bytes, 0);
    EXPECT_EQ(count_primitives(render_scalar_field), 0u);

    fill_3D_grid_with_scalar_field(&s);
    const std::vector<Vec3_cu> crossed = crossed_points();
    ASSERT_GT(crossed.size(), 0u);
    EXPECT_EQ(draw_state().crossed_points, int64_t(crossed.size()));
    EXPECT_EQ(buffer_points(int64_t(crossed.size())), crossed);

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
    ASSERT_TRUE(GLEW_ARB_pipeline_statistics_query);
    set_resolution(Vec3i_cu(32, 24, 20));
    // Inside the box, then cut by it (the last layer then crosses the level).
    for (float radius : {0.7f, 1.2f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const Sphere_surface s(radius, k_unit_box, Vec3_cu(0.05f, -0.1f, 0.03f));
        fill_3D_grid_with_scalar_field(&s);
        const long expected = reference_triangles();
        const GLuint every_point = count_primitives(draw_every_grid_point);
        EXPECT_EQ(long(every_point), expected);
        EXPECT_GT(every_point, 100u);
        EXPECT_EQ(draw_state().triangles, expected);
        EXPECT_TRUE(draw_state().triangles_exact);

        // The first draw: the geometry stage over the crossed grid points alone, all of its
        // triangles captured as they are drawn.
        const long crossed = long(crossed_points().size());
        EXPECT_LT(crossed, 32L * 24 * 20 / 4);
        glActiveTexture(GL_TEXTURE3);
        const Draw_counts first = count_draw(render_scalar_field);
        EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(first.sent, crossed);
        EXPECT_EQ(first.drawn, expected);
        EXPECT_EQ(first.captured, expected);
        EXPECT_TRUE(draw_state().captured);

        // The next draws: the captured triangles alone.
        const Draw_counts again = count_draw(render_scalar_field);
        EXPECT_EQ(again.drawn, expected);
        EXPECT_EQ(again.captured, 0);
        EXPECT_EQ(again.sent, 3 * expected);
        EXPECT_EQ(get_int(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    }
    EXPECT_EQ(get_int(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING), 0);
}

// The captured triangles go through each viewport's own matrices and light: the pixels of the
// geometry stage, which are those it gives over every grid point.
TEST_F(Mcubes_gl, the_captured_triangles_give_the_pixels_of_the_geometry_stage)
{
    const int size = 160;
    const struct
    {
        const char* what;
        Sphere_surface surface;
    } cases[] = {
        {"sphere_in_its_box", Sphere_surface(0.7f, k_unit_box, Vec3_cu(0.1f, -0.05f, 0.f))},
        {"sphere_cut_by_its_box", Sphere_surface(1.15f, k_unit_box, Vec3_cu(0.1f, 0.f, 0.2f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gl_offscreen target(size);
        fill_3D_grid_with_scalar_field(&c.surface);
        // The first view's first draw runs the geometry stage; every other draws the captured
        // triangles, which lie in the surface's own coordinates.
        for (float angle : {0.f, 40.f, 125.f, 200.f, 290.f}) {
            SCOPED_TRACE(testing::Message() << "turned by " << angle);
            look_at_unit_box(angle);
            target.clear(0.1f, 0.1f, 0.1f, 1.f);
            draw_every_grid_point();
            const QImage every_point = target.image();
            for (int draw = 0; draw < 2; ++draw) {
                target.clear(0.1f, 0.1f, 0.1f, 1.f);
                render_scalar_field();
                EXPECT_TRUE(draw_state().captured);
                EXPECT_EQ(differing_pixels(target.image(), every_point), 0) << "draw " << draw;
            }
            EXPECT_GT(drawn_pixels(target), size * size / 8);
            target.shoot(std::string("captured_") + c.what);
        }
    }
    // Back to what the other tests draw with.
    glDisable(GL_DEPTH_TEST);
    default_light();
}

// Texture bindings are per context, and another pass may have unbound unit 1. Each draw either
// runs the geometry stage (a surface filled anew) or draws the captured triangles.
TEST_F(Mcubes_gl, draws_in_every_context_of_the_share_group)
{
    set_resolution(Vec3i_cu(32, 32, 32));
    const Sphere_surface s(0.7f, k_unit_box); // untracked: every fill samples it again
    for (bool refill : {true, false}) {
        SCOPED_TRACE(refill ? "geometry stage" : "captured");
        const auto draw = [&] {
            if (refill) fill_3D_grid_with_scalar_field(&s);
            render_scalar_field();
            EXPECT_EQ(draw_state().captured, true);
        };
        fill_3D_grid_with_scalar_field(&s);
        QImage first, after_unbind, second;
        {
            Gl_offscreen target(32);
            default_light();
            render_scalar_field();
            first = target.image();
            target.clear();
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0);
            draw();
            after_unbind = target.image();
            EXPECT_GT(drawn_pixels(target), 300); // a disc of radius 0.7 of the 32 x 32 view
        }
        {
            Shared_widget other;
            other.makeCurrent();
            Gl_offscreen target(32);
            default_light();
            draw();
            second = target.image();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
        Gl_test_env::make_current();
        EXPECT_EQ(differing_pixels(after_unbind, first), 0);
        EXPECT_EQ(differing_pixels(second, first), 0);
    }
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

    // Drawn by the geometry stage (a surface filled anew), then from the captured triangles.
    for (bool refill : {true, false}) {
        SCOPED_TRACE(refill ? "geometry stage" : "captured");
        target.clear();
        ctx._peeler->set_render_func(&strip);
        ctx._peeler->set_background(size, size, ctx._pbo_color.get(), ctx._pbo_depth.get());
        ctx._peeler->peel(0.5f);
        target.bind();
        if (refill) fill_3D_grid_with_scalar_field(&s);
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
}

// Values whose side a driver may choose (a NaN, a subnormal it may flush to zero) leave the
// count of triangles unknown: such a fill is drawn by the geometry stage every time, and gives
// what the program gives over every grid point.
TEST_F(Mcubes_gl, a_fill_whose_triangles_cannot_be_counted_runs_the_geometry_stage_each_time)
{
    ASSERT_TRUE(GLEW_ARB_pipeline_statistics_query);
    set_resolution(Vec3i_cu(24, 24, 24));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        Field_surface surface;
    } cases[] = {
        {"a sphere with a NaN cap",
         Field_surface([nan](const Vec3_cu& p) { return p.x > 0.4f ? nan : p.dot(p) - 0.5f; })},
        {"a subnormal half space",
         Field_surface([](const Vec3_cu& p) { return p.y < 0.f ? -1e-40f : p.dot(p) - 0.5f; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill_3D_grid_with_scalar_field(&c.surface);
        EXPECT_FALSE(draw_state().triangles_exact);
        const GLuint every_point = count_primitives(draw_every_grid_point);
        EXPECT_GT(every_point, 0u);
        const long crossed = draw_state().crossed_points;
        for (int draw = 0; draw < 2; ++draw) {
            GLuint triangles = 0;
            const GLuint sent = count_query(GL_VERTICES_SUBMITTED_ARB, [&] {
                triangles = count_primitives(render_scalar_field);
            });
            EXPECT_EQ(triangles, every_point) << "draw " << draw;
            EXPECT_EQ(long(sent), crossed) << "draw " << draw;
            EXPECT_FALSE(draw_state().captured);
        }
    }
}

// Without it the surfaces are drawn all the same, by the geometry stage at every draw.
TEST_F(Mcubes_gl, a_missing_capture_stage_leaves_every_draw_to_the_geometry_stage)
{
    ASSERT_TRUE(GLEW_ARB_pipeline_statistics_query);
    Scratch_dir shaders;
    for (const char* name : {"mcubes.vs", "mcubes.gs", "mcubes.fs"}) {
        std::ifstream in(std::string(QV_SHADERS_DIR) + "/marching_cubes/" + name);
        std::stringstream text;
        text << in.rdbuf();
        shaders.write(std::string("marching_cubes/") + name, text.str());
    }
    clean();
    g_shaders_dir = shaders.folder();
    testing::internal::CaptureStderr();
    init();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string missing = "error : could not read shader file :" + shaders.folder();
    EXPECT_EQ(err, missing + "/marching_cubes/mcubes_captured.vs\n" + missing +
                       "/marching_cubes/mcubes_captured.gs\n");

    set_resolution(Vec3i_cu(16, 16, 16));
    const Sphere_surface s(0.7f, k_unit_box);
    fill_3D_grid_with_scalar_field(&s);
    const long expected = reference_triangles();
    const long crossed = long(crossed_points().size());
    for (int draw = 0; draw < 2; ++draw) {
        GLuint triangles = 0;
        const GLuint sent = count_query(GL_VERTICES_SUBMITTED_ARB,
                                        [&] { triangles = count_primitives(render_scalar_field); });
        EXPECT_EQ(long(triangles), expected) << "draw " << draw;
        EXPECT_EQ(long(sent), crossed) << "draw " << draw;
        EXPECT_FALSE(draw_state().captured);
    }
    EXPECT_EQ(draw_state().capture_buffer_bytes, 0);
    clean();
    g_shaders_dir = QV_SHADERS_DIR;
    init();
}

// The grid-point buffer holds what the fills find: it grows with a larger surface and shrinks
// back with a smaller one, and never holds a point per grid point.
TEST_F(Mcubes_gl, the_point_buffer_follows_what_the_fills_find)
{
    const int64_t grid = 64 * 64 * 64;
    int64_t last_size = 0;
    const struct
    {
        float radius;
        bool larger;
    } fills[] = {{0.2f, true}, {0.9f, true}, {0.2f, false}};
    for (const auto& [radius, larger] : fills) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const Sphere_surface s(radius, k_unit_box);
        fill_3D_grid_with_scalar_field(&s);
        const int64_t crossed = int64_t(crossed_points().size());
        const int64_t held = g_vbo_grid_points->size() / 3;
        EXPECT_EQ(draw_state().crossed_points, crossed);
        EXPECT_GE(held, crossed);
        EXPECT_LE(held, std::max<int64_t>(4096, crossed * 2));
        EXPECT_LT(held, grid / 10);
        EXPECT_EQ(buffer_points(crossed), crossed_points());
        render_scalar_field();
        EXPECT_GE(draw_state().capture_buffer_bytes, 72 * draw_state().triangles);
        if (larger)
            EXPECT_GT(held, last_size);
        else
            EXPECT_LT(held, last_size);
        last_size = held;
    }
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
    const long triangles = long(count_primitives(render_scalar_field));
    fill_3D_grid_with_scalar_field(&s); // a redraw, or another viewport
    EXPECT_EQ(s._calls, n);
    EXPECT_EQ(long(count_primitives(render_scalar_field)), triangles);

    EXPECT_TRUE(draw_state().captured); // the same fill: its captured triangles

    s._revision = 6; // an edit
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_EQ(s._calls, 2 * n);
    EXPECT_FALSE(draw_state().captured);
    fill_3D_grid_with_scalar_field(&other); // a second object in the frame
    EXPECT_EQ(other._calls, n);
    // Its own triangles, not those captured for the first.
    const long others = reference_triangles();
    ASSERT_NE(triangles, others);
    EXPECT_EQ(long(count_primitives(render_scalar_field)), others);
    EXPECT_EQ(long(count_primitives(render_scalar_field)), others);
    fill_3D_grid_with_scalar_field(&s);
    EXPECT_EQ(s._calls, 3 * n);
    EXPECT_EQ(long(count_primitives(render_scalar_field)), triangles);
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
