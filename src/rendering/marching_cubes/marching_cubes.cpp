#include "rendering/marching_cubes/marching_cubes.hpp"

#include "global.hpp"
#include "hrbf/node_implicit_surface.hpp"
#include "rendering/marching_cubes/buffer_capacity.hpp"
#include "rendering/marching_cubes/crossed_cubes.hpp"
#include "rendering/marching_cubes/g_tables_mcubes.hpp"
#include "rendering/marching_cubes/grid_sampling.hpp"
#include "utils/gl_utils/geometry_shader_params.hpp"
#include "utils/gl_utils/counted_gl_set.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <algorithm>
#include <cassert>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>

namespace Marching_cubes {

Vec3i_cu g_world_resolution(64, 64, 64);
BBox_cu g_world_box;
std::vector<float> g_data_field;

Shader_prog* g_shader = nullptr;
GLuint g_3D_grid_tex = 0;
GLuint g_edge_table_tex = 0;
GLuint g_tri_table_tex = 0;
GlBuffer_obj* g_vbo_grid_points = nullptr;

namespace {

/// The OpenGL objects every renderer shares; the g_ handles above point into it.
struct Gl_set
{
    Gl_set()
    {
        glAssert(glGenTextures(1, &edge_table_tex));
        glAssert(glGenTextures(1, &tri_table_tex));
        glAssert(glGenTextures(1, &grid_tex));
    }

    ~Gl_set()
    {
        shader.reset();
        captured_program.reset();
        grid_points.reset();
        captured.reset();
        glAssert(glDeleteTextures(1, &edge_table_tex));
        glAssert(glDeleteTextures(1, &tri_table_tex));
        glAssert(glDeleteTextures(1, &grid_tex));
    }

    Gl_set(const Gl_set&) = delete;
    Gl_set& operator=(const Gl_set&) = delete;

    std::unique_ptr<Shader_prog> shader;
    /// Draws the captured triangles: vertex and geometry stages of its own, the fragment stage of
    /// `shader`.
    std::unique_ptr<Shader_prog> captured_program;
    std::unique_ptr<GlBuffer_obj> grid_points;
    /// The triangles `shader` emitted for the last fill, captured at its first draw: per vertex
    /// the position and the normal in the surface's own coordinates.
    std::unique_ptr<GlBuffer_obj> captured;
    GLuint grid_tex = 0;
    GLuint edge_table_tex = 0;
    GLuint tri_table_tex = 0;
};

/// What the values texture holds, so that a fill whose result cannot differ is skipped.
struct Uploaded
{
    bool valid = false;
    const Node_implicit_surface* surface = nullptr;
    uint64_t revision = 0;
    Vec3i_cu res;
    BBox_cu box;

    bool same(const Uploaded& o) const
    {
        return valid && o.valid && surface == o.surface && revision == o.revision && res == o.res &&
               box.pmin == o.box.pmin && box.pmax == o.box.pmax;
    }
};

/// Where the next draw of the last fill takes its triangles from.
namespace ECapture {
enum State {
    NONE,    ///< the geometry stage, at every draw
    PENDING, ///< the geometry stage, capturing them at this draw
    TAKEN    ///< the captured triangles
};
} // namespace ECapture

/// The one set of the process: the first renderer builds it, the last one deletes it.
Counted_gl_set<Gl_set>& sets()
{
    return Counted_gl_set<Gl_set>::process_wide();
}

/// The set, or null when no renderer holds it.
Gl_set* current_set()
{
    return sets().get();
}

bool s_program_ok = false; // every stage compiled and the program linked
bool s_capture_ok = false; // the triangles can be captured and drawn again
bool s_grid_ok = false;    // the texture and vector hold g_world_resolution
Uploaded s_uploaded;
Crossed_cubes s_crossed; // what the last fill found; kept for its storage
GLsizei s_points = 0;    // grid points in the buffer for s_uploaded
ECapture::State s_capture = ECapture::NONE;
int64_t s_triangles = 0; // what the tables give for the last fill (exact when captured)

const BBox_cu k_setup_box(Point_cu(-5.f, -5.f, -5.f), Point_cu(5.f, 5.f, 5.f));
const float k_isolevel = 0.f; // the program's "isolevel"

/// Floats per grid point of the buffer, and per captured vertex (position, then normal).
const int k_point_floats = 3;
const int k_vertex_floats = 6;
const int k_triangle_floats = 3 * k_vertex_floats;
/// The buffers' smallest sizes (points, triangles) once they hold anything.
const int64_t k_min_points = 4096;
const int64_t k_min_triangles = 4096;
/// The most triangles captured (256 MiB): a surface with more is drawn by the geometry stage.
const int64_t k_max_captured_triangles = (int64_t(256) << 20) / (4 * k_triangle_floats);
/// The geometry stage's outputs that are captured, interleaved in this order.
const char* const k_captured_outputs[] = {"g_obj_pos", "g_obj_normal"};

void publish_handles()
{
    g_shader = current_set()->shader.get();
    g_vbo_grid_points = current_set()->grid_points.get();
    g_3D_grid_tex = current_set()->grid_tex;
    g_edge_table_tex = current_set()->edge_table_tex;
    g_tri_table_tex = current_set()->tri_table_tex;
}

void withdraw_handles()
{
    g_shader = nullptr;
    g_vbo_grid_points = nullptr;
    g_3D_grid_tex = GLuint(-1);
    g_edge_table_tex = GLuint(-1);
    g_tri_table_tex = GLuint(-1);
}

int max_3d_texture_size()
{
    GLint size = 0;
    glAssert(glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size));
    return size;
}

void init_shaders()
{
    const Shader vs(g_shaders_dir + "/marching_cubes/mcubes.vs", GL_VERTEX_SHADER);
    const Shader gs(g_shaders_dir + "/marching_cubes/mcubes.gs", GL_GEOMETRY_SHADER_EXT);
    const Shader fs(g_shaders_dir + "/marching_cubes/mcubes.fs", GL_FRAGMENT_SHADER);
    current_set()->shader = std::make_unique<Shader_prog>();
    Shader_prog& prog = *current_set()->shader;
    // Each stage is needed: without the geometry stage a program would only draw points.
    int attached = prog.set_shader(vs);
    attached += prog.set_shader(gs);
    attached += prog.set_shader(fs);
    set_geometry_shader_params(prog._id, GL_POINTS, GL_TRIANGLE_STRIP, 16);
    s_capture_ok = GLEW_VERSION_3_0;
    if (s_capture_ok)
        glAssert(
            glTransformFeedbackVaryings(prog._id, 2, k_captured_outputs, GL_INTERLEAVED_ATTRIBS));
    s_program_ok = attached == 3 && prog.link() == 1;
    if (!s_program_ok) {
        s_capture_ok = false;
        std::cerr << "WARNING: the marching-cubes program could not be built from " << g_shaders_dir
                  << "/marching_cubes (see above): implicit surfaces are not drawn." << std::endl;
        return;
    }
    if (!s_capture_ok) return;
    // Without it every draw runs the geometry stage, which draws the same picture.
    const Shader captured_vs(g_shaders_dir + "/marching_cubes/mcubes_captured.vs",
                             GL_VERTEX_SHADER);
    const Shader captured_gs(g_shaders_dir + "/marching_cubes/mcubes_captured.gs",
                             GL_GEOMETRY_SHADER_EXT);
    current_set()->captured_program = std::make_unique<Shader_prog>();
    Shader_prog& captured = *current_set()->captured_program;
    attached = captured.set_shader(captured_vs);
    attached += captured.set_shader(captured_gs);
    attached += captured.set_shader(fs);
    set_geometry_shader_params(captured._id, GL_TRIANGLES, GL_TRIANGLE_STRIP, 3);
    s_capture_ok = attached == 3 && captured.link() == 1;
}

void load_table(GLenum unit, GLuint tex, int width, int height, const int* data)
{
    GLActiveTexUnitSave active(unit);
    GLEnabledSave tex2d(GL_TEXTURE_2D, true, GL_TRUE);
    glAssert(glBindTexture(GL_TEXTURE_2D, tex));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE));
    glAssert(glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA16I_EXT, width, height, 0, GL_ALPHA_INTEGER_EXT,
                          GL_INT, data));
}

void init_mcube_tables_textures()
{
    load_table(GL_TEXTURE1, current_set()->edge_table_tex, 256, 1, g_edge_table);
    load_table(GL_TEXTURE2, current_set()->tri_table_tex, 16, 256, &g_tri_table[0][0]);
}

/// Storage of the values texture (bound to unit 0's 3D target) and of the vector for res.
bool allocate_values(const Vec3i_cu& res)
{
    glAssert(glBindTexture(GL_TEXTURE_3D, current_set()->grid_tex));
    if (!glAssert_alloc(glTexImage3D(GL_TEXTURE_3D, 0, GL_ALPHA32F_ARB, res.x, res.y, res.z, 0,
                                     GL_ALPHA, GL_FLOAT, nullptr)))
        return false;
    // The standard library reports a failed allocation only by throwing.
    try {
        g_data_field.resize(size_t(grid_point_count(res)), 0.f);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

/// Forgets what the last fill left for the draws and empties the buffers that held it.
/// Forgets what the last fill found and uploaded.
void forget_fill()
{
    s_uploaded.valid = false;
    s_points = 0;
    s_capture = ECapture::NONE;
    s_triangles = 0;
    s_crossed.clear();
}

void drop_fill()
{
    forget_fill();
    // Empty buffers: they take the size of what the next fill finds.
    current_set()->grid_points.reset();
    current_set()->grid_points = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);
    current_set()->captured.reset();
    current_set()->captured = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);
}

/// Gives the values texture and the vector the size of res, with empty buffers. A grid that does
/// not fit is reported and leaves them all empty.
void allocate_grid(const Vec3i_cu& res)
{
    drop_fill();
    {
        GLActiveTexUnitSave active(GL_TEXTURE0);
        GLEnabledSave tex3d(GL_TEXTURE_3D, true, GL_TRUE);
        s_grid_ok = grid_fits(res, max_3d_texture_size()) && allocate_values(res);
        if (!s_grid_ok) {
            glAssert(glBindTexture(GL_TEXTURE_3D, current_set()->grid_tex));
            glAssert(glTexImage3D(GL_TEXTURE_3D, 0, GL_ALPHA32F_ARB, 0, 0, 0, 0, GL_ALPHA, GL_FLOAT,
                                  nullptr));
            std::vector<float>().swap(g_data_field);
        }
    }
    publish_handles();
    if (!s_grid_ok)
        std::cerr << "WARNING: marching cubes: no room for a grid of " << res.x << " x " << res.y
                  << " x " << res.z
                  << " points; implicit surfaces are not drawn until a smaller resolution is set."
                  << std::endl;
}

void init_discreet_scalar_field_tex()
{
    GLActiveTexUnitSave active(GL_TEXTURE0);
    GLEnabledSave tex3d(GL_TEXTURE_3D, true, GL_TRUE);
    glAssert(glBindTexture(GL_TEXTURE_3D, current_set()->grid_tex));
    glAssert(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    glAssert(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    glAssert(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    glAssert(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    glAssert(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE));
}

void init_shader_settings()
{
    if (!s_program_ok) {
        g_world_box = k_setup_box;
        return;
    }
    g_shader->use();
    g_shader->set_uniform("dataFieldTex", 0);
    g_shader->set_uniform("edgeTableTex", 1);
    g_shader->set_uniform("triTableTex", 2);
    g_shader->set_uniform("isolevel", 0.f);
    set_world_bbox(k_setup_box);
    Shader_prog::unuse();
}

void upload_field()
{
    const Vec3i_cu& res = g_world_resolution;
    GLActiveTexUnitSave active(GL_TEXTURE0);
    GLEnabledSave tex3d(GL_TEXTURE_3D, true, GL_TRUE);
    glAssert(glBindTexture(GL_TEXTURE_3D, g_3D_grid_tex));
    // The storage was sized with the grid: replacing the texels allocates nothing per frame.
    glAssert(glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, res.x, res.y, res.z, GL_ALPHA, GL_FLOAT,
                             g_data_field.data()));
}

/// Gives `buffer` room for `needed` items of `floats` floats each (at most `limit` items, at least
/// `floor` once it holds any); false, with the buffer empty, when the driver has no room.
bool reserve(GlBuffer_obj& buffer, int64_t needed, int floats, int64_t limit, int64_t floor)
{
    const int64_t current = buffer.size() / floats;
    const int64_t capacity = buffer_capacity(needed, current, limit, std::min(floor, limit));
    if (capacity == current) return true;
    return buffer.try_set_data(int(capacity * floats), nullptr, GL_DYNAMIC_DRAW);
}

/// Loads the crossed grid points that the last collection found into the grid-point buffer.
bool upload_points()
{
    GlBuffer_obj& buffer = *current_set()->grid_points;
    const int64_t n = s_crossed.points();
    if (!reserve(buffer, n, k_point_floats, grid_point_count(g_world_resolution), k_min_points)) {
        std::cerr << "WARNING: marching cubes: no room for the " << n
                  << " grid points the surface crosses; it is not drawn." << std::endl;
        return false;
    }
    if (n == 0) return true;
    buffer.bind();
    const GLintptr point_bytes = GLintptr(k_point_floats * sizeof(float));
    GLintptr offset = 0;
    s_crossed.for_each_run([&](const Vec3_cu* points, int64_t count) {
        glAssert(glBufferSubData(GL_ARRAY_BUFFER, offset, GLsizeiptr(count) * point_bytes, points));
        offset += GLintptr(count) * point_bytes;
    });
    buffer.unbind();
    return true;
}

void set_vec3(const char* name, const Vec3_cu& v)
{
    g_shader->set_uniform(name, v.x, v.y, v.z);
}

void bind_textures()
{
    // Bindings are per context, and other passes may have changed these units.
    GLActiveTexUnitSave active(GL_TEXTURE0);
    glAssert(glBindTexture(GL_TEXTURE_3D, g_3D_grid_tex));
    glAssert(glActiveTexture(GL_TEXTURE1));
    glAssert(glBindTexture(GL_TEXTURE_2D, g_edge_table_tex));
    glAssert(glActiveTexture(GL_TEXTURE2));
    glAssert(glBindTexture(GL_TEXTURE_2D, g_tri_table_tex));
}

/// Runs the geometry stage over the crossed grid points, drawing its triangles and, with
/// `capture`, capturing them as well into the captured-triangle buffer.
void run_grid_points(bool capture)
{
    bind_textures();
    g_shader->use();
    g_vbo_grid_points->bind();
    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    if (capture) {
        glAssert(
            glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, current_set()->captured->get_id()));
        glAssert(glBeginTransformFeedback(GL_TRIANGLES));
    }
    glAssert(glDrawArrays(GL_POINTS, 0, s_points));
    if (capture) {
        glAssert(glEndTransformFeedback());
        glAssert(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0));
    }
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));
    g_vbo_grid_points->unbind();
    Shader_prog::unuse();
}

/// The captured triangles, in the current matrices and light: the pixels the geometry stage drew.
void draw_captured()
{
    const GlBuffer_obj& buffer = *current_set()->captured;
    const GLsizei stride = GLsizei(k_vertex_floats * sizeof(float));
    current_set()->captured_program->use();
    buffer.bind();
    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    glAssert(glEnableClientState(GL_NORMAL_ARRAY));
    glAssert(glVertexPointer(3, GL_FLOAT, stride, nullptr));
    glAssert(glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float))));
    glAssert(glDrawArrays(GL_TRIANGLES, 0, GLsizei(3 * s_triangles)));
    glAssert(glDisableClientState(GL_NORMAL_ARRAY));
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));
    buffer.unbind();
    Shader_prog::unuse();
}

} // namespace

void init()
{
    if (!sets().acquire()) return;
    init_shaders();
    init_mcube_tables_textures();
    init_discreet_scalar_field_tex();
    allocate_grid(g_world_resolution);
    init_shader_settings();
}

void clean()
{
    if (!sets().release()) return;
    forget_fill();
    withdraw_handles();
    s_program_ok = false;
    s_capture_ok = false;
    s_grid_ok = false;
}

void set_resolution(const Vec3i_cu& res)
{
    g_world_resolution = res;
    // Without a renderer there is nothing to resize: the first init builds at this resolution.
    if (!current_set()) return;
    allocate_grid(res);
    init_shader_settings();
}

void set_world_bbox(const BBox_cu& box)
{
    assert(g_shader != nullptr);
    g_world_box = box;
    if (!s_program_ok) return;
    GLCurrentProgrammSave saved;
    g_shader->use();
    const Vec3_cu s = world_step(box, g_world_resolution);
    set_vec3("dataStep", s);
    set_vec3("world_size", box.pmax - box.pmin);
    set_vec3("world_start", box.pmin.to_vec3());
    set_vec3("vertDecals[0]", Vec3_cu(0.f, 0.f, 0.f));
    set_vec3("vertDecals[1]", Vec3_cu(s.x, 0.f, 0.f));
    set_vec3("vertDecals[2]", Vec3_cu(s.x, s.y, 0.f));
    set_vec3("vertDecals[3]", Vec3_cu(0.f, s.y, 0.f));
    set_vec3("vertDecals[4]", Vec3_cu(0.f, 0.f, s.z));
    set_vec3("vertDecals[5]", Vec3_cu(s.x, 0.f, s.z));
    set_vec3("vertDecals[6]", Vec3_cu(s.x, s.y, s.z));
    set_vec3("vertDecals[7]", Vec3_cu(0.f, s.y, s.z));
    Shader_prog::unuse();
}

Vec3_cu get_world_step()
{
    return world_step(g_world_box, g_world_resolution);
}

void fill_3D_grid_with_scalar_field(const Node_implicit_surface* surface)
{
    assert(g_shader != nullptr);
    assert(surface != nullptr);
    // Nothing could be drawn from the values.
    if (!s_program_ok || !s_grid_ok) return;
    const BBox_cu box = surface->get_bbox();
    if (!is_drawable_box(box)) {
        s_uploaded.valid = false;
        return;
    }
    set_world_bbox(box);
    Uploaded now;
    now.valid = true;
    now.surface = surface;
    now.revision = surface->revision();
    now.res = g_world_resolution;
    now.box = box;
    // An untracked surface (revision 0) may have changed at any time.
    if (now.revision != 0 && now.same(s_uploaded)) return;
    s_uploaded.valid = false;
    s_capture = ECapture::NONE;
    sample_grid(surface, box, g_world_resolution, g_data_field);
    s_crossed.collect(g_data_field, g_world_resolution, k_isolevel);
    upload_field();
    if (!upload_points()) return;
    s_points = GLsizei(s_crossed.points());
    s_triangles = s_crossed.triangles();
    // Captured only when the count is known: the buffer is drawn whole.
    const bool capture = s_capture_ok && s_crossed.exact() && s_triangles > 0 &&
                         s_triangles <= k_max_captured_triangles;
    s_capture = capture ? ECapture::PENDING : ECapture::NONE;
    s_uploaded = now;
}

void render_scalar_field()
{
    assert(g_shader != nullptr);
    if (!s_program_ok || !s_grid_ok || !s_uploaded.valid || s_points == 0) return;
    if (s_capture == ECapture::TAKEN) {
        draw_captured();
        return;
    }
    const bool capture = s_capture == ECapture::PENDING &&
                         reserve(*current_set()->captured, s_triangles, k_triangle_floats,
                                 k_max_captured_triangles, k_min_triangles);
    run_grid_points(capture);
    // A capture that found no room is not tried again for this fill.
    s_capture = capture ? ECapture::TAKEN : ECapture::NONE;
}

Draw_state draw_state()
{
    Draw_state d;
    const bool filled = s_uploaded.valid;
    d.crossed_points = filled ? s_points : 0;
    d.triangles = filled ? s_triangles : 0;
    d.triangles_exact = filled && s_crossed.exact();
    d.captured = filled && s_capture == ECapture::TAKEN;
    d.points_buffer_bytes = current_set() ? int64_t(current_set()->grid_points->size()) * 4 : 0;
    d.capture_buffer_bytes = current_set() ? int64_t(current_set()->captured->size()) * 4 : 0;
    return d;
}

} // namespace Marching_cubes
