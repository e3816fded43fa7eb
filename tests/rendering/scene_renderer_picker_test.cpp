// The scene picker's operations on the tree; picking itself is in the GL tests.

#include "rendering/scene_renderer_picker.hpp"
#include "scene_tree/scene_tree.hpp"
#include "support/expect_transfo.hpp"
#include "support/test_obj.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A selectable element that is not a scene object.
struct Not_an_obj : public Data
{
    Transfo frame() const override { return Transfo::identity(); }
    EData::Data_t type_data() const override { return EData::HRBF_SAMPLE; }
    Data* clone() const override { return nullptr; }
};

// root -> a -> b -> c, root -> d, with distinct frames; one picker over the tree.
struct Picker_tree : ::testing::Test
{
    void SetUp() override
    {
        a = add(nullptr, Transfo::translate(1.f, 0.f, 0.f));
        b = add(a, Transfo::translate(1.f, 2.f, 0.f) * Transfo::rotate(Vec3_cu(0, 0, 1), 0.5f));
        c = add(b, Transfo::translate(0.f, 0.f, 3.f));
        d = add(nullptr, Transfo::rotate(Vec3_cu(1, 0, 0), 1.f) * Transfo::scale(2.f));
    }
    Test_obj* add(Obj* parent, const Transfo& world)
    {
        Test_obj* o = new Test_obj(EObj::MESH, &deletions);
        o->_local_frame = world;
        tree.register_obj(o, parent);
        return o;
    }

    int deletions = 0;
    Scene_tree tree;
    Scene_renderer::Scene_picker picker{nullptr, &tree};
    Test_obj *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

} // namespace

TEST_F(Picker_tree, selection_marks_objects_and_keeps_the_active_one)
{
    picker.set_selected({a, c}, true);
    picker.set_active(c);
    EXPECT_TRUE(a->_is_selected && c->_is_selected);
    EXPECT_EQ(picker._selected, (Data_set{a, c}));

    // Deselecting all keeps the active element.
    picker.set_selected_all(false);
    EXPECT_FALSE(a->_is_selected || c->_is_selected);
    EXPECT_TRUE(picker._selected.empty());
    EXPECT_EQ(picker._active, c);

    // With nothing selected, deselecting all changes nothing at all.
    a->_is_selected = true;
    picker.set_selected_all(false);
    EXPECT_TRUE(a->_is_selected);

    // Select all takes the pickable objects only.
    b->_flags = EObj::VISIBLE;
    picker.set_selected_all(true);
    EXPECT_EQ(picker._selected, (Data_set{a, c, d}));
    EXPECT_FALSE(b->_is_selected);

    // Deselecting the active element clears it.
    picker.set_selected({c}, false);
    EXPECT_EQ(picker._active, nullptr);
    EXPECT_FALSE(c->_is_selected);
}

TEST_F(Picker_tree, transform_moves_each_subtree_once_and_save_load_restores)
{
    const Transfo wa = a->global_frame(), wb = b->global_frame(), wc = c->global_frame();
    Picker::Saved_frames saved;
    saved.emplace_back(nullptr, Transfo::identity()); // save_transform empties the output first
    picker.save_transform({a, c}, saved);
    ASSERT_EQ(saved.size(), 2u);

    const Transfo t = Transfo::translate(0.f, 5.f, 0.f) * Transfo::rotate(Vec3_cu(0, 1, 0), 0.7f);
    picker.transform({a, c}, t);
    expect_near(a->global_frame(), t * wa);
    expect_near(b->global_frame(), t * wb);
    // c moves through its ancestor a only, not a second time.
    expect_near(c->global_frame(), t * wc);

    picker.load_transform(saved);
    expect_near(a->global_frame(), wa);
    expect_near(c->global_frame(), wc);
}

TEST_F(Picker_tree, set_parent_skips_the_parent_and_its_ancestors_and_keeps_world_frames)
{
    const Transfo wa = a->global_frame(), wd = d->global_frame();
    // The parent c, its ancestor a and the unrelated d: only d moves.
    picker.set_parent({a, c, d}, c);
    EXPECT_EQ(d->_parent, c);
    EXPECT_EQ(a->_parent, tree.root());
    expect_near(d->global_frame(), wd);
    expect_near(a->global_frame(), wa);
    EXPECT_TRUE(tree.check());

    // A selected child of a moved object (d under c) moves with it, under its own parent.
    const Transfo wc = c->global_frame();
    picker.set_parent({c, d}, a);
    EXPECT_EQ(c->_parent, a);
    EXPECT_EQ(d->_parent, c);
    expect_near(c->global_frame(), wc);
    expect_near(d->global_frame(), wd);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(tree.objs().size(), 4u);
}

TEST_F(Picker_tree, removing_a_parent_and_its_child_together_is_clean)
{
    picker.set_selected({a, b}, true);
    picker.set_active(b);
    const Transfo wc = c->global_frame();
    picker.remove({a, b});
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(tree.check());
    EXPECT_EQ(tree.objs(), (std::vector<Obj*>{c, d}));
    EXPECT_EQ(c->_parent, tree.root());
    expect_near(c->global_frame(), wc);
    EXPECT_EQ(picker._active, nullptr);
    EXPECT_TRUE(picker._selected.empty());

    // Elements that are not scene objects are left alone.
    Not_an_obj sample;
    picker.remove({&sample, d});
    EXPECT_EQ(deletions, 3);
}

TEST_F(Picker_tree, a_removal_through_one_picker_reaches_every_picker_of_the_tree)
{
    auto other = std::make_unique<Scene_renderer::Scene_picker>(nullptr, &tree);
    for (Picker* p : {static_cast<Picker*>(&picker), static_cast<Picker*>(other.get())}) {
        p->set_selected({b, d}, true);
        p->set_active(b);
    }
    // The first viewport deletes b and d; the second then keeps working on what it holds.
    Data_set doomed = picker._selected;
    picker.set_selected(doomed, false);
    picker.remove(doomed);
    EXPECT_EQ(deletions, 2);
    EXPECT_TRUE(other->_selected.empty());
    EXPECT_EQ(other->_active, nullptr);

    other->set_selected_all(false);
    other->transform(other->_selected, Transfo::translate(1.f, 0.f, 0.f));
    other->remove(other->_selected);
    other->set_selected_all(true);
    EXPECT_EQ(other->_selected, (Data_set{a, c}));
    EXPECT_TRUE(tree.check());

    // A picker that outlives its tree is left with nothing to point at.
    other.reset();
}

TEST(Scene_picker, outliving_the_tree_is_clean)
{
    auto tree = std::make_unique<Scene_tree>();
    Scene_renderer::Scene_picker picker(nullptr, tree.get());
    Test_obj* o = new Test_obj();
    tree->register_obj(o);
    picker.set_selected({o}, true);
    picker.set_active(o);
    tree.reset();
    EXPECT_TRUE(picker._selected.empty());
    EXPECT_EQ(picker._active, nullptr);
    picker.set_selected_all(true);
    picker.remove({});
    Data_set res;
    EXPECT_FALSE(picker.select(res, Vec2i_cu(0, 0), Picker::Params()));
}

TEST(Scene_picker_death, elements_must_be_scene_objects)
{
    Not_an_obj sample;
    const Data_set set{&sample};
    Picker::Saved_frames out;
    // Each operation stops in its own check.
    const struct
    {
        const char* where;
        std::function<void(Picker&)> call;
    } cases[] = {
        {"select_func", [&](Picker& p) { p.set_selected(set, true); }},
        {"transfo_functor", [&](Picker& p) { p.transform(set, Transfo::identity()); }},
        {"save_transform", [&](Picker& p) { p.save_transform(set, out); }},
        {"set_parent", [&](Picker& p) { p.set_parent(set, nullptr); }},
    };
    for (const auto& c : cases)
        EXPECT_DEATH(
            {
                Scene_tree tree;
                Scene_renderer::Scene_picker picker(nullptr, &tree);
                c.call(picker);
            },
            c.where)
            << c.where;
}
