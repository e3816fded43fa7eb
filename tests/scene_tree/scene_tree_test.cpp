/*
 * Checks that Scene_tree keeps world frames unchanged while objects are registered, removed, moved
 * or transferred, and that it refuses invalid requests. The tests note world frames before an
 * operation and compare them afterwards, together with the parent links, the order of objs() and
 * the result of check(). An object's frame before registration is its world frame; the tree
 * rewrites it relative to the new parent. The death tests at the end build a fresh Small_tree for
 * each request and expect an error line followed by a failed assertion.
 */
#include "scene_tree/obj_dummy.hpp"
#include "scene_tree/scene_tree.hpp"
#include "support/expect_transfo.hpp"
#include "support/test_obj.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <string>

namespace {

const float k_pi = 3.14159265358979f;

// The rotation and the shift do not commute, so a product taken in the wrong order gives a
// different frame.
Transfo frame_a()
{
    return Transfo::translate(1.f, 2.f, 0.f) * Transfo::rotate(Vec3_cu(0, 0, 1), k_pi / 2.f);
}
// The scale of 2 makes this frame non-rigid: an object put under b needs an inverse that undoes
// scaling as well as rotation.
Transfo frame_b()
{
    return Transfo::translate(0.f, -1.f, 4.f) * Transfo::rotate(Vec3_cu(1, 0, 0), 0.3f) *
           Transfo::scale(2.f);
}
// The axis passes through (3, 0, 0) and not the origin, so the frame holds a translation besides
// the rotation.
Transfo frame_c()
{
    return Transfo::rotate(Point_cu(3, 0, 0), Vec3_cu(0, 1, 1), 1.2f);
}

// The given frame is also the world frame as long as the object has no parent. The caller owns the
// result until a tree registers it.
Test_obj* make(const Transfo& local, EObj::Obj_t kind = EObj::MESH)
{
    Test_obj* o = new Test_obj(kind);
    o->_local_frame = local;
    return o;
}

bool contains(const std::vector<Obj*>& v, const Obj* o)
{
    return std::find(v.begin(), v.end(), o) != v.end();
}

// root -> A -> B, root -> C, with distinct frames.
struct Tree_abc : ::testing::Test
{
    Scene_tree tree;
    Obj *a = nullptr, *b = nullptr, *c = nullptr;

    void SetUp() override
    {
        a = make(frame_a());
        b = make(frame_b());
        c = make(frame_c(), EObj::HRBF);
        tree.register_obj(a);
        // a has to be registered first, because a parent must already be in the tree. Objects
        // registered without a parent go under the root.
        tree.register_obj(b, a);
        tree.register_obj(c);
    }
};

} // namespace

TEST(Scene_tree, new_tree_has_a_root_and_no_objects)
{
    Scene_tree t;
    ASSERT_NE(t.root(), nullptr);
    EXPECT_EQ(t.root()->_name, "root");
    EXPECT_EQ(t.root()->type_object(), EObj::DUMMY);
    EXPECT_TRUE(t.objs().empty());
    EXPECT_TRUE(t.check());
    // The root counts as present although objs() leaves it out, which is why has(EObj::DUMMY) is
    // true in a tree without objects.
    EXPECT_TRUE(t.has(t.root()));
    EXPECT_FALSE(t.has(nullptr));
    EXPECT_TRUE(t.has(EObj::DUMMY));
    EXPECT_FALSE(t.has(EObj::MESH));
}

TEST_F(Tree_abc, registration_keeps_world_frames)
{
    EXPECT_TRUE(tree.check());
    expect_near(a->global_frame(), frame_a());
    expect_near(b->global_frame(), frame_b());
    // The local frame becomes inverse(parent world) * own world, so multiplying by a's frame gives
    // frame_b() back.
    expect_near(b->_local_frame, frame_a().fast_invert() * frame_b());
    EXPECT_EQ(b->_parent, a);
    EXPECT_EQ(a->_parent, tree.root());
    // objs() lists the whole tree in registration order, while sons() holds direct children only,
    // so b is missing from the root's sons.
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{a, b, c}));
    EXPECT_EQ(tree.root()->sons(), (std::vector<Obj*>{a, c}));
    EXPECT_TRUE(tree.has(b));
    // The second argument limits the search to the subtree starting at that node: b is below a, c
    // is not, and a counts as part of its own subtree.
    EXPECT_TRUE(tree.has(b, a));
    EXPECT_FALSE(tree.has(c, a));
    EXPECT_TRUE(tree.has(a, a));
    EXPECT_TRUE(tree.has(EObj::HRBF));
    EXPECT_FALSE(tree.has(EObj::HRBF, a));
    EXPECT_TRUE(tree.has(EObj::MESH, b));
}

TEST_F(Tree_abc, unregister_obj_moves_sons_to_parent)
{
    const Transfo wa = a->global_frame(), wb = b->global_frame();
    tree.unregister_obj(a);
    EXPECT_TRUE(tree.check());
    // b is appended after c; it does not take over the place that a had among the sons.
    EXPECT_EQ(tree.root()->sons(), (std::vector<Obj*>{c, b}));
    EXPECT_EQ(b->_parent, tree.root());
    expect_near(b->global_frame(), wb);
    EXPECT_EQ(a->_parent, nullptr);
    EXPECT_TRUE(a->sons().empty());
    // With no parent left, the local frame has to take the value of the old world frame.
    expect_near(a->_local_frame, wa);
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{b, c}));
    EXPECT_FALSE(tree.has(a));
    // A is parentless and a leaf again: it can be registered anew.
    tree.register_obj(a, c);
    expect_near(a->global_frame(), wa);
    EXPECT_TRUE(tree.check());
}

TEST(Scene_tree, delete_obj_and_destruction_delete_each_object_once)
{
    int deletions = 0;
    {
        Scene_tree t;
        Test_obj* a = new Test_obj(EObj::MESH, &deletions);
        Test_obj* b = new Test_obj(EObj::MESH, &deletions);
        Test_obj* c = new Test_obj(EObj::MESH, &deletions);
        t.register_obj(a);
        t.register_obj(b, a);
        t.register_obj(c, b);
        // c moves up to a and is not deleted along with b. That leaves a and c for the tree's
        // destructor, so the count goes from 1 to 3.
        t.delete_obj(b);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(c->_parent, a);
        EXPECT_TRUE(t.check());
    }
    EXPECT_EQ(deletions, 3);
}

TEST_F(Tree_abc, move_subtree_keeps_world_frames_and_can_repeat)
{
    const Transfo wa = a->global_frame(), wb = b->global_frame();
    tree.move_subtree(a, c);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(a->_parent, c);
    EXPECT_EQ(c->sons().back(), a);
    EXPECT_EQ(b->_parent, a);
    expect_near(a->global_frame(), wa);
    expect_near(b->global_frame(), wb);
    // The moved nodes are listed again at the end, parent before son: c keeps its place, then a
    // and b follow.
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{c, a, b}));

    // A second re-parenting starts from the parent the first one set.
    tree.move_subtree(a);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(a->_parent, tree.root());
    EXPECT_TRUE(c->sons().empty());
    expect_near(a->global_frame(), wa);
    expect_near(b->global_frame(), wb);

    // The chain is now root, a, b, c. The world scale of b is 2, which c's local frame has to
    // cancel for its world frame to stay the same.
    tree.move_subtree(c, b);
    EXPECT_EQ(c->_parent, b);
    expect_near(c->global_frame(), frame_c());
    EXPECT_TRUE(tree.check());
}

TEST_F(Tree_abc, register_subtree_sets_parent_and_keeps_world_frames)
{
    Obj* x = make(Transfo::translate(5.f, 0.f, 0.f));
    Obj* y = make(Transfo::rotate(Vec3_cu(0, 1, 0), 0.5f));
    Obj* z = make(Transfo::scale(3.f));
    // The subtree is linked by hand in both directions before it is handed over, while x itself
    // stays parentless, as register_subtree() demands.
    x->_sons = {y, z};
    y->_parent = x;
    z->_parent = x;
    // Measured after linking, so y and z are seen through x: the world frame of z is the shift by
    // 5 times the scale by 3.
    const Transfo wx = x->global_frame(), wy = y->global_frame(), wz = z->global_frame();

    tree.register_subtree(x, b);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(x->_parent, b);
    EXPECT_EQ(b->sons().back(), x);
    expect_near(x->global_frame(), wx);
    expect_near(y->global_frame(), wy);
    expect_near(z->global_frame(), wz);
    // The new nodes follow the ones already listed, with x before its sons and the sons in their
    // order in _sons.
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{a, b, c, x, y, z}));

    // Re-parenting it afterwards works and keeps the frames.
    tree.move_subtree(x, c);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(x->_parent, c);
    EXPECT_TRUE(b->sons().empty());
    expect_near(y->global_frame(), wy);
    tree.move_subtree(x);
    expect_near(z->global_frame(), wz);
    EXPECT_TRUE(tree.check());
}

TEST_F(Tree_abc, unregister_subtree_detaches_whole_subtree)
{
    const Transfo wa = a->global_frame(), wb = b->global_frame();
    tree.unregister_subtree(a);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{c}));
    EXPECT_EQ(a->_parent, nullptr);
    // Unlike unregister_obj(), this keeps the links inside the subtree, so the same top node can
    // be passed to register_subtree() again below.
    EXPECT_EQ(a->sons(), (std::vector<Obj*>{b}));
    EXPECT_EQ(b->_parent, a);
    expect_near(a->_local_frame, wa);
    expect_near(b->global_frame(), wb);
    EXPECT_EQ(tree.root()->sons(), (std::vector<Obj*>{c}));
    tree.register_subtree(a, c);
    EXPECT_TRUE(tree.check());
    expect_near(b->global_frame(), wb);
}

TEST_F(Tree_abc, move_obj_leaves_sons_with_old_parent)
{
    const Transfo wa = a->global_frame(), wb = b->global_frame();
    // Moves a alone. Its son b passes to the root, a's old parent, and needs a new local frame
    // because a's frame no longer applies to it.
    tree.move_obj(a, c);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(a->_parent, c);
    EXPECT_TRUE(a->sons().empty());
    EXPECT_EQ(b->_parent, tree.root());
    expect_near(a->global_frame(), wa);
    expect_near(b->global_frame(), wb);
    // a is taken out and listed again at the end, while b keeps its position relative to c.
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{b, c, a}));

    // Under one of its former descendants: they moved to its old parent first.
    tree.move_obj(c, a);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(c->_parent, a);
    // a was the son of c and went up to the root first, so putting c below it closes no loop.
    EXPECT_EQ(a->_parent, tree.root());
    expect_near(a->global_frame(), wa);
    expect_near(c->global_frame(), frame_c());
}

TEST_F(Tree_abc, transfer_tree_moves_everything_keeping_world_frames)
{
    Scene_tree other;
    // Gives the source root a frame of its own; a transfer that ignored it would leave the objects
    // off by 7 in z.
    other.root()->_local_frame = Transfo::translate(0.f, 0.f, 7.f);
    Obj* x = make(Transfo::rotate(Vec3_cu(1, 1, 1), 0.8f));
    Obj* y = make(Transfo::translate(1.f, 1.f, 1.f));
    Obj* z = make(Transfo::scale(0.5f));
    other.register_obj(x);
    other.register_obj(y, x);
    other.register_obj(z);
    const Transfo wx = x->global_frame(), wy = y->global_frame(), wz = z->global_frame();

    tree.transfer_tree(other, b);
    EXPECT_TRUE(tree.check());
    EXPECT_TRUE(other.check());
    EXPECT_TRUE(other.objs().empty());
    EXPECT_TRUE(other.root()->sons().empty());
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{a, b, c, x, y, z}));
    // Only the top-level objects x and z get b as parent; y comes along under x. The source root
    // itself is not transferred.
    EXPECT_EQ(b->sons(), (std::vector<Obj*>{x, z}));
    EXPECT_EQ(x->_parent, b);
    expect_near(x->global_frame(), wx);
    expect_near(y->global_frame(), wy);
    expect_near(z->global_frame(), wz);
}

TEST_F(Tree_abc, transfer_tree_into_itself_changes_nothing)
{
    const std::vector<Obj*> objs = tree.objs();
    const std::vector<Obj*> sons = tree.root()->sons();
    const Transfo la = a->_local_frame;
    tree.transfer_tree(tree);
    // b is inside the tree being transferred, so carrying this out literally would put a below its
    // own son.
    tree.transfer_tree(tree, b);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(tree.objs(), objs);
    EXPECT_EQ(tree.root()->sons(), sons);
    // Compared exactly and not within a tolerance, because detaching and re-attaching could leave
    // rounding errors in the frame.
    EXPECT_EQ(a->_local_frame, la);
    EXPECT_EQ(b->_parent, a);
}

TEST_F(Tree_abc, get_objs_by_kind)
{
    // The old content has to go: appending would give {a, a, b}. In this get_objs() differs from
    // top_level_objs(), which adds to its output.
    std::vector<Obj*> out = {a};
    tree.get_objs(EObj::MESH, out);
    EXPECT_EQ(out, (std::vector<Obj*>{a, b}));
    tree.get_objs(EObj::HRBF, out);
    EXPECT_EQ(out, (std::vector<Obj*>{c}));
    // The root is the one DUMMY in this tree and is not part of objs(), so the result is empty
    // although has() finds that kind.
    tree.get_objs(EObj::DUMMY, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(Tree_abc, top_level_objs)
{
    struct Case
    {
        const char* name;
        std::list<Obj*> candidates;
        // Null searches the whole tree.
        const Obj* start;
        // In tree order, not candidate order: {c, b, a} gives {a, c}, where b is dropped because
        // its parent a is a candidate too.
        std::list<Obj*> expected;
        // Whether the call found at least one object.
        bool result;
    };
    const Case cases[] = {
        {"son of a candidate dropped", {c, b, a}, nullptr, {a, c}, true},
        {"duplicates merge", {b, b}, nullptr, {b}, true},
        {"empty", {}, nullptr, {}, false},
        {"outside start subtree left out", {b, c}, a, {b}, true},
        {"start itself included", {a, b}, a, {a}, true},
        {"nothing under start", {c}, a, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::list<Obj*> out;
        EXPECT_EQ(tree.top_level_objs(k.candidates, out, k.start), k.result);
        EXPECT_EQ(out, k.expected);
    }
    // The output is appended to.
    std::list<Obj*> out = {c};
    EXPECT_TRUE(tree.top_level_objs({b}, out));
    EXPECT_EQ(out, (std::list<Obj*>{c, b}));
}

TEST_F(Tree_abc, compute_global_tr)
{
    // Written after registration, so the local frames stay as they are and the world frames move
    // by 1 in z. A walk that left out the root's own frame would fail the comparison below.
    tree.root()->_local_frame = Transfo::translate(0.f, 0.f, 1.f);
    std::map<const Obj*, Transfo> map;
    Obj_dummy stranger;
    map[&stranger] = Transfo::scale(9.f);
    Scene_tree::compute_global_tr(tree.root(), map);
    // Four nodes, counting the root, plus the unrelated entry, which has to survive.
    EXPECT_EQ(map.size(), 5u);
    for (const Obj* o : {tree.root(), a, b, c})
        expect_near(map[o], o->global_frame());
    EXPECT_EQ(map[&stranger], Transfo::scale(9.f));

    // From a non-root node its parent's frame is left out.
    std::map<const Obj*, Transfo> sub;
    Scene_tree::compute_global_tr(b, sub);
    // b is a leaf, so the walk adds one entry and does not climb to a or the root.
    EXPECT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[b], b->_local_frame);
    tree.root()->_local_frame = Transfo::identity();
}

// ---- refusals ------------------------------------------------------------------------------

namespace {

// Puts a backslash before each regex metacharacter so that a message matches literally. In "tree
// ?object" a bare question mark would make the blank optional and never match the mark itself.
std::string escaped(const std::string& s)
{
    std::string r;
    for (char ch : s) {
        if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) r += '\\';
        r += ch;
    }
    return r;
}

struct Refusal
{
    const char* name;
    // Builds its own objects when called, so they exist only in the child process that the death
    // test ends.
    std::function<void()> request;
    // Plain text expected right after "ERROR: ", not a regex; it goes through escaped() first.
    const char* message;
};

// Builds root -> A -> B in a fresh tree; leaks on purpose (the request stops the process).
struct Small_tree
{
    Scene_tree* t = new Scene_tree();
    Obj* a = new Test_obj();
    Obj* b = new Test_obj();
    Small_tree()
    {
        t->register_obj(a);
        t->register_obj(b, a);
    }
};

} // namespace

TEST(Scene_tree_death, refusals_write_error_line_then_assert)
{
    const Refusal cases[] = {
        {"register twice",
         [] {
             Small_tree s;
             s.t->register_obj(s.b);
         },
         "object already registered in the tree."},
        {"register the root",
         [] {
             Small_tree s;
             // The root gets the same answer as a listed object, since it counts as registered.
             s.t->register_obj(s.t->root());
         },
         "object already registered in the tree."},
        {"register under unregistered parent",
         [] {
             Small_tree s;
             s.t->register_obj(new Test_obj(), new Test_obj());
         },
         "parent never registered in this tree."},
        {"register a non-leaf",
         [] {
             Small_tree s;
             Obj* x = new Test_obj();
             // One son is enough to be refused, even an unregistered one: nodes with sons go
             // through register_subtree().
             x->_sons.push_back(new Test_obj());
             s.t->register_obj(x);
         },
         "object is not a leaf."},
        {"register an object with a parent",
         [] {
             Small_tree s;
             Obj* x = new Test_obj();
             // Only the upward link is set and a does not list x, yet the parent pointer alone is
             // enough to refuse it.
             x->_parent = s.a;
             s.t->register_obj(x);
         },
         "object is not root"},
        {"operation on a cyclic tree",
         [] {
             Small_tree s;
             // b now lists its own parent as a son, so an unguarded walk down from the root would
             // never end. The request below is valid in itself; it is the state of the tree that
             // is refused.
             s.b->_sons.push_back(s.a);
             s.t->register_obj(new Test_obj());
         },
         "corrupted tree detected."},
        {"operation on a tree with an unlisted node",
         [] {
             Small_tree s;
             Obj* x = new Test_obj();
             x->_parent = s.b;
             // x can be reached from the root but is absent from objs(). Even a query such as
             // get_objs() refuses to work on such a tree.
             s.b->_sons.push_back(x);
             s.t->get_objs(EObj::MESH, *new std::vector<Obj*>());
         },
         "corrupted tree detected."},
        {"unregister the root",
         [] {
             Small_tree s;
             // The root is known to the tree but has no parent, so it gets another message than a
             // stranger does.
             s.t->unregister_obj(s.t->root());
         },
         "corrupted tree ?object registered should always have a parent"},
        {"unregister a stranger",
         [] {
             Small_tree s;
             s.t->unregister_obj(new Test_obj());
         },
         "object never registered in this tree."},
        {"delete a stranger",
         [] {
             Small_tree s;
             s.t->delete_obj(new Test_obj());
         },
         "object never registered in this tree."},
        {"register_subtree of a node with a parent",
         [] {
             Small_tree s;
             // b is registered as well, but the parent test comes first and decides the message.
             s.t->register_subtree(s.b);
         },
         "root object not have a parent."},
        {"register_subtree under unregistered parent",
         [] {
             Small_tree s;
             s.t->register_subtree(new Test_obj(), new Test_obj());
         },
         "parent is not registered."},
        {"register_subtree holding a registered node",
         [] {
             Small_tree s;
             Obj* x = new Test_obj();
             // x is new and parentless, so a test of the top node alone would miss the registered
             // son.
             x->_sons.push_back(s.b);
             s.t->register_subtree(x);
         },
         "some of the node of the subtree are registered."},
        {"register_subtree of the root",
         [] {
             Small_tree s;
             // Having no parent, the root gets past the test that stops b above and is refused as
             // a registered node instead.
             s.t->register_subtree(s.t->root());
         },
         "some of the node of the subtree are registered."},
        {"unregister_subtree of a parentless node",
         [] {
             Small_tree s;
             // A stranger is reported here by its missing parent, whereas unregister_obj() reports
             // it as never registered.
             s.t->unregister_subtree(new Test_obj());
         },
         "corrupted tree? object registered should always have a parent."},
        {"unregister_subtree under an unregistered parent",
         [] {
             Small_tree s;
             Obj* p = new Test_obj();
             Obj* x = new Test_obj();
             p->_sons.push_back(x);
             // p and x are linked correctly to each other, but p is not in the tree.
             x->_parent = p;
             s.t->unregister_subtree(x);
         },
         "subtree not connected to tree."},
        {"unregister_subtree of a node missing from its parent's sons",
         [] {
             Small_tree s;
             Obj* x = new Test_obj();
             // Here the parent is registered but does not list x among its sons, so the link
             // exists in one direction only.
             x->_parent = s.a;
             s.t->unregister_subtree(x);
         },
         "subtree not connected to tree."},
        {"unregister_subtree holding an unlisted node",
         [] {
             // The count still matches (a stranger is listed instead), so only the per-node
             // test sees it.
             Small_tree s;
             Obj* x = new Test_obj();
             x->_parent = s.b;
             s.b->_sons.push_back(x);
             // The walk reaches a, b and x, and the list holds a, b and this stranger: three each.
             s.t->_objs.push_back(new Test_obj());
             s.t->unregister_subtree(s.a);
         },
         "some of the node of the subtree are not registered."},
        {"move_subtree under a descendant",
         [] {
             Small_tree s;
             // Carried out, this would make a and b each other's ancestor, in a loop cut off from
             // the root.
             s.t->move_subtree(s.a, s.b);
         },
         "root must not be in the subtree."},
        {"move_subtree under itself",
         [] {
             Small_tree s;
             s.t->move_subtree(s.a, s.a);
         },
         "root must not be in the subtree."},
        {"move_obj under itself",
         [] {
             Small_tree s;
             // The message is the one for an unknown parent, although a is registered when the
             // call starts.
             s.t->move_obj(s.a, s.a);
         },
         "parent never registered in this tree."},
        {"move_obj of a stranger",
         [] {
             Small_tree s;
             s.t->move_obj(new Test_obj(), s.a);
         },
         "object never registered in this tree."},
        {"move_obj under a stranger",
         [] {
             Small_tree s;
             s.t->move_obj(s.a, new Test_obj());
         },
         "parent never registered in this tree."},
        {"transfer_tree under a stranger",
         [] {
             Small_tree s;
             // The source tree is empty, so the parent is tested even when there is nothing to
             // move.
             s.t->transfer_tree(*new Scene_tree(), new Test_obj());
         },
         "parent never registered in this tree."},
        {"has kind from an unregistered start",
         [] {
             Small_tree s;
             s.t->has(EObj::MESH, new Test_obj());
         },
         "object never registered in this tree."},
        {"top_level_objs with a stranger",
         [] {
             Small_tree s;
             std::list<Obj*> out;
             // One stranger is enough to refuse the whole list, even next to a valid candidate.
             s.t->top_level_objs({s.a, new Test_obj()}, out);
         },
         "candidate object never registered."},
        {"compute_global_tr on a cycle",
         [] {
             Small_tree s;
             s.b->_sons.push_back(s.a);
             std::map<const Obj*, Transfo> map;
             // The call is static and has no objs() list to compare with, so it has to notice the
             // loop from the nodes and the map alone.
             Scene_tree::compute_global_tr(s.a, map);
         },
         "corrupted tree detected."},
    };
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.name);
        // The error output must hold the prefix, the message and a line break, in that order, with
        // "Assertion" somewhere after them. The request therefore has to stop at a failed
        // assertion and not merely print its error, which needs a build with assertions enabled.
        EXPECT_DEATH(r.request(), "ERROR: " + escaped(r.message) + "\n.*Assertion");
    }
}
