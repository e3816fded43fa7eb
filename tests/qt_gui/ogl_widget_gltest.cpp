// One viewport of the editor's window: the inactive controller, the gizmo kinds and the pivot
// animation.

#include "qt_gui/common/gizmo/gizmo_rot.hpp"
#include "qt_gui/common/gizmo/gizmo_scale.hpp"
#include "qt_gui/common/gizmo/gizmo_trackball.hpp"
#include "qt_gui/common/gizmo/gizmo_trans.hpp"
#include "qt_gui/io_disable.hpp"
#include "qt_gui/io_manipulation.hpp"
#include "qt_gui/toolbars/toolbar.hpp"
#include "qt_gui/toolbars/widget_gizmo.hpp"
#include "support/editor_window.hpp"

#include <QComboBox>
#include <QImage>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class Viewport_fixture : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(w.show()); }
    void TearDown() override
    {
        w->make_gl_current();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Editor_window w{16};
};

/// A controller that notes what the viewport tells it besides events.
struct Probe_controller : public IO_Manipulation
{
    Probe_controller(OGL_widget* w, std::vector<std::string>& log)
        : IO_Manipulation(w, w->_renderer.get()), _widget(w), _log(log)
    {
    }
    void release_picker() override
    {
        // The scene picker the controller may hold is the renderer's: it must still exist.
        _log.push_back(_widget->_renderer ? "release_picker" : "release_picker too late");
    }
    void focus_out() override { _log.push_back("focus_out"); }
    OGL_widget* _widget;
    std::vector<std::string>& _log;
};

// setAutoBufferSwap() is protected; a pointer to it formed in a derived class may be called on
// any widget.
struct Swap_access : QGLWidget
{
    static void set_auto_swap(QGLWidget* w, bool on)
    {
        void (QGLWidget::*set)(bool) = &Swap_access::setAutoBufferSwap;
        (w->*set)(on);
    }
};

} // namespace

TEST_F(Viewport_fixture, the_controller_hears_of_focus_loss_and_releases_its_picker_first)
{
    std::vector<std::string> log;
    OGL_widget* v = w.viewport(0);
    v->_io_manip.reset(new Probe_controller(v, log));
    v->_io = v->_io_manip.get();
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(v, &out);
    EXPECT_EQ(log, std::vector<std::string>{"focus_out"});
    // A layout change deletes the viewport: its controller lets go of its picker before the
    // renderer goes.
    log.clear();
    w->viewport_toolb_four();
    EXPECT_EQ(log, std::vector<std::string>{"release_picker"});
}

TEST_F(Viewport_fixture, before_its_opengl_set_up_a_viewport_ignores_every_event)
{
    // Built but never drawn: initializeGL has not run.
    OGL_widget v(nullptr, &*w);
    ASSERT_EQ(v._io, v._io_disable.get());
    EXPECT_EQ(v._renderer, nullptr);
    const Camera before = v._cam;
    IO_interface& io = *v._io;
    QMouseEvent mid(QEvent::MouseButtonPress, QPointF(3, 4), Qt::MiddleButton, Qt::MiddleButton,
                    Qt::ShiftModifier);
    io.mousePressEvent(&mid);
    EXPECT_FALSE(mid.isAccepted());
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    io.keyPressEvent(&shift);
    EXPECT_FALSE(shift.isAccepted());
    EXPECT_FALSE(io._is_mid_pressed || io._is_shift_pressed);
    EXPECT_EQ(io._old_x, 0.f);
    EXPECT_EQ(v._cam.get_pos().x, before.get_pos().x);
}

TEST_F(Viewport_fixture, switching_the_gizmo_kind_keeps_its_frame_and_shown_flag)
{
    w->viewport_toolb_doubleV();
    Editor_window::settle();
    const Transfo frame = Transfo::translate(2.f, -1.f, 0.5f);
    for (OGL_widget* v : w.viewports().get_viewports()) {
        v->_gizmo->set_frame(frame);
        v->_gizmo->_show = true;
    }
    Widget_gizmo* g = w->toolBar->_wgt_gizmo;
    struct Step
    {
        QToolButton* button;
        bool (*is_kind)(Gizmo*);
    };
    const std::vector<Step> steps = {
        {g->toolB_rotate, [](Gizmo* z) { return dynamic_cast<Gizmo_rot*>(z) != nullptr; }},
        {g->toolB_trackball, [](Gizmo* z) { return dynamic_cast<Gizmo_trackball*>(z) != nullptr; }},
        {g->toolB_scale, [](Gizmo* z) { return dynamic_cast<Gizmo_scale*>(z) != nullptr; }},
        {g->toolB_translate, [](Gizmo* z) { return dynamic_cast<Gizmo_trans*>(z) != nullptr; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button->objectName().toStdString());
        // The scale button is disabled in the tool bar: its signal is sent as a click would.
        emit s.button->pressed();
        for (OGL_widget* v : w.viewports().get_viewports()) {
            ASSERT_TRUE(s.is_kind(v->_gizmo.get()));
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(v->_gizmo->_frame.m[i], frame.m[i]) << i;
            EXPECT_TRUE(v->_gizmo->_show);
        }
    }
    // Choosing an orientation with nothing active hides the gizmo in every viewport.
    w->toolBar->_gizmo_dir_comboBox->setCurrentIndex(1);
    for (OGL_widget* v : w.viewports().get_viewports())
        EXPECT_FALSE(v->_gizmo->_show);
}

TEST_F(Viewport_fixture, circle_cursor_follows_the_pointer_inside_and_no_shape_draws_none)
{
    OGL_widget* v = w.viewport(0);
    const int cx = v->width() / 3, cy = v->height() / 3;
    // The black pixels on the circle of 35 pixels around (cx, cy), in a frame drawn now and read
    // before it is swapped, as their angles about the centre in degrees, ascending.
    auto ring_angles = [&] {
        Swap_access::set_auto_swap(v, false);
        v->updateGL();
        const QImage img = v->grabFrameBuffer();
        Swap_access::set_auto_swap(v, true);
        std::vector<double> angles;
        for (int y = cy - 40; y <= cy + 40; ++y)
            for (int x = cx - 40; x <= cx + 40; ++x) {
                const double r = std::hypot(x - cx, y - cy);
                if (r > 33 && r < 37 && qGray(img.pixel(x, y)) < 10)
                    angles.push_back(std::atan2(y - cy, x - cx) * 180. / std::acos(-1.));
            }
        std::sort(angles.begin(), angles.end());
        return angles;
    };
    // The widest stretch of the ring without a pixel, in degrees (360 for no pixel at all).
    // Neighbouring pixels of a whole ring are about a diagonal step apart (2.4 degrees at most
    // here); one missing segment of the 50 leaves more than 7, an arc of two thirds 120.
    auto widest_gap = [](const std::vector<double>& a) {
        if (a.empty()) return 360.;
        double gap = a.front() + 360. - a.back();
        for (size_t i = 1; i < a.size(); ++i)
            gap = std::max(gap, a[i] - a[i - 1]);
        return gap;
    };
    v->set_selection(EOGL_widget::CIRCLE);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(v, &enter);
    QMouseEvent move(QEvent::MouseMove, QPointF(cx, cy), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    const std::vector<double> ring = ring_angles();
    EXPECT_LT(widest_gap(ring), 4.) << ring.size() << " pixels on the ring";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(v, &leave);
    EXPECT_TRUE(ring_angles().empty());

    // Any other kind leaves no shape: the pointer inside, nothing is drawn and nothing fails.
    QApplication::sendEvent(v, &enter);
    v->set_selection(EOGL_widget::Select_t(7));
    EXPECT_EQ(v->_select_type, nullptr);
    EXPECT_TRUE(ring_angles().empty());
    v->set_selection(EOGL_widget::NEAREST);
    EXPECT_TRUE(ring_angles().empty());
}

TEST_F(Viewport_fixture, pivot_animation_takes_ten_equal_steps_and_lands_on_the_target)
{
    OGL_widget* v = w.viewport(0);
    Camera& c = v->_cam;
    c.set_pos(Vec3_cu(10.f, 0.f, 0.f));
    const Vec3_cu dir = c.get_dir();
    const Vec3_cu pivot(1.f, 2.f, 3.f);
    const Vec3_cu target = pivot - dir * 5.f;
    const float d = (target - c.get_pos()).norm();

    v->set_cam_pivot_user_anim(pivot);
    ASSERT_TRUE(v->_anim_timer.isActive());
    // A second request while it runs is dropped.
    v->set_cam_pivot_user_anim(Vec3_cu(100.f, 100.f, 100.f));
    EXPECT_EQ(v->_pivot_user.x, pivot.x);

    // The ticks are run here one by one; the timer's own are never waited for.
    int ticks = 0;
    while (v->_anim_timer.isActive() && ticks < 20) {
        const Vec3_cu before = c.get_pos();
        v->anim_track_pivot();
        ++ticks;
        if (v->_anim_timer.isActive()) EXPECT_NEAR((c.get_pos() - before).norm(), d / 10.f, 1e-3f);
        EXPECT_EQ(c.get_dir().x, dir.x);
        EXPECT_EQ(c.get_dir().y, dir.y);
        EXPECT_EQ(c.get_dir().z, dir.z);
    }
    EXPECT_GE(ticks, 10);
    EXPECT_LE(ticks, 11);
    EXPECT_EQ(c.get_pos().x, target.x);
    EXPECT_EQ(c.get_pos().y, target.y);
    EXPECT_EQ(c.get_pos().z, target.z);

    // Already within 1e-5 of the target: the first tick snaps onto it and stops.
    c.set_pos(target + Vec3_cu(4e-6f, 0.f, 0.f));
    v->set_cam_pivot_user_anim(pivot);
    v->anim_track_pivot();
    EXPECT_FALSE(v->_anim_timer.isActive());
    EXPECT_EQ(c.get_pos().x, target.x);
}
