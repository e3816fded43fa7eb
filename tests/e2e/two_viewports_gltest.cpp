// Two viewports of the real window over one scene: what one of them deletes, the other one
// forgets, whatever it held of it.

#include "hrbf/obj_hrbf.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "qt_gui/io_manipulation.hpp"
#include "support/editor_window.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void send_key(OGL_widget* v, int key, const QString& text = QString())
{
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(v, &p);
    QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(v, &r);
}

void right_click(OGL_widget* v, QPoint at)
{
    QMouseEvent p(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(v, &p);
    QMouseEvent r(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &r);
}

/// Where the middle of the object's box is seen in v.
QPoint centre_of(OGL_widget* v, Obj_HRBF* h)
{
    const BBox_cu b = h->get_bbox();
    const Point_cu w = v->_cam.project(h->frame() * ((b.pmin + b.pmax) * 0.5f));
    return QPoint(int(std::lround(w.x)), int(std::lround(float(v->_cam.height()) - w.y)));
}

class Two_viewports : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w.show());
        w->viewport_toolb_doubleV();
        Editor_window::settle();
        hrbf = dynamic_cast<Obj_HRBF*>(g_scene_tree->objs().at(0));
        ASSERT_NE(hrbf, nullptr);
        for (int i : {0, 1}) {
            v[i] = w.viewport(i);
            io[i] = v[i]->_io_manip.get();
            // The right press also saves the placement, ready for a right drag.
            right_click(v[i], centre_of(v[i], hrbf));
            ASSERT_EQ(io[i]->_selection, Data_set{hrbf});
        }
        ASSERT_FALSE(io[1]->_saved_transfos.empty());
    }
    void TearDown() override
    {
        w->make_gl_current();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    Editor_window w{16};
    Obj_HRBF* hrbf = nullptr;
    OGL_widget* v[2] = {nullptr, nullptr};
    IO_Manipulation* io[2] = {nullptr, nullptr};
};

} // namespace

TEST_F(Two_viewports, delete_in_one_then_g_delete_and_a_right_click_in_the_other)
{
    send_key(v[0], Qt::Key_Delete);
    ASSERT_TRUE(g_scene_tree->objs().empty());
    EXPECT_TRUE(io[1]->_selection.empty());
    EXPECT_TRUE(io[1]->_saved_transfos.empty());
    EXPECT_EQ(io[1]->_picker->_active, nullptr);
    EXPECT_FALSE(v[1]->_gizmo->_show);
    // Under the sanitizer, any use of the deleted object here stops the test.
    send_key(v[1], Qt::Key_G, "g");
    EXPECT_EQ(io[1]->_move_mode, EIO_Selection::NO_MOVE);
    send_key(v[1], Qt::Key_Delete);
    right_click(v[1], QPoint(v[1]->width() / 2, v[1]->height() / 2));
    EXPECT_TRUE(io[1]->_selection.empty());
    EXPECT_TRUE(g_scene_tree->check());
}

TEST_F(Two_viewports, deleting_the_object_the_other_one_edits_ends_its_editing)
{
    send_key(v[1], Qt::Key_Tab);
    ASSERT_TRUE(io[1]->_edit_mode);
    send_key(v[1], Qt::Key_A, "a"); // every sample
    ASSERT_EQ(io[1]->_selection.size(), 4u);
    send_key(v[1], Qt::Key_G, "g");
    ASSERT_EQ(io[1]->_move_mode, EIO_Selection::TRANSLATE);

    send_key(v[0], Qt::Key_Delete);
    ASSERT_TRUE(g_scene_tree->objs().empty());
    EXPECT_FALSE(io[1]->_edit_mode);
    EXPECT_EQ(io[1]->_picker, io[1]->_scene_picker);
    EXPECT_TRUE(io[1]->_selection.empty());
    EXPECT_TRUE(io[1]->_saved_transfos.empty());
    // The move goes nowhere and ends as usual.
    QMouseEvent m(QEvent::MouseMove, QPointF(30, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v[1], &m);
    send_key(v[1], Qt::Key_Return);
    EXPECT_EQ(io[1]->_move_mode, EIO_Selection::NO_MOVE);
    send_key(v[1], Qt::Key_Tab);
    EXPECT_FALSE(io[1]->_edit_mode);
}

TEST_F(Two_viewports, a_layout_change_ends_the_editing_and_the_selection_with_their_viewports)
{
    send_key(v[1], Qt::Key_Tab);
    ASSERT_TRUE(io[1]->_edit_mode);
    ASSERT_TRUE(hrbf->_display_samples);
    send_key(v[1], Qt::Key_A, "a");
    ASSERT_EQ(io[1]->_selection.size(), 4u);

    w->viewport_toolb_single();
    Editor_window::settle();
    EXPECT_FALSE(hrbf->_display_samples);
    // The fresh viewport starts with nothing selected, and nothing is drawn as selected.
    EXPECT_FALSE(hrbf->_is_selected);

    // The fresh viewport edits the same samples; under the sanitizer any use of what the old
    // viewports held stops the test.
    OGL_widget* fresh = w.viewport(0);
    IO_Manipulation* fresh_io = fresh->_io_manip.get();
    right_click(fresh, centre_of(fresh, hrbf));
    ASSERT_EQ(fresh_io->_selection, Data_set{hrbf});
    send_key(fresh, Qt::Key_Tab);
    EXPECT_TRUE(fresh_io->_edit_mode);
    EXPECT_TRUE(hrbf->_display_samples);
    send_key(fresh, Qt::Key_Tab);
    EXPECT_FALSE(hrbf->_display_samples);
}
