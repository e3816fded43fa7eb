/*
 * Edits a hierarchy of objects and the flat list that mirrors it, keeping the two in agreement. An
 * edit first checks its request, then rewires _parent, _sons and _objs and recomputes the local
 * frames of the nodes whose parent changes. Moves are a detach step followed by a register step,
 * so the detach step leaves what the register step demands: no parent, and a local frame equal to
 * the world frame. Removals tell the listeners before the first link changes.
 */
#include "scene_tree/scene_tree.hpp"

#include "scene_tree/obj_dummy.hpp"
#include "scene_tree/scene_tree_listener.hpp"

#include <algorithm>
#include <cassert>
#include <functional>
#include <iostream>
#include <set>

// Refuses a request: the "ERROR: " line first (flushed, so it survives the abort), then an
// assertion whose text is the condition.
#define QV_TREE_REQUIRE(cond, text)                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::cerr << "ERROR: " << text << std::endl;                                           \
            assert(cond);                                                                          \
        }                                                                                          \
    } while (false)

#define QV_TREE_CHECK() QV_TREE_REQUIRE(check(), "corrupted tree detected.")

namespace {

using Obj_pred = std::function<bool(const Obj*)>;

// The search keys live in the predicates rather than in file-static variables, so a search may
// run inside another.
Obj_pred is_equal_ptr(const Obj* key)
{
    return [key](const Obj* n) { return n == key; };
}

Obj_pred is_equal_type(EObj::Obj_t key)
{
    return [key](const Obj* n) { return n->type_object() == key; };
}

/// Inserts every node reached from n into visited; true as soon as one is reached twice.
bool rec_is_cycles(const Obj* n, std::set<const Obj*>& visited)
{
    // The insertion fails on a second visit, which ends the recursion before a cycle could run
    // forever; a node listed under two parents is caught the same way.
    if (!visited.insert(n).second) return true;
    for (const Obj* s : n->_sons)
        if (rec_is_cycles(s, visited)) return true;
    return false;
}

/// Searches the descendants of n (n itself excluded).
bool rec_has(const Obj* n, const Obj_pred& pred)
{
    for (const Obj* s : n->_sons)
        if (pred(s) || rec_has(s, pred)) return true;
    return false;
}

/// Appends n and its descendants to out in pre-order.
void rec_add_to_list(Obj* n, std::vector<Obj*>& out)
{
    out.push_back(n);
    for (Obj* s : n->_sons)
        rec_add_to_list(s, out);
}

// Stops descending at a candidate, so candidates below it are not reached: with A and its son B
// both candidates, only A is appended.
void rec_build_top_node_list(const Obj* n, std::set<Obj*, std::less<>>& cands, std::list<Obj*>& out)
{
    // The transparent std::less<> allows a lookup by const Obj*; the non-const pointer stored in
    // the set is what goes into out.
    auto it = cands.find(n);
    if (it != cands.end()) {
        out.push_back(*it);
        cands.erase(it);
        return;
    }
    for (const Obj* s : n->_sons)
        rec_build_top_node_list(s, cands, out);
}

void rec_compute_global_tr(const Obj* n, const Transfo& parent_tr,
                           std::map<const Obj*, Transfo>& map)
{
    const Transfo tr = parent_tr * n->_local_frame;
    map[n] = tr;
    for (const Obj* s : n->_sons)
        rec_compute_global_tr(s, tr, map);
}

// Keeps the order of the remaining entries, and does nothing when o is absent.
void erase_first(std::vector<Obj*>& list, const Obj* o)
{
    auto it = std::find(list.begin(), list.end(), o);
    if (it != list.end()) list.erase(it);
}

} // namespace

Scene_tree::Scene_tree() : _objs(), _root(new Obj_dummy()), _listeners(), _announcing(false)
{
    _root->_name = "root";
}

Scene_tree::~Scene_tree()
{
    // Everything is announced while the tree is still whole, so listeners may look at it.
    for (Obj* o : _objs)
        announce_removal(o);
    for (Obj* o : _objs)
        delete o;
    // The root is not in _objs, so the loop above has not deleted it.
    delete _root;
    // A listener that outlives the tree would otherwise call remove_listener() on a deleted tree
    // from its own destructor.
    for (Scene_tree_listener* l : _listeners)
        l->_listened_tree = nullptr;
}

void Scene_tree::add_listener(Scene_tree_listener* l)
{
    assert(!_announcing);
    assert(std::find(_listeners.begin(), _listeners.end(), l) == _listeners.end());
    _listeners.push_back(l);
}

void Scene_tree::remove_listener(Scene_tree_listener* l)
{
    assert(!_announcing);
    const auto it = std::find(_listeners.begin(), _listeners.end(), l);
    assert(it != _listeners.end());
    _listeners.erase(it);
}

void Scene_tree::announce_removal(Obj* obj)
{
    // Restoring the earlier value rather than false keeps the list locked when a callback causes
    // another announcement: the inner one ends while the outer loop is still running.
    const bool outer = _announcing;
    _announcing = true;
    for (Scene_tree_listener* l : _listeners)
        l->obj_removed(obj);
    _announcing = outer;
}

bool Scene_tree::check() const
{
    std::set<const Obj*> visited;
    if (rec_is_cycles(_root, visited)) return false;
    // The extra one is the root, which _objs leaves out: three registered objects need four
    // reached nodes. A listed object cut off from the root, or a linked one absent from _objs,
    // makes the counts differ.
    return visited.size() == _objs.size() + 1;
}

bool Scene_tree::has(const Obj* obj, const Obj* start) const
{
    QV_TREE_CHECK();
    start = root_if_null(start);
    if (obj == start) return true;
    // Only addresses are compared, so obj may be an object that was never registered; a null obj
    // gives false.
    return rec_has(start, is_equal_ptr(obj));
}

bool Scene_tree::has(EObj::Obj_t kind, const Obj* start) const
{
    start = root_if_null(start);
    QV_TREE_REQUIRE(has(start), "object never registered in this tree.");
    QV_TREE_CHECK();
    // With a null start, asking for EObj::DUMMY succeeds here at once, since the root is of that
    // kind.
    if (start->type_object() == kind) return true;
    return rec_has(start, is_equal_type(kind));
}

void Scene_tree::register_obj(Obj* obj, Obj* parent)
{
    assert(obj != nullptr);
    parent = root_if_null(parent);
    QV_TREE_REQUIRE(!has(obj), "object already registered in the tree.");
    QV_TREE_REQUIRE(has(parent), "parent never registered in this tree.");
    QV_TREE_CHECK();
    QV_TREE_REQUIRE(obj->_sons.empty(), "object is not a leaf.");
    QV_TREE_REQUIRE(obj->_parent == nullptr, "object is not root");

    // The world frame is taken before the link and given back after it, when obj already has its
    // new parent.
    const Transfo w = obj->global_frame();
    obj->_parent = parent;
    parent->_sons.push_back(obj);
    obj->set_transform(w);
    _objs.push_back(obj);
}

void Scene_tree::unregister_obj(Obj* obj)
{
    detach_obj(obj, true);
}

void Scene_tree::detach_obj(Obj* obj, bool announce)
{
    QV_TREE_REQUIRE(has(obj), "object never registered in this tree.");
    QV_TREE_CHECK();
    QV_TREE_REQUIRE(obj->_parent != nullptr,
                    "corrupted tree ?object registered should always have a parent");
    if (announce) announce_removal(obj);

    const Transfo w = obj->global_frame();
    Obj* parent = obj->_parent;
    erase_first(parent->_sons, obj);
    for (Obj* s : obj->_sons) {
        // Folds obj's frame into the son's, so the son's world frame survives the loss of obj.
        // With translations along one axis, obj at 2 and its son at 3 leave the son at 5 under the
        // grandparent.
        s->_local_frame = obj->_local_frame * s->_local_frame;
        s->_parent = parent;
        parent->_sons.push_back(s);
    }
    obj->_parent = nullptr;
    // A move registers obj again right away, and register_obj() accepts only an object without
    // sons.
    obj->_sons.clear();
    obj->_local_frame = w;
    erase_first(_objs, obj);
}

void Scene_tree::delete_obj(Obj* obj)
{
    unregister_obj(obj);
    delete obj;
}

void Scene_tree::register_subtree(Obj* node, Obj* parent)
{
    assert(node != nullptr);
    parent = root_if_null(parent);
    QV_TREE_CHECK();
    QV_TREE_REQUIRE(node->_parent == nullptr, "root object not have a parent.");
    QV_TREE_REQUIRE(has(parent), "parent is not registered.");

    // Every node is tested before the first change, so a refusal leaves the tree as it was. The
    // root counts as registered: attaching it below itself would make a cycle.
    std::vector<Obj*> nodes;
    rec_add_to_list(node, nodes);
    {
        std::set<const Obj*> registered(_objs.begin(), _objs.end());
        registered.insert(_root);
        for (const Obj* n : nodes)
            QV_TREE_REQUIRE(registered.count(n) == 0,
                            "some of the node of the subtree are registered.");
    }

    const Transfo parent_world = parent->global_frame();
    parent->_sons.push_back(node);
    node->_parent = parent; // without it the subtree's world frames would ignore the new parent
    // Without a parent, node's local frame was its world frame. With translations along one axis,
    // a parent at 5 and a node at 8 give -5 + 8 = 3. The nodes below keep their frames, which are
    // relative to their own parents.
    node->_local_frame = parent_world.fast_invert() * node->_local_frame;
    _objs.insert(_objs.end(), nodes.begin(), nodes.end());
}

void Scene_tree::unregister_subtree(Obj* node)
{
    detach_subtree(node, true);
}

void Scene_tree::detach_subtree(Obj* node, bool announce)
{
    assert(node != nullptr);
    QV_TREE_CHECK();
    QV_TREE_REQUIRE(node->_parent != nullptr,
                    "corrupted tree? object registered should always have a parent.");
    Obj* parent = node->_parent;
    QV_TREE_REQUIRE(has(parent), "subtree not connected to tree.");
    QV_TREE_REQUIRE(std::find(parent->_sons.begin(), parent->_sons.end(), node) !=
                        parent->_sons.end(),
                    "subtree not connected to tree.");

    // One list serves the registration test, the announcements and the removal from _objs.
    std::vector<Obj*> nodes;
    rec_add_to_list(node, nodes);
    for (const Obj* n : nodes)
        QV_TREE_REQUIRE(std::find(_objs.begin(), _objs.end(), n) != _objs.end(),
                        "some of the node of the subtree are not registered.");
    if (announce)
        for (Obj* n : nodes)
            announce_removal(n);

    // Must come before _parent is cleared: it folds in the frames of the ancestors that node is
    // about to lose.
    node->_local_frame = node->global_frame();
    erase_first(parent->_sons, node);
    node->_parent = nullptr;
    for (const Obj* n : nodes)
        erase_first(_objs, n);
}

void Scene_tree::move_subtree(Obj* node, Obj* parent)
{
    parent = root_if_null(parent);
    // Tested before detaching: a parent inside the subtree would leave the tree along with node,
    // and register_subtree() would refuse it with the subtree already cut off.
    QV_TREE_REQUIRE(parent != node && !has(parent, node), "root must not be in the subtree.");
    detach_subtree(node, false);
    register_subtree(node, parent);
}

void Scene_tree::move_obj(Obj* obj, Obj* parent)
{
    parent = root_if_null(parent);
    QV_TREE_REQUIRE(has(obj), "object never registered in this tree.");
    QV_TREE_REQUIRE(has(parent), "parent never registered in this tree.");
    QV_TREE_CHECK();
    // Refused before the first change: once unregistered, obj is no longer a registered parent.
    QV_TREE_REQUIRE(parent != obj, "parent never registered in this tree.");
    // The sons pass to the old parent here, so obj arrives alone and may even go below one of its
    // former sons. It ends up last in _objs.
    detach_obj(obj, false);
    register_obj(obj, parent);
}

void Scene_tree::transfer_tree(Scene_tree& other, Obj* parent)
{
    parent = root_if_null(parent);
    QV_TREE_REQUIRE(has(parent), "parent never registered in this tree.");
    QV_TREE_CHECK();
    // Into itself: the sons would be appended to the list being walked (endless) and the objects
    // listed twice; the request means nothing, so nothing changes.
    if (&other == this) return;
    for (Obj* o : other._objs)
        other.announce_removal(o);

    const Transfo inv = parent->global_frame().fast_invert();
    const Transfo r = other._root->_local_frame;
    for (Obj* s : other._root->_sons) {
        // Keeps the world frame across both trees. With translations along one axis, a parent at
        // 4, the other root at 1 and a son at 10 give -4 + 1 + 10 = 7, and 4 + 7 equals the former
        // 1 + 10.
        s->_local_frame = inv * r * s->_local_frame;
        parent->_sons.push_back(s);
        s->_parent = parent;
    }
    _objs.insert(_objs.end(), other._objs.begin(), other._objs.end());
    // Ownership has passed to this tree: with an empty list, the other tree's destructor deletes
    // only its root.
    other._objs.clear();
    other._root->_sons.clear();
}

void Scene_tree::get_objs(EObj::Obj_t kind, std::vector<Obj*>& out) const
{
    QV_TREE_CHECK();
    out.clear();
    for (Obj* o : _objs)
        if (o->type_object() == kind) out.push_back(o);
}

bool Scene_tree::top_level_objs(const std::list<Obj*>& candidates, std::list<Obj*>& out,
                                const Obj* start) const
{
    start = root_if_null(start);
    QV_TREE_CHECK();
    for (const Obj* c : candidates)
        QV_TREE_REQUIRE(has(c), "candidate object never registered.");

    std::set<Obj*, std::less<>> cands(candidates.begin(), candidates.end());
    // out may already hold earlier results, so success is judged by its growth, not by its being
    // non-empty.
    const size_t before = out.size();
    rec_build_top_node_list(start, cands, out);
    return out.size() > before;
}

void Scene_tree::compute_global_tr(const Obj* node, std::map<const Obj*, Transfo>& map)
{
    assert(node != nullptr);
    // node need not belong to a tree, so its own subtree is tested here; the recursion below would
    // not end on a cycle.
    std::set<const Obj*> visited;
    const bool cycles = rec_is_cycles(node, visited);
    QV_TREE_REQUIRE(!cycles, "corrupted tree detected.");
    // Starting from the identity makes map[node] equal to node's local frame. Entries already in
    // map for other objects stay.
    rec_compute_global_tr(node, Transfo::identity(), map);
}
