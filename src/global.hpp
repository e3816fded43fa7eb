#pragma once

// Process-wide data shared by the whole program: the directory settings, the
// scene tree, the primitive cache and the ids of its shared shapes.

#include "utils/gl_utils/vbo_primitives.hpp"

#include <string>

class GlShoot;
class Scene_tree;

/// Shared primitive shapes; empty until the OpenGL start-up fills it.
extern VBO_primitives g_primitive_printer;

// Directory settings, without a trailing separator (users append "/name").
extern std::string g_shaders_dir; ///< "./shaders"
extern std::string g_write_dir;   ///< "./resource", where screenshots go
extern std::string g_cache_dir;   ///< "./resource/app_cache"
extern std::string g_config_dir;  ///< "./resource/app_config"
extern std::string g_icons_dir;   ///< "./resource/icons"

/// The scene; null before init_global_datas() and after clean_global_data().
extern Scene_tree* g_scene_tree;

/// The screenshot writer; null until the viewport container makes it.
extern GlShoot* g_oglss;
/// Screenshot switches; false, and nothing in the program sets them.
extern bool g_shooting_state;
extern bool g_save_anim;

// Ids of the shared shapes in g_primitive_printer, set by the OpenGL start-up (0 before).
extern Prim_id g_sphere_lr_vbo;
extern Prim_id g_sphere_vbo;
extern Prim_id g_circle_vbo;
extern Prim_id g_arc_circle_vbo;
extern Prim_id g_circle_lr_vbo;
extern Prim_id g_arc_circle_lr_vbo;
extern Prim_id g_grid_vbo;
extern Prim_id g_cylinder_vbo;
extern Prim_id g_cylinder_cage_vbo;
extern Prim_id g_cube_vbo;

/// Creates g_scene_tree; its root is neither drawn nor picked (flag word 0).
void init_global_datas();

/// Deletes the tree (every registered object in registration order, then the root)
/// while an OpenGL context still exists, and sets g_scene_tree to null. Does nothing
/// when it is already null.
void clean_global_data();

/// Nothing to do: the OpenGL start-up builds what it needs itself.
void init_gl_global_datas();
