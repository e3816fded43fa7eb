#include "rendering/marching_cubes/marching_cubes.hpp"

#include "global.hpp"
#include "hrbf/node_implicit_surface.hpp"
#include "rendering/marching_cubes/g_tables_mcubes.hpp"
#include "rendering/marching_cubes/grid_sampling.hpp"
#include "utils/gl_utils/geometry_shader_params.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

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
        grid_points.reset();
        glAssert(glDeleteTextures(1, &edge_table_tex));
        glAssert(glDeleteTextures(1, &tri_table_tex));
        glAssert(glDeleteTextures(1, &grid_tex));
    }

    Gl_set(const Gl_set&) = delete;
    Gl_set& operator=(const Gl_set&) = delete;

    std::unique_ptr<Shader_prog> shader;
    std::unique_ptr<GlBuffer_obj> grid_points;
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

std::unique_ptr<Gl_set> s_set;
int s_users = 0;
bool s_program_ok = false; // every stage compiled and the program linked
bool s_grid_ok = false;    // the texture, vector and buffer hold g_world_resolution
Uploaded s_uploaded;

const BBox_cu k_setup_box(Point_cu(-5.f, -5.f, -5.f), Point_cu(5.f, 5.f, 5.f));

void publish_handles()
{
    g_shader = s_set->shader.get();
    g_vbo_grid_points = s_set->grid_points.get();
    g_3D_grid_tex = s_set->grid_tex;
    g_edge_table_tex = s_set->edge_table_tex;
    g_tri_table_tex = s_set->tri_table_tex;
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
    s_set->shader = std::make_unique<Shader_prog>();
    Shader_prog& prog = *s_set->shader;
    // Each stage is needed: without the geometry stage a program would only draw points.
    int attached = prog.set_shader(vs);
    attached += prog.set_shader(gs);
    attached += prog.set_shader(fs);
    set_geometry_shader_params(prog._id, GL_POINTS, GL_TRIANGLE_STRIP, 16);
    s_program_ok = attached == 3 && prog.link() == 1;
    if (!s_program_ok)
        std::cerr << "WARNING: the marching-cubes program could not be built from " << g_shaders_dir
                  << "/marching_cubes (see above): implicit surfaces are not drawn." << std::endl;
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
    load_table(GL_TEXTURE1, s_set->edge_table_tex, 256, 1, g_edge_table);
    load_table(GL_TEXTURE2, s_set->tri_table_tex, 16, 256, &g_tri_table[0][0]);
}

/// Storage of the values texture (bound to unit 0's 3D target) and of the vector for res.
bool allocate_values(const Vec3i_cu& res)
{
    glAssert(glBindTexture(GL_TEXTURE_3D, s_set->grid_tex));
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

/// The grid-point buffer for res: point n holds the index (i, j, k) of grid point n.
bool init_3D_grid_vbo(const Vec3i_cu& res)
{
    s_set->grid_points.reset(); // before the new one: both may not fit at once
    s_set->grid_points = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);
    GlBuffer_obj& buffer = *s_set->grid_points;
    const int n = int(grid_point_count(res));
    if (!buffer.try_set_data(3 * n, nullptr, GL_STATIC_DRAW)) return false;
    if (n == 0) return true;
    // Written in place: at the largest resolutions a separate array would double the memory.
    Vec3_cu* points = nullptr;
    if (!buffer.try_map_to(points, GL_WRITE_ONLY)) return false;
    for (int k = 0; k < res.z; ++k)
        for (int j = 0; j < res.y; ++j)
            for (int i = 0; i < res.x; ++i)
                *points++ = Vec3_cu(float(i), float(j), float(k));
    const bool kept = buffer.unmap();
    buffer.unbind();
    return kept;
}

/// Gives the values texture, the vector and the grid-point buffer the size of res. A grid that
/// does not fit is reported and leaves them all empty.
void allocate_grid(const Vec3i_cu& res)
{
    s_uploaded.valid = false;
    {
        GLActiveTexUnitSave active(GL_TEXTURE0);
        GLEnabledSave tex3d(GL_TEXTURE_3D, true, GL_TRUE);
        s_grid_ok =
            grid_fits(res, max_3d_texture_size()) && allocate_values(res) && init_3D_grid_vbo(res);
        if (!s_grid_ok) {
            glAssert(glBindTexture(GL_TEXTURE_3D, s_set->grid_tex));
            glAssert(glTexImage3D(GL_TEXTURE_3D, 0, GL_ALPHA32F_ARB, 0, 0, 0, 0, GL_ALPHA, GL_FLOAT,
                                  nullptr));
            std::vector<float>().swap(g_data_field);
            s_set->grid_points.reset();
            s_set->grid_points = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);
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
    glAssert(glBindTexture(GL_TEXTURE_3D, s_set->grid_tex));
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

void set_vec3(const char* name, const Vec3_cu& v)
{
    g_shader->set_uniform(name, v.x, v.y, v.z);
}

} // namespace

void init()
{
    if (s_users++ > 0) return;
    s_set = std::make_unique<Gl_set>();
    init_shaders();
    init_mcube_tables_textures();
    init_discreet_scalar_field_tex();
    allocate_grid(g_world_resolution);
    init_shader_settings();
}

void clean()
{
    if (s_users == 0) return;
    if (--s_users > 0) return;
    s_set.reset();
    withdraw_handles();
    s_program_ok = false;
    s_grid_ok = false;
    s_uploaded.valid = false;
}

void set_resolution(const Vec3i_cu& res)
{
    g_world_resolution = res;
    // Without a renderer there is nothing to resize: the first init builds at this resolution.
    if (!s_set) return;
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
    sample_grid(surface, box, g_world_resolution, g_data_field);
    upload_field();
    s_uploaded = now;
}

void render_scalar_field()
{
    assert(g_shader != nullptr);
    if (!s_program_ok || !s_grid_ok || !s_uploaded.valid) return;
    {
        // Bindings are per context, and other passes may have changed these units.
        GLActiveTexUnitSave active(GL_TEXTURE0);
        glAssert(glBindTexture(GL_TEXTURE_3D, g_3D_grid_tex));
        glAssert(glActiveTexture(GL_TEXTURE1));
        glAssert(glBindTexture(GL_TEXTURE_2D, g_edge_table_tex));
        glAssert(glActiveTexture(GL_TEXTURE2));
        glAssert(glBindTexture(GL_TEXTURE_2D, g_tri_table_tex));
    }
    g_shader->use();
    g_vbo_grid_points->bind();
    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    glAssert(glDrawArrays(GL_POINTS, 0, GLsizei(grid_point_count(g_world_resolution))));
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));
    g_vbo_grid_points->unbind();
    Shader_prog::unuse();
}

} // namespace Marching_cubes
