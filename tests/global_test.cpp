/*
 * Checks the program-wide globals in the state static initialisation leaves them, then the life of
 * the scene tree, which exists only between init_global_datas and clean_global_data. The tests
 * share these globals, so the life-cycle test needs a null g_scene_tree on entry and leaves it
 * null again.
 */
#include "global.hpp"

#include "scene_tree/obj_dummy.hpp"
#include "scene_tree/scene_tree.hpp"

#include <gtest/gtest.h>

TEST(Global_data, directory_settings)
{
    EXPECT_EQ(g_shaders_dir, "./shaders");
    EXPECT_EQ(g_write_dir, "./resource");
    EXPECT_EQ(g_cache_dir, "./resource/app_cache");
    EXPECT_EQ(g_config_dir, "./resource/app_config");
    EXPECT_EQ(g_icons_dir, "./resource/icons");
}

TEST(Global_data, screenshot_state_starts_off)
{
    EXPECT_EQ(g_oglss, nullptr);
    EXPECT_FALSE(g_shooting_state);
    EXPECT_FALSE(g_save_anim);
}

TEST(Global_data, primitive_cache_starts_empty_with_ids_at_zero)
{
    EXPECT_EQ(g_primitive_printer.nb_primitives(), 0);
    for (Prim_id id :
         {g_sphere_lr_vbo, g_sphere_vbo, g_circle_vbo, g_arc_circle_vbo, g_circle_lr_vbo,
          g_arc_circle_lr_vbo, g_grid_vbo, g_cylinder_vbo, g_cylinder_cage_vbo, g_cube_vbo})
        EXPECT_EQ(id, 0);
}

TEST(Global_data, init_then_clean)
{
    ASSERT_EQ(g_scene_tree, nullptr);
    init_global_datas();
    ASSERT_NE(g_scene_tree, nullptr);
    EXPECT_TRUE(g_scene_tree->objs().empty());
    const Obj* root = g_scene_tree->root();
    EXPECT_EQ(root->name(), "root");
    EXPECT_EQ(root->flags(), 0);
    EXPECT_EQ(root->type_object(), EObj::DUMMY);
    EXPECT_TRUE(root->local_frame() == Transfo::identity());
    EXPECT_TRUE(root->sons().empty());
    EXPECT_TRUE(g_scene_tree->check());

    // The registered objects go with the tree.
    g_scene_tree->register_obj(new Obj_dummy());
    // The tree was empty, so objs()[0] is the dummy registered just above. Hanging the second one
    // under it makes the clean-up go through two levels rather than only direct sons of the root.
    g_scene_tree->register_obj(new Obj_dummy(), g_scene_tree->objs()[0]);
    clean_global_data();
    EXPECT_EQ(g_scene_tree, nullptr);

    // A second clean finds nothing to delete.
    clean_global_data();
    EXPECT_EQ(g_scene_tree, nullptr);
}
