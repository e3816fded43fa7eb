/*
 * Checks when a Scene_tree tells its listeners that an object is leaving, and that tree and
 * listener can be destroyed in either order. Two Recorders listen to a tree of four objects and
 * note, at each obj_removed() call, the object, whether the tree still held it and how many
 * objects had been deleted. The tests remove, move, transfer or destroy, then compare these notes,
 * including the order of the calls.
 */
#include "scene_tree/scene_tree.hpp"
#include "scene_tree/scene_tree_listener.hpp"
#include "support/test_obj.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records each announced object with what held at the time of the call.
struct Recorder : public Scene_tree_listener
{
    struct Call
    {
        Obj* obj;
        bool registered;
        int deletions;
    };
    void obj_removed(Obj* obj) override
    {
        // The state is sampled during the call and the counter copied by value, so later deletions
        // do not alter the record. Without a counter the field is 0.
        calls.push_back(Call{obj, listened_tree()->has(obj), deletions ? *deletions : 0});
    }
    std::vector<Obj*> objs() const
    {
        std::vector<Obj*> v;
        for (const Call& c : calls)
            v.push_back(c.obj);
        return v;
    }
    std::vector<Call> calls;
    const int* deletions = nullptr;
};

// root -> a -> b -> c, root -> d
struct Listened_tree : ::testing::Test
{
    void SetUp() override
    {
        tree = std::make_unique<Scene_tree>();
        a = add(nullptr);
        b = add(a);
        c = add(b);
        d = add(nullptr);
        first.deletions = &deletions;
        first.listen(tree.get());
        second.listen(tree.get());
    }
    Test_obj* add(Obj* parent)
    {
        Test_obj* o = new Test_obj(EObj::MESH, &deletions);
        tree->register_obj(o, parent);
        return o;
    }

    // Members are destroyed in reverse order: the tree first, then the recorders it notifies, and
    // last the counter that the objects' destructors write to.
    int deletions = 0;
    Recorder first, second;
    std::unique_ptr<Scene_tree> tree;
    Test_obj *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

} // namespace

TEST_F(Listened_tree, every_listener_is_told_before_the_object_leaves)
{
    tree->delete_obj(b);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].obj, b);
    EXPECT_TRUE(first.calls[0].registered);
    EXPECT_EQ(first.calls[0].deletions, 0);
    EXPECT_EQ(second.objs(), std::vector<Obj*>{b});
    EXPECT_EQ(deletions, 1);

    tree->unregister_obj(d);
    EXPECT_EQ(first.objs(), (std::vector<Obj*>{b, d}));
    EXPECT_TRUE(first.calls[1].registered);
    // An unregistered object belongs to the caller again.
    delete d;

    // A subtree announces each of its nodes, from the top.
    tree->unregister_subtree(a);
    // Deleting b moved its son c up to a, so the subtree now holds a and c.
    EXPECT_EQ(second.objs(), (std::vector<Obj*>{b, d, a, c}));
    EXPECT_TRUE(first.calls[3].registered);
    EXPECT_TRUE(tree->check());
    // Deleting a does not delete its son, so c is freed separately.
    delete a;
    delete c;
}

TEST_F(Listened_tree, moves_inside_the_tree_announce_nothing)
{
    tree->move_obj(c, d);
    tree->move_subtree(a, d);
    tree->register_obj(new Test_obj(), a);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_TRUE(second.calls.empty());
}

TEST_F(Listened_tree, a_transferred_tree_announces_to_its_own_listeners)
{
    Scene_tree target;
    Recorder target_listener;
    target_listener.listen(&target);
    // The departures are announced by the source tree; the target's listener hears nothing of the
    // arrivals.
    target.transfer_tree(*tree);
    EXPECT_EQ(first.objs(), (std::vector<Obj*>{a, b, c, d}));
    EXPECT_TRUE(target_listener.calls.empty());
    EXPECT_TRUE(tree->objs().empty());
}

TEST_F(Listened_tree, tree_destroyed_first_announces_everything_and_lets_go)
{
    tree.reset();
    EXPECT_EQ(first.objs(), (std::vector<Obj*>{a, b, c, d}));
    for (const Recorder::Call& call : first.calls)
        EXPECT_TRUE(call.registered);
    EXPECT_EQ(deletions, 4);
    EXPECT_EQ(first.listened_tree(), nullptr);
    EXPECT_EQ(second.listened_tree(), nullptr);
    // The listeners' destructors must not reach the freed tree (ASan would stop here).
}

TEST_F(Listened_tree, listener_destroyed_first_is_no_longer_told)
{
    {
        Recorder short_lived;
        // The destructor at the end of this scope has to leave the tree, or deleting d below would
        // call a dead listener.
        short_lived.listen(tree.get());
    }
    second.stop_listening();
    tree->delete_obj(d);
    EXPECT_EQ(first.objs(), std::vector<Obj*>{d});
    EXPECT_TRUE(second.calls.empty());

    // Listening to another tree leaves the first one.
    Scene_tree other;
    first.listen(&other);
    tree->delete_obj(c);
    // The one call is for d; first had already changed trees when c was deleted.
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.listened_tree(), &other);
}

TEST(Scene_tree_listener_death, listeners_cannot_change_while_told)
{
    struct Greedy : public Recorder
    {
        // Joining the same tree from inside the callback would change its listeners in the middle
        // of an announcement.
        void obj_removed(Obj*) override { late.listen(listened_tree()); }
        Recorder late;
    };
    EXPECT_DEATH(
        {
            Scene_tree t;
            Greedy g;
            g.listen(&t);
            Test_obj* o = new Test_obj();
            t.register_obj(o);
            t.delete_obj(o);
        },
        "_announcing");
}
