/*
 * Triangulates an implicit surface on the CPU, one grid cell at a time, and sends the triangles to
 * OpenGL in immediate mode. The render entry point lays a grid over the surface's box and passes
 * it to the cell loop, which samples eight corners, turns them into triangles and emits them
 * before moving on. No samples are kept between cells, so neighbours evaluate their common corners
 * again. The box is also written to the grid state shared with the display path, whose setter
 * asserts that g_shader is set.
 */
#include "rendering/marching_cubes/marching_cubes_cpu.hpp"

#include "rendering/marching_cubes/g_tables_mcubes.hpp"
#include "rendering/marching_cubes/grid_layout.hpp"
#include "rendering/marching_cubes/marching_cubes.hpp"
#include "utils/gl_utils/gl_includes.hpp"

#include <cassert>

namespace Marching_cubes {

Vec3_cu vert_lerp(float isolevel, Vec3_cu p1, Vec3_cu p2, float value1, float value2)
{
    // The two values must differ, or this divides by zero. With level 0 and values -1 and 3, mu is
    // 0.25, a quarter of the way from p1.
    const float mu = (isolevel - value1) / (value2 - value1);
    return p1 + (p2 - p1) * mu;
}

int polygonise(Cell& cell, float isolevel, Vec3_cu* triangles)
{
    // Bit c is set when corner c is below the level: corners 0 and 3 alone give 1 + 8 = 9.
    int cube = 0;
    for (int c = 0; c < 8; ++c)
        if (cell.val[c] < isolevel) cube |= 1 << c;
    const int mask = g_edge_table[cube];
    if (mask == 0) return 0;

    // Only crossed edges get a vertex; the triangle row for the same cube index refers to no
    // others.
    Vec3_cu vertex[12];
    for (int e = 0; e < 12; ++e) {
        if (!(mask & (1 << e))) continue;
        const int a = g_edge_corners[e][0], b = g_edge_corners[e][1];
        vertex[e] = vert_lerp(isolevel, cell.pos[a], cell.pos[b], cell.val[a], cell.val[b]);
    }

    const int* row = g_tri_table[cube];
    int n = 0;
    for (; row[n] != -1; n += 3) {
        triangles[n] = vertex[row[n]];
        triangles[n + 1] = vertex[row[n + 1]];
        triangles[n + 2] = vertex[row[n + 2]];
    }
    return n;
}

Cpu_grid cpu_grid(const BBox_cu& box, const Vec3i_cu& res, const Vec3i_cu& fallback)
{
    // A zero component is kept, and polygonise_cells then emits nothing.
    const Vec3i_cu r = (res.x < 0 || res.y < 0 || res.z < 0) ? fallback : res;
    return Cpu_grid{box.pmin.to_vec3(), r, world_step(box, r)};
}

void fill_cell(const Node_implicit_surface& surface, const Cpu_grid& grid, int i, int j, int k,
               Cell& cell)
{
    const float x0 = grid.start.x + float(i) * grid.step.x, x1 = x0 + grid.step.x;
    const float y0 = grid.start.y + float(j) * grid.step.y, y1 = y0 + grid.step.y;
    const float z0 = grid.start.z + float(k) * grid.step.z, z1 = z0 + grid.step.z;
    cell.pos[0] = Vec3_cu(x0, y0, z0);
    cell.pos[1] = Vec3_cu(x1, y0, z0);
    cell.pos[2] = Vec3_cu(x1, y0, z1);
    cell.pos[3] = Vec3_cu(x0, y0, z1);
    cell.pos[4] = Vec3_cu(x0, y1, z0);
    cell.pos[5] = Vec3_cu(x1, y1, z0);
    cell.pos[6] = Vec3_cu(x1, y1, z1);
    cell.pos[7] = Vec3_cu(x0, y1, z1);
    for (int c = 0; c < 8; ++c)
        cell.val[c] = surface.f(cell.pos[c]);
}

void direct_mode_render_marching_cubes(const Node_implicit_surface* surface, Vec3_cu start,
                                       Vec3i_cu res, Vec3_cu step, float isolevel)
{
    assert(surface != nullptr);
    polygonise_cells(*surface, Cpu_grid{start, res, step}, isolevel,
                     [surface](const Vec3_cu* triangles, int count) {
                         // Inside glBegin/glEnd no error can be queried.
                         glBegin(GL_TRIANGLES);
                         for (int v = 0; v < count; ++v) {
                             // The normal must precede its vertex, since glVertex3f takes the
                             // current one.
                             const Vec3_cu n = surface->gf(triangles[v]);
                             glNormal3f(n.x, n.y, n.z);
                             glVertex3f(triangles[v].x, triangles[v].y, triangles[v].z);
                         }
                         glEnd();
                     });
}

void render_scalar_field_cpu(const Node_implicit_surface* surface, const Vec3i_cu& res)
{
    assert(surface != nullptr);
    const BBox_cu box = surface->get_bbox();
    if (!is_drawable_box(box)) return;
    set_world_bbox(box);
    const Cpu_grid grid = cpu_grid(box, res, g_world_resolution);
    direct_mode_render_marching_cubes(surface, grid.start, grid.res, grid.step, 0.f);
}

} // namespace Marching_cubes
