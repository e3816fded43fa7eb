#pragma once

// The picking path of the polygoniser: the surface triangulated on the CPU over a coarse grid
// whose corners lie on the surface's box, sent to OpenGL in immediate mode.

#include "hrbf/node_implicit_surface.hpp"
#include "utils/bbox_cu.hpp"
#include "utils/vec3_cu.hpp"
#include "utils/vec3i_cu.hpp"

#include <cstdint>

namespace Marching_cubes {

/// One cube: its corner values and positions in the tables' corner order.
struct Cell
{
    float val[8];
    Vec3_cu pos[8];
};

/// Polygonises the surface over its own box with res cells per axis (g_world_resolution when a
/// component is negative) and draws it in immediate mode at level 0, with the raw gradients as
/// normals. Colour, lighting, matrices and the pick name are the caller's. A box that cannot carry
/// a grid (see is_drawable_box) draws nothing.
void render_scalar_field_cpu(const Node_implicit_surface* surface, const Vec3i_cu& res);

/// Polygonises the res cells whose first corner is start and whose size is step, and draws each
/// cell's triangles between its own glBegin/glEnd.
void direct_mode_render_marching_cubes(const Node_implicit_surface* surface, Vec3_cu start,
                                       Vec3i_cu res, Vec3_cu step, float isolevel);

/// Triangulates one cube into `triangles` (room for 15) and returns the number of vertices
/// written, three per triangle. A corner counts as below the level when its value is less than
/// the level: a value equal to it, or NaN, does not.
int polygonise(Cell& cell, float isolevel, Vec3_cu* triangles);

/// Where the level crosses the segment from p1 (value1) to p2 (value2).
Vec3_cu vert_lerp(float isolevel, Vec3_cu p1, Vec3_cu p2, float value1, float value2);

/// The CPU grid over a box: cell corners run from box.pmin to box.pmax.
struct Cpu_grid
{
    Vec3_cu start;
    Vec3i_cu res;
    Vec3_cu step;
};

/// The grid of render_scalar_field_cpu: `fallback` replaces res when a component is negative.
Cpu_grid cpu_grid(const BBox_cu& box, const Vec3i_cu& res, const Vec3i_cu& fallback);

/// Fills the cell (i, j, k) of the grid: corners 0 to 3 on the face at the smaller y, in which
/// layout the counter-clockwise normal of every triangle points towards larger values.
void fill_cell(const Node_implicit_surface& surface, const Cpu_grid& grid, int i, int j, int k,
               Cell& cell);

/// The cell loop without OpenGL: for each cell, x fastest, emit(triangles, count) with the
/// cell's triangle vertices (count a multiple of 3, possibly 0).
template <class Emit>
void polygonise_cells(const Node_implicit_surface& surface, const Cpu_grid& grid, float isolevel,
                      Emit&& emit)
{
    if (grid.res.x <= 0 || grid.res.y <= 0 || grid.res.z <= 0) return;
    const int64_t n = int64_t(grid.res.x) * grid.res.y * grid.res.z;
    Vec3_cu triangles[16];
    Cell cell;
    for (int64_t t = 0; t < n; ++t) {
        const int i = int(t % grid.res.x);
        const int j = int((t / grid.res.x) % grid.res.y);
        const int k = int(t / (int64_t(grid.res.x) * grid.res.y));
        fill_cell(surface, grid, i, j, k, cell);
        const int count = polygonise(cell, isolevel, triangles);
        emit(static_cast<const Vec3_cu*>(triangles), count);
    }
}

} // namespace Marching_cubes
