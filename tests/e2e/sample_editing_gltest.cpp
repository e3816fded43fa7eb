// Editing an HRBF object in the real editor window, as a user does it: select the object with a
// right click, Tab into its samples, add one with N and a left click, drag it with the gizmo,
// move it by a typed amount, and look at the result.

#include "hrbf/obj_hrbf.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/sample_ref.hpp"
#include "qt_gui/io_manipulation.hpp"
#include "support/differing_pixels.hpp"
#include "support/editor_window.hpp"
#include "support/injected_cursor.hpp"
#include "qt_gui/toolbars/toolbar.hpp"

#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

/// Events sent to one viewport as Qt delivers them, the cursor following the mouse.
struct User
{
    explicit User(OGL_widget* v) : v(v) { Injected_cursor::install(*v, &cursor); }

    void mouse(QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        cursor = Vec2i_cu(p.x(), p.y());
        QMouseEvent e(t, QPointF(p), b, held, Qt::NoModifier);
        QApplication::sendEvent(v, &e);
    }
    void click(QPoint p, Qt::MouseButton b)
    {
        mouse(QEvent::MouseButtonPress, p, b, b);
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    void drag(QPoint from, QPoint to, Qt::MouseButton b, int steps = 8)
    {
        mouse(QEvent::MouseButtonPress, from, b, b);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, b);
        mouse(QEvent::MouseButtonRelease, to, b, Qt::NoButton);
    }
    void key(int k, const QString& text = QString(), QEvent::Type t = QEvent::KeyPress)
    {
        QKeyEvent e(t, k, Qt::NoModifier, text);
        QApplication::sendEvent(v, &e);
    }
    void wheel(int delta)
    {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(0, 0), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &e);
    }
    void type(int k, const QString& text = QString())
    {
        key(k, text);
        key(k, text, QEvent::KeyRelease);
    }

    OGL_widget* v;
    Vec2i_cu cursor;
};

/// The pixel of the world point p, y from the top.
QPoint pixel_of(const Camera& cam, const Point_cu& p)
{
    const Point_cu w = cam.project(p);
    return QPoint(int(std::lround(w.x)), int(std::lround(float(cam.height()) - w.y)));
}

/// Whether some pixel within 3 of p is close to rgb.
bool colour_near(const QImage& img, QPoint p, QRgb rgb)
{
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QRgb c = img.pixel(p.x() + dx, p.y() + dy);
            if (std::abs(qRed(c) - qRed(rgb)) < 40 && std::abs(qGreen(c) - qGreen(rgb)) < 40 &&
                std::abs(qBlue(c) - qBlue(rgb)) < 40)
                return true;
        }
    return false;
}

void save_shot(const QImage& img, const std::string& name)
{
    const char* dir = std::getenv("QV_TEST_SHOTS");
    if (dir && *dir) EXPECT_TRUE(img.save(QString::fromStdString(std::string(dir) + "/" + name)));
}

} // namespace

TEST(Sample_editing, add_drag_and_type_a_move_then_look_at_the_refit_surface)
{
    Editor_window w(16);
    ASSERT_TRUE(w.show());
    OGL_widget* v = w.viewport(0);
    IO_Manipulation* io = v->_io_manip.get();
    ASSERT_NE(io, nullptr);
    Obj_HRBF* hrbf = dynamic_cast<Obj_HRBF*>(g_scene_tree->objs().at(0));
    ASSERT_NE(hrbf, nullptr);
    User user(v);

    // Closer: every notch takes the camera an eighth of the way to the pivot at the origin.
    const float d0 = v->_cam.get_pos().norm();
    for (int i = 0; i < 16; ++i)
        user.wheel(120);
    EXPECT_NEAR(v->_cam.get_pos().norm(), d0 * std::pow(0.88f, 16.f), 1e-2f);

    // The object, under the middle of its box.
    const BBox_cu box = hrbf->get_bbox();
    const Point_cu centre = (box.pmin + box.pmax) * 0.5f;
    const QPoint at = pixel_of(v->_cam, hrbf->frame() * centre);
    user.click(at, Qt::RightButton);
    ASSERT_EQ(io->_selection, Data_set{hrbf});

    user.type(Qt::Key_Tab);
    ASSERT_TRUE(io->_edit_mode);
    w->make_gl_current();
    const QImage before = v->grabFrameBuffer();

    // N and a left click add a sample on the surface under the cursor.
    user.key(Qt::Key_N, "n");
    user.click(at, Qt::LeftButton);
    user.key(Qt::Key_N, "n", QEvent::KeyRelease);
    ASSERT_EQ(hrbf->nb_samples(), 5);
    Sample_ref* added = hrbf->_samples_ref.back();
    const Point_cu p0 = added->frame().get_org();

    // A right click selects it; the gizmo, turned to the world axes, stands on it.
    w->toolBar->_gizmo_dir_comboBox->setCurrentIndex(1); // "Global"
    user.click(pixel_of(v->_cam, p0), Qt::RightButton);
    ASSERT_EQ(io->_selection, Data_set{added});
    ASSERT_TRUE(v->_gizmo->_show);

    // Dragging the gizmo's x arrow moves the sample along world x.
    const float size = (p0 - Point_cu(v->_cam.get_pos())).norm();
    const Point_cu on_arrow = p0 + Vec3_cu(0.13f * size * 0.7f, 0.f, 0.f);
    const QPoint grab = pixel_of(v->_cam, on_arrow);
    const QPoint along = pixel_of(v->_cam, on_arrow + Vec3_cu(1.f, 0.f, 0.f));
    user.drag(grab, along, Qt::LeftButton);
    const Point_cu p1 = added->frame().get_org();
    EXPECT_GT(p1.x - p0.x, 0.5f);
    EXPECT_NEAR(p1.y, p0.y, 1e-3f);
    EXPECT_NEAR(p1.z, p0.z, 1e-3f);

    // g x 2 Return: exactly 2 further along x.
    user.type(Qt::Key_G, "g");
    user.type(Qt::Key_X, "x");
    user.type(Qt::Key_2, "2");
    user.type(Qt::Key_Return);
    const Point_cu p2 = added->frame().get_org();
    EXPECT_NEAR(p2.x - p1.x, 2.f, 1e-4f);
    EXPECT_NEAR(p2.y, p1.y, 1e-4f);
    EXPECT_EQ(io->_move_mode, EIO_Selection::NO_MOVE);

    // The picture: the selected sample drawn yellow where it went, and the surface refitted.
    w->update_viewports();
    w->make_gl_current();
    const QImage after = v->grabFrameBuffer();
    save_shot(before, "sample_editing_before.png");
    save_shot(after, "sample_editing_after.png");
    EXPECT_TRUE(colour_near(after, pixel_of(v->_cam, p2), qRgb(255, 255, 0)));
    EXPECT_FALSE(colour_near(before, pixel_of(v->_cam, p2), qRgb(255, 255, 0)));
    EXPECT_GT(differing_pixels(before, after), 500);
}
