#pragma once

#include "utils/transfo.hpp"

#include <map>
#include <vector>

class Obj;
class Scene_tree;

/// What one frame (or one pick) of a viewport draws: the visible objects of the scene tree sorted
/// by render mode and flags, and the world transformation of every node. The pointers are not
/// owned and stay valid only until the scene changes, so the lists are rebuilt for every frame and
/// every pick. Within each list objects stand in the registration order of the tree.
///
/// Building the lists needs no OpenGL context.
struct Scene_draw_lists
{
    /// Empties everything (keeping the lists' storage), then fills it from tree; a null tree
    /// leaves everything empty. A visible object whose render mode is none of EObj::PEELED,
    /// EObj::IMPLICIT and EObj::PLAIN stops the program; hidden objects are not looked at.
    void update(const Scene_tree* tree);

    /// Visible objects of render mode EObj::IMPLICIT or EObj::PLAIN, drawn last.
    std::vector<Obj*> _plain_objs;
    /// Visible objects whose flag word has EObj::WIRES, each once whatever its render mode.
    std::vector<Obj*> _wired_objs;
    /// Visible objects of render mode EObj::PEELED (depth-peeled transparency).
    std::vector<Obj*> _transc_objs;
    /// Visible objects of render mode EObj::IMPLICIT (polygonised with marching cubes).
    std::vector<Obj*> _polygonize_objs;
    /// Visible selected objects.
    std::vector<Obj*> _outlined_objs;
    /// World transformation of every node reachable from the root, the root and hidden objects
    /// included.
    std::map<const Obj*, Transfo> _global_tr;
};
