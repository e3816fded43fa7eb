#include "qt_gui/io_manipulation.hpp"

#include "scene_tree/scene_tree.hpp"
#include "support/fake_viewport.hpp"

#include <gtest/gtest.h>

using namespace Fake_events;
using namespace EIO_Selection;

namespace {

/// A controller of a stand-in viewport over a shared scene tree.
struct Viewport
{
    explicit Viewport(Scene_tree* tree) : vp(make(tree)), io(own(vp), nullptr) {}

    static Fake_viewport* make(Scene_tree* tree)
    {
        Fake_viewport* v = new Fake_viewport;
        v->_tree = tree;
        v->_picker.use_tree(tree);
        return v;
    }
    static std::unique_ptr<Controller_viewport> own(Fake_viewport* v)
    {
        return std::unique_ptr<Controller_viewport>(v);
    }
    void right_click(Data* hit, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Fake_events::right_click(io, *vp, hit, m);
    }
    void type(QKeyEvent e) { io.keyPressEvent(&e); }

    Fake_viewport* vp;
    IO_Manipulation io;
};

/// Two viewports over a tree of two objects, A and its son B.
struct Removal_fixture : public testing::Test
{
    Removal_fixture()
        : a(new_obj_at(Transfo::translate(Vec3_cu(1.f, 0.f, 0.f)))),
          b(new_obj_at(Transfo::translate(Vec3_cu(0.f, 2.f, 0.f)))), v1(register_all()), v2(&tree)
    {
    }
    Scene_tree* register_all()
    {
        tree.register_obj(a);
        tree.register_obj(b, a);
        return &tree;
    }

    Scene_tree tree;
    Test_obj* a;
    Test_obj* b;
    Viewport v1, v2;
};

} // namespace

TEST_F(Removal_fixture, delete_in_one_viewport_purges_the_other)
{
    for (Viewport* v : {&v1, &v2}) {
        v->right_click(a);
        v->right_click(b, Qt::ShiftModifier); // saves both placements, ready for a right drag
    }
    ASSERT_EQ(v2.io._saved_transfos.size(), 2u);
    ASSERT_TRUE(v2.vp->_gizmo._show);

    v1.type(key(Qt::Key_Delete));
    EXPECT_TRUE(tree.objs().empty());
    EXPECT_TRUE(tree.check());

    EXPECT_TRUE(v2.io._selection.empty());
    EXPECT_TRUE(v2.io._saved_transfos.empty());
    EXPECT_FALSE(v2.vp->_gizmo._show);
    // Under the sanitizer any use of a deleted object here would stop the test.
    v2.type(chr('g'));
    EXPECT_EQ(v2.io._move_mode, NO_MOVE);
    v2.type(key(Qt::Key_Delete));
    v2.right_click(nullptr);
    QMouseEvent m = move(40, 40, Qt::RightButton);
    v2.io.mouseMoveEvent(&m);
    v2.type(key(Qt::Key_G, "g", Qt::AltModifier));
    v2.type(chr('.'));
    EXPECT_EQ(v2.vp->_anim_target, Vec3_cu());
}

TEST_F(Removal_fixture, a_move_running_elsewhere_goes_on_with_what_is_left)
{
    v2.right_click(a);
    v2.right_click(b, Qt::ShiftModifier);
    v2.vp->_cursor = Vec2i_cu(400, 300);
    v2.type(chr('g'));
    v2.type(chr('z'));
    v2.type(chr('2'));
    ASSERT_EQ(v2.io._move_mode, TRANSLATE);

    // The first viewport deletes A; B moves up to A's parent, the root, keeping its world frame.
    v1.right_click(a);
    v1.type(key(Qt::Key_Delete));
    ASSERT_EQ(tree.objs().size(), 1u);
    EXPECT_EQ(v2.io._selection, Data_set{b});
    ASSERT_EQ(v2.io._saved_transfos.size(), 1u);
    EXPECT_EQ(v2.io._saved_transfos[0].first, b);

    v2.type(chr('5'));
    EXPECT_TRUE(b->frame().is_finite());
    // Cancelled, B takes back the local frame saved for it (relative to its parent then).
    QMouseEvent rp = press(10, 10, Qt::RightButton);
    v2.io.mousePressEvent(&rp);
    EXPECT_EQ(v2.io._move_mode, NO_MOVE);
    EXPECT_EQ(b->_local_frame, v2.io._saved_transfos[0].second);
}
