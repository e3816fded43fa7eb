/*
 * Keeps a listener's tree pointer and the tree's listener list in step, leaving the old tree
 * before joining the next.
 */
#include "scene_tree/scene_tree_listener.hpp"

#include "scene_tree/scene_tree.hpp"

Scene_tree_listener::~Scene_tree_listener()
{
    stop_listening();
}

void Scene_tree_listener::listen(Scene_tree* tree)
{
    if (tree == _listened_tree) return;
    if (_listened_tree) _listened_tree->remove_listener(this);
    _listened_tree = tree;
    if (tree) tree->add_listener(this);
}
