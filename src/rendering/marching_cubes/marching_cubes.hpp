#pragma once

// The display path of the polygoniser and the grid state it shares with the picking path. One set
// for the whole process: every viewport's renderer uses it, each implicit-surface object refills
// the grid right before its own draw, and the resolution applies to every viewport.
//
// Per frame and object: fill_3D_grid_with_scalar_field(surface), then render_scalar_field() with
// the model-view matrix at the object's frame. Both need a set built by init() and not yet
// released by the matching clean(); init() and clean() are counted, so the first renderer builds
// the set and the last one releases it.

#include "rendering/marching_cubes/grid_layout.hpp"
#include "utils/bbox_cu.hpp"
#include "utils/gl_utils/gl_includes.hpp"
#include "utils/vec3_cu.hpp"
#include "utils/vec3i_cu.hpp"

#include <cstdint>
#include <vector>

class GlBuffer_obj;
class Node_implicit_surface;
class Shader_prog;

namespace Marching_cubes {

/// Grid points per axis, which is also the number of cells per axis. 64 on each axis at start.
extern Vec3i_cu g_world_resolution;
/// The box the grid is laid over (the box of the surface polygonised last); empty at start.
extern BBox_cu g_world_box;
/// The sampled values, one per grid point, in grid_index order.
extern std::vector<float> g_data_field;

// The shared OpenGL objects (owned by the set that init() builds; null, or 0, before it and
// null, or -1, after the last clean()).
extern Shader_prog* g_shader;
extern GLuint g_3D_grid_tex;    ///< the values, unit 0
extern GLuint g_edge_table_tex; ///< g_edge_table, unit 1
extern GLuint g_tri_table_tex;  ///< g_tri_table, unit 2
/// The grid points whose cube the level crosses, as their indices (i, j, k) in grid order: the
/// last fill's, in a buffer that grows with what the fills find.
extern GlBuffer_obj* g_vbo_grid_points;

/// Builds the programs, the table and value textures for g_world_resolution and the (empty)
/// grid-point buffer, unless a set exists already; counts one user either way. The program's
/// shader files are read from g_shaders_dir. A program that cannot be built is reported on one
/// line, and no implicit surface is drawn while it is in use.
void init();

/// Releases one user; the last one deletes the set. Harmless without a user.
void clean();

/// Changes the grid resolution for every viewport. A grid that cannot be held (too large for
/// the driver, or out of memory) is reported on one line and nothing is drawn until a resolution
/// that fits is set.
void set_resolution(const Vec3i_cu& res);

/// Samples the surface on the grid over its own box, uploads the values and the grid points whose
/// cube the level crosses. A box that cannot carry a grid is not sampled, and the next
/// render_scalar_field() draws nothing. A surface whose revision() is unchanged since it was
/// uploaded at this resolution is not sampled again.
void fill_3D_grid_with_scalar_field(const Node_implicit_surface* surface);

/// Draws the triangles of level 0 of the values the last fill uploaded, in the current
/// matrices, with the program's own surface colour and light 0. The first draw after a fill runs
/// the geometry stage over the crossed grid points (binding its three textures itself, on units
/// 0, 1 and 2, and keeping the active unit) and captures its triangles in the surface's own
/// coordinates; later draws of the same fill, in any viewport, draw the captured triangles, with
/// the same pixels. Leaves no program current, no array buffer bound and the vertex and normal
/// arrays disabled.
void render_scalar_field();

/// What the last fill left for the draws (all 0 and false without one), for measurements.
struct Draw_state
{
    int64_t crossed_points = 0;   ///< grid points drawn through the geometry stage
    int64_t triangles = 0;        ///< the triangles the tables give for them
    bool triangles_exact = false; ///< whether `triangles` is what the driver draws
    bool captured = false;        ///< whether the next draw draws captured triangles
    int64_t points_buffer_bytes = 0;
    int64_t capture_buffer_bytes = 0;
};
Draw_state draw_state();

/// Makes box the grid's box and gives the program the grid-to-world mapping.
void set_world_bbox(const BBox_cu& box);

/// The world step of g_world_box at g_world_resolution.
Vec3_cu get_world_step();

} // namespace Marching_cubes
