#include "qt_gui/io_manipulation.hpp"

#include "hrbf/obj_hrbf.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/sample_ref.hpp"
#include "support/fake_viewport.hpp"
#include "support/gl_test_env.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"

#include <gtest/gtest.h>

using namespace Fake_events;
using namespace EIO_Selection;

namespace {

/// One viewport controller on a stand-in viewport whose scene picker knows a plain object; the
/// HRBF object (four samples) is shared by the fixture's viewports.
struct Viewport
{
    Viewport()
        : vp(new Fake_viewport), mesh(vp->_picker.add(Transfo())), fbo(800, 600),
          io(own(vp), nullptr)
    {
        vp->_pick_fbo = &fbo;
    }

    static std::unique_ptr<Controller_viewport> own(Fake_viewport* v)
    {
        return std::unique_ptr<Controller_viewport>(v);
    }
    void right_click(Data* hit) { Fake_events::right_click(io, *vp, hit); }
    void type(QKeyEvent e) { io.keyPressEvent(&e); }
    void tab()
    {
        type(key(Qt::Key_Tab));
        QKeyEvent r = key(Qt::Key_Tab, QString(), Qt::NoModifier, QEvent::KeyRelease);
        io.keyReleaseEvent(&r);
    }

    Fake_viewport* vp;
    Data* mesh;
    GlPick_FBO fbo;
    IO_Manipulation io;
};

struct Edit_fixture : public testing::Test
{
    void SetUp() override { Gl_test_env::make_current(); }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    Obj_HRBF hrbf;
    Viewport v1, v2;
};

} // namespace

TEST_F(Edit_fixture, tab_enters_and_leaves_the_sample_editing_of_the_active_hrbf_object)
{
    IO_Manipulation& io = v1.io;
    Picker* scene = io._scene_picker;

    v1.tab(); // nothing active
    EXPECT_FALSE(io._edit_mode);
    v1.right_click(v1.mesh);
    v1.tab(); // a plain object is active
    EXPECT_FALSE(io._edit_mode);
    EXPECT_EQ(io._picker, scene);

    v1.right_click(&hrbf);
    v1.tab();
    ASSERT_TRUE(io._edit_mode);
    EXPECT_EQ(io._picker, hrbf._picker.get());
    EXPECT_TRUE(hrbf._display_samples);
    EXPECT_TRUE(io._selection.empty()); // the samples picker's selection

    // In edit mode the selection keys act on samples.
    v1.type(chr('a'));
    EXPECT_EQ(io._selection.size(), 4u);
    EXPECT_EQ(hrbf._picker->_selected, io._selection);

    // Tab in edit mode goes back to objects, whatever is active.
    hrbf._picker->set_active(*hrbf._samples_ref.begin());
    v1.tab();
    EXPECT_FALSE(io._edit_mode);
    EXPECT_EQ(io._picker, scene);
    EXPECT_FALSE(hrbf._display_samples);
    EXPECT_EQ(io._selection, Data_set{&hrbf});
}

TEST_F(Edit_fixture, moving_samples_and_cancelling_restores_them_exactly)
{
    IO_Manipulation& io = v1.io;
    v1.right_click(&hrbf);
    v1.tab();
    v1.type(chr('a'));
    std::vector<Obj_HRBF::Sample> before(hrbf._samples.begin(), hrbf._samples.end());
    hrbf._picker->set_active(*hrbf._samples_ref.begin());
    v1.type(chr('g'));
    v1.type(chr('z'));
    v1.type(chr('3'));
    EXPECT_NEAR(hrbf._samples.begin()->_pos.z, before[0]._pos.z + 3.f, 1e-5f);
    QMouseEvent rp = press(10, 10, Qt::RightButton);
    io.mousePressEvent(&rp);
    auto it = hrbf._samples.begin();
    for (const Obj_HRBF::Sample& s : before) {
        EXPECT_EQ(it->_pos, s._pos);
        EXPECT_EQ(it->_normal, s._normal);
        ++it;
    }
}

// A keyboard scale puts the saved placements back before every step: each key or mouse step
// of it is still one change of the samples, refitted once, and starting it refits nothing.
TEST_F(Edit_fixture, each_step_of_a_keyboard_scale_refits_the_samples_once)
{
    IO_Manipulation& io = v1.io;
    v1.right_click(&hrbf);
    v1.tab();
    v1.type(chr('a'));
    hrbf._picker->set_active(*hrbf._samples_ref.begin());
    std::vector<Obj_HRBF::Sample> before(hrbf._samples.begin(), hrbf._samples.end());
    Point_cu centre(0, 0, 0);
    for (const Obj_HRBF::Sample& s : before)
        centre = centre + s._pos.to_vec3() * (1.f / float(before.size()));

    // Every refit takes the next number of one process-wide count, and nothing else refits here.
    uint64_t last = hrbf.revision();
    const auto refits = [&] {
        const uint64_t n = hrbf.revision() - last;
        last = hrbf.revision();
        return n;
    };
    v1.type(chr('s'));
    EXPECT_EQ(refits(), 0u) << "nothing moved yet";
    QMouseEvent m = move(300, 200);
    io.mouseMoveEvent(&m);
    EXPECT_EQ(refits(), 1u);
    v1.type(chr('x')); // restores, moves, restores again and scales by the cursor
    EXPECT_LE(refits(), 1u);
    v1.type(chr('2'));
    EXPECT_EQ(refits(), 1u);

    // The typed step wins: scaled twice along the world x axis about the selection's centre, and
    // the fit is the one of those samples.
    auto it = hrbf._samples.begin();
    for (const Obj_HRBF::Sample& s : before) {
        EXPECT_NEAR(it->_pos.x, centre.x + 2.f * (s._pos.x - centre.x), 1e-5f);
        EXPECT_NEAR(it->_pos.y, s._pos.y, 1e-5f);
        EXPECT_NEAR(it->_pos.z, s._pos.z, 1e-5f);
        EXPECT_NEAR(hrbf.f(it->_pos.to_vec3()), 0.f, 1e-4f);
        ++it;
    }
}

TEST_F(Edit_fixture, samples_deleted_in_one_viewport_leave_the_other_one_clean)
{
    // Both viewports edit the object and hold all of its samples.
    for (Viewport* v : {&v1, &v2}) {
        v->right_click(&hrbf);
        v->tab();
    }
    v1.type(chr('a'));
    v2.type(chr('a'));
    ASSERT_EQ(v2.io._selection.size(), 4u);
    v2.type(chr('g')); // saved placements of the four samples in the second viewport
    v2.type(key(Qt::Key_Return));
    v2.io._is_return_pressed = false;
    v2.right_click(nullptr); // saves them again

    v1.type(key(Qt::Key_Delete));
    EXPECT_EQ(hrbf.nb_samples(), 0);

    // Under the sanitizer, any use of a deleted sample handle here would stop the test.
    v2.type(chr('g'));
    EXPECT_TRUE(v2.io._selection.empty());
    EXPECT_TRUE(v2.io._saved_transfos.empty());
    EXPECT_EQ(v2.io._move_mode, NO_MOVE);
    v2.type(key(Qt::Key_Delete));
    v2.right_click(nullptr);
    QMouseEvent m = move(30, 30, Qt::RightButton);
    v2.io.mouseMoveEvent(&m);
    v2.tab();
    EXPECT_FALSE(v2.io._edit_mode);
}

TEST_F(Edit_fixture, removing_the_edited_object_ends_the_editing)
{
    IO_Manipulation& io = v1.io;
    v1.right_click(&hrbf);
    v1.tab();
    v1.type(chr('a'));
    v1.type(chr('g')); // placements of the samples saved
    v1.type(key(Qt::Key_Return));
    io._is_return_pressed = false;
    ASSERT_FALSE(io._saved_transfos.empty());

    io.obj_removed(&hrbf);
    EXPECT_FALSE(io._edit_mode);
    EXPECT_EQ(io._picker, io._scene_picker);
    EXPECT_EQ(io._selection.count(&hrbf), 0u);
    EXPECT_TRUE(io._saved_transfos.empty());
    EXPECT_FALSE(v1.vp->_gizmo._show);
}

TEST_F(Edit_fixture, release_picker_gives_the_held_picker_back)
{
    v1.right_click(&hrbf);
    v1.tab();
    ASSERT_TRUE(hrbf._display_samples);
    v1.io.release_picker();
    EXPECT_FALSE(hrbf._display_samples);
    EXPECT_FALSE(v1.io._edit_mode);
    EXPECT_TRUE(v1.io._selection.empty());
}

TEST_F(Edit_fixture, a_right_drag_after_tab_moves_and_restores_samples_not_the_object)
{
    // The right press saves the object's placement, Tab then makes the samples current while the
    // button is still down: the drag must not hand the object to the samples' picker.
    IO_Manipulation& io = v1.io;
    v1.right_click(&hrbf);
    hrbf._picker->set_selected_all(true);
    QMouseEvent rp = press(300, 300, Qt::RightButton);
    io.mousePressEvent(&rp);
    ASSERT_EQ(io._saved_transfos.size(), 1u);
    v1.tab();
    ASSERT_TRUE(io._edit_mode);
    ASSERT_EQ(io._selection.size(), 4u);
    EXPECT_TRUE(io._saved_transfos.empty());

    std::vector<Obj_HRBF::Sample> before(hrbf._samples.begin(), hrbf._samples.end());
    QMouseEvent start = move(310, 300, Qt::RightButton);
    io.mouseMoveEvent(&start);
    ASSERT_EQ(io._move_mode, TRANSLATE);
    EXPECT_EQ(io._saved_transfos.size(), 4u);
    QMouseEvent step = move(340, 320, Qt::RightButton);
    io.mouseMoveEvent(&step);
    QMouseEvent cancel = press(340, 320, Qt::RightButton);
    io.mousePressEvent(&cancel);
    auto it = hrbf._samples.begin();
    for (const Obj_HRBF::Sample& s : before)
        EXPECT_EQ((it++)->_pos, s._pos);
    EXPECT_EQ(hrbf._local_frame, Transfo());
    QMouseEvent up = release(340, 320, Qt::RightButton);
    io.mouseReleaseEvent(&up);

    // And back: samples saved at the press, Tab to the objects, then the drag.
    io.mousePressEvent(&rp);
    ASSERT_EQ(io._saved_transfos.size(), 4u);
    v1.tab();
    ASSERT_FALSE(io._edit_mode);
    ASSERT_EQ(io._selection, Data_set{&hrbf});
    EXPECT_TRUE(io._saved_transfos.empty());
    io.mouseMoveEvent(&start);
    EXPECT_EQ(io._saved_transfos.size(), 1u);
    io.mouseMoveEvent(&step);
    io.mousePressEvent(&cancel);
    EXPECT_EQ(hrbf._local_frame, Transfo());
}
