#pragma once

class Obj;
class Scene_tree;

/// Something that keeps pointers to the objects of one scene tree (a viewport's scene picker, a
/// viewport controller's selection and saved placements) and must drop them when an object leaves
/// the tree. Several viewports hold such pointers to the same objects, while a deletion made in one
/// of them frees the objects for all: the tree is the one place every removal goes through, so it
/// tells every listener.
///
/// A listener follows at most one tree at a time. Whichever of the two is destroyed first, the
/// other is left with no pointer to it.
class Scene_tree_listener
{
public:
    Scene_tree_listener() : _listened_tree(nullptr) {}
    /// Stops listening.
    virtual ~Scene_tree_listener();

    Scene_tree_listener(const Scene_tree_listener&) = delete;
    Scene_tree_listener& operator=(const Scene_tree_listener&) = delete;

    /// Starts listening to tree (null: to none), after leaving the tree listened to before.
    void listen(Scene_tree* tree);
    void stop_listening() { listen(nullptr); }
    Scene_tree* listened_tree() const { return _listened_tree; }

    /// obj is about to leave the tree: it is still registered and alive, and is usually deleted
    /// right after. Drop every pointer to it. Adding or removing listeners from here is refused.
    virtual void obj_removed(Obj* obj) = 0;

private:
    friend class Scene_tree;
    Scene_tree* _listened_tree;
};
