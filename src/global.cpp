#include "global.hpp"

#include "scene_tree/scene_tree.hpp"

// Definition order is construction order: the cache first, then the directories.
VBO_primitives g_primitive_printer;

std::string g_shaders_dir = "./shaders";
std::string g_write_dir = "./resource";
std::string g_cache_dir = "./resource/app_cache";
std::string g_config_dir = "./resource/app_config";
std::string g_icons_dir = "./resource/icons";

Scene_tree* g_scene_tree = nullptr;

GlShoot* g_oglss = nullptr;
bool g_shooting_state = false;
bool g_save_anim = false;

Prim_id g_sphere_lr_vbo = 0;
Prim_id g_sphere_vbo = 0;
Prim_id g_circle_vbo = 0;
Prim_id g_arc_circle_vbo = 0;
Prim_id g_circle_lr_vbo = 0;
Prim_id g_arc_circle_lr_vbo = 0;
Prim_id g_grid_vbo = 0;
Prim_id g_cylinder_vbo = 0;
Prim_id g_cylinder_cage_vbo = 0;
Prim_id g_cube_vbo = 0;

void init_global_datas()
{
    g_scene_tree = new Scene_tree();
    g_scene_tree->root()->set_flags(0);
}

void clean_global_data()
{
    if (!g_scene_tree) return;
    delete g_scene_tree;
    // Nothing may reach the deleted tree through the global afterwards.
    g_scene_tree = nullptr;
}

void init_gl_global_datas() {}
