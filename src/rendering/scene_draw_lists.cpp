/*
 * Sorts the scene's visible objects into per-frame draw lists. update() starts from empty lists,
 * has the tree compute the world transformations, then makes one pass over the registered objects.
 */
#include "rendering/scene_draw_lists.hpp"

#include "scene_tree/obj.hpp"
#include "scene_tree/scene_tree.hpp"

#include <cassert>

void Scene_draw_lists::update(const Scene_tree* tree)
{
    _global_tr.clear();
    _plain_objs.clear();
    _wired_objs.clear();
    _transc_objs.clear();
    _polygonize_objs.clear();
    _outlined_objs.clear();
    if (tree == nullptr) return;

    Scene_tree::compute_global_tr(tree->_root, _global_tr);
    for (Obj* o : tree->_objs) {
        if ((o->_flags & EObj::VISIBLE) == 0) continue;
        switch (o->_render_mode) {
        case EObj::IMPLICIT:
            // An implicit object enters two lists: it is polygonised early in the frame and drawn
            // again with the plain ones.
            _polygonize_objs.push_back(o);
            _plain_objs.push_back(o);
            break;
        case EObj::PLAIN:
            _plain_objs.push_back(o);
            break;
        case EObj::PEELED:
            _transc_objs.push_back(o);
            break;
        default:
            assert(false);
        }
        if (o->_is_selected) _outlined_objs.push_back(o);
        if (o->_flags & EObj::WIRES) _wired_objs.push_back(o);
    }
}
