/*
 * Fills a scene tree with test objects, runs Scene_draw_lists::update on it and checks which lists
 * each object lands in and which world frames are recorded. Flags, render mode and selection are
 * written straight into the objects, as update only reads them when it is called. Repeated updates
 * show that nothing survives from an earlier tree state.
 */
#include "rendering/scene_draw_lists.hpp"
#include "scene_tree/scene_tree.hpp"
#include "support/expect_transfo.hpp"
#include "support/test_obj.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

bool in(const std::vector<Obj*>& list, const Obj* o)
{
    return std::find(list.begin(), list.end(), o) != list.end();
}

// Lists an object belongs to, by the first letter of each: Plain, Wired, Transparent,
// polYgonised, Outlined.
std::string membership(const Scene_draw_lists& l, const Obj* o)
{
    std::string s;
    if (in(l._plain_objs, o)) s += 'P';
    if (in(l._wired_objs, o)) s += 'W';
    if (in(l._transc_objs, o)) s += 'T';
    if (in(l._polygonize_objs, o)) s += 'Y';
    if (in(l._outlined_objs, o)) s += 'O';
    return s;
}

} // namespace

TEST(Scene_draw_lists, membership_by_flags_render_mode_and_selection)
{
    const int V = EObj::VISIBLE, W = EObj::WIRES, K = EObj::PICKABLE;
    // The modes choose between the plain and transparent lists, while wires and selection add to
    // either: a peeled, wired and selected object gives WTO. Implicit objects are plain ones as
    // well, hence PY.
    struct Row
    {
        int flags;
        int render_mode;
        bool selected;
        const char* lists;
    } rows[] = {
        {V | K, EObj::PLAIN, false, "P"},
        {V | W, EObj::PLAIN, false, "PW"},
        {V, EObj::PLAIN, true, "PO"},
        {V, EObj::IMPLICIT, false, "PY"},
        {V | W, EObj::IMPLICIT, true, "PWYO"},
        {V, EObj::PEELED, false, "T"},
        {V | W, EObj::PEELED, true, "WTO"},
        {Obj::k_default_flags, EObj::PLAIN, false, "P"},
        // Hidden objects are in no list, whatever else holds, even an unknown render mode.
        {K | W, EObj::PLAIN, true, ""},
        {0, EObj::IMPLICIT, true, ""},
        {W, 7, true, ""},
    };
    Scene_tree tree;
    std::vector<Obj*> objs;
    for (const Row& r : rows) {
        Test_obj* o = new Test_obj();
        o->_flags = r.flags;
        o->_render_mode = r.render_mode;
        o->_is_selected = r.selected;
        tree.register_obj(o);
        // Kept in row order, so objs[i] belongs to rows[i].
        objs.push_back(o);
    }
    Scene_draw_lists lists;
    lists.update(&tree);
    for (size_t i = 0; i < objs.size(); ++i)
        EXPECT_EQ(membership(lists, objs[i]), rows[i].lists) << "row " << i;

    // Registration order within each list; every node has its world frame, hidden ones too.
    EXPECT_EQ(lists._plain_objs,
              (std::vector<Obj*>{objs[0], objs[1], objs[2], objs[3], objs[4], objs[7]}));
    // One frame for each of the 11 objects plus one for the root, 12 in all.
    EXPECT_EQ(lists._global_tr.size(), objs.size() + 1);
    EXPECT_EQ(lists._global_tr.count(tree.root()), 1u);
}

TEST(Scene_draw_lists, rebuilt_from_scratch_with_world_frames)
{
    Scene_tree tree;
    Test_obj* parent = new Test_obj();
    parent->_local_frame = Transfo::translate(1.f, 0.f, 0.f);
    tree.register_obj(parent);
    Test_obj* child = new Test_obj();
    child->_local_frame = Transfo::translate(1.f, 2.f, 3.f);
    tree.register_obj(child, parent);

    Scene_draw_lists lists;
    lists.update(&tree);
    // The frame given before registration counts as a world frame: the child stays at (1, 2, 3)
    // and does not move to the sum (2, 2, 3).
    expect_near(lists._global_tr.at(child), Transfo::translate(1.f, 2.f, 3.f));
    EXPECT_EQ(lists._plain_objs.size(), 2u);

    child->_flags = 0;
    tree.delete_obj(parent);
    lists.update(&tree);
    EXPECT_TRUE(lists._plain_objs.empty());
    // The root and the child are left; the child outlives its parent and is hidden, which is why
    // the plain list is empty.
    EXPECT_EQ(lists._global_tr.size(), 2u);
    EXPECT_EQ(lists._global_tr.count(parent), 0u);

    // A null tree is accepted and empties the lists.
    lists.update(nullptr);
    EXPECT_TRUE(lists._global_tr.empty());
}

TEST(Scene_draw_lists_death, visible_object_with_an_unknown_render_mode_stops)
{
    // The object keeps its default flags and is therefore visible; a hidden one with an unknown
    // mode passes in the first test. The whole scene is built inside the statement because it runs
    // in the child process.
    EXPECT_DEATH(
        {
            Scene_tree tree;
            Test_obj* o = new Test_obj();
            o->_render_mode = 2;
            tree.register_obj(o);
            Scene_draw_lists lists;
            lists.update(&tree);
        },
        "update.*false");
}
