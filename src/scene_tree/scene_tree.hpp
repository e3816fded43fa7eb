#pragma once

#include "scene_tree/obj.hpp"
#include "utils/transfo.hpp"

#include <list>
#include <map>
#include <vector>

class Obj_dummy;
class Scene_tree_listener;

/// Owns every scene object and keeps them in a hierarchy under a dummy root named "root", with a
/// flat list of the registered objects in registration order.
///
/// Every operation validates the whole tree first and keeps world frames unchanged, so that
/// re-parenting never moves anything on screen. A request that would corrupt the tree writes an
/// "ERROR: " line to the standard error stream and stops the program through an assertion.
/// A null parent or start node stands for the root. GUI thread only.
///
/// Every object that leaves the tree (unregistered, deleted, moved to another tree, or deleted
/// with the tree) is first announced to the tree's listeners (Scene_tree_listener), so that the
/// pickers and controllers of every viewport drop their pointers to it. Moves within the tree
/// announce nothing.
class Scene_tree
{
public:
    Scene_tree();

    /// Announces and deletes every registered object in list order, then deletes the root; the
    /// listeners are left listening to nothing.
    ~Scene_tree();

    Scene_tree(const Scene_tree&) = delete;
    Scene_tree& operator=(const Scene_tree&) = delete;

    /// True when obj is start or one of its descendants.
    bool has(const Obj* obj, const Obj* start = nullptr) const;

    /// True when start or one of its descendants has the given kind; start must be registered.
    bool has(EObj::Obj_t kind, const Obj* start = nullptr) const;

    /// Attaches a parentless leaf under parent, keeping its world frame; the tree owns it then.
    void register_obj(Obj* obj, Obj* parent = nullptr);

    /// Announces obj to the listeners, then detaches it (not deleted); its sons move to its parent
    /// keeping their world frames.
    void unregister_obj(Obj* obj);

    /// unregister_obj, then deletes the object.
    void delete_obj(Obj* obj);

    /// Attaches a parentless subtree under parent and registers all its nodes (pre-order).
    void register_subtree(Obj* node, Obj* parent = nullptr);

    /// Announces every node of the subtree (pre-order), then detaches the subtree from its parent
    /// and unregisters its nodes; nothing is deleted.
    void unregister_subtree(Obj* node);

    /// Re-parents a registered subtree; parent must not lie inside it.
    void move_subtree(Obj* node, Obj* parent = nullptr);

    /// Re-parents one object; its sons stay with its old parent.
    void move_obj(Obj* obj, Obj* parent = nullptr);

    /// Moves every object of another tree under parent (announced to the other tree's listeners);
    /// the other tree ends empty. Transferring a tree into itself changes nothing.
    void transfer_tree(Scene_tree& other, Obj* parent = nullptr);

    /// Empties out, then appends the registered objects of one kind in registration order.
    void get_objs(EObj::Obj_t kind, std::vector<Obj*>& out) const;

    /// Appends to out (not emptied) the candidates without a candidate ancestor, in depth-first
    /// order from start; candidates outside start's subtree are left out. True when any appended.
    bool top_level_objs(const std::list<Obj*>& candidates, std::list<Obj*>& out,
                        const Obj* start = nullptr) const;

    /// map[n] = world frame of n for node and its descendants, node's parent frame excluded.
    static void compute_global_tr(const Obj* node, std::map<const Obj*, Transfo>& map);

    /// Depth-first from the root: no node reached twice, and objs().size() + 1 nodes reached.
    bool check() const;

    const std::vector<Obj*>& objs() const { return _objs; }
    Obj* root() const { return _root; }

    /// Registered objects in registration order, the root excluded.
    std::vector<Obj*> _objs;
    /// The dummy root named "root", owned by the tree.
    Obj* _root;

private:
    friend class Scene_tree_listener;
    void add_listener(Scene_tree_listener* l);
    void remove_listener(Scene_tree_listener* l);
    /// Tells every listener that obj is about to leave the tree.
    void announce_removal(Obj* obj);

    // The checked bodies of unregister_obj and unregister_subtree; moves call them with
    // announce false, since a moved object stays in the tree.
    void detach_obj(Obj* obj, bool announce);
    void detach_subtree(Obj* node, bool announce);

    Obj* root_if_null(Obj* o) const { return o ? o : _root; }
    const Obj* root_if_null(const Obj* o) const { return o ? o : _root; }

    std::vector<Scene_tree_listener*> _listeners;
    /// True while the listeners are being told: the list must not change meanwhile.
    bool _announcing;
};
