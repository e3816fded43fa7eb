// The main window as the program builds it: its start state, the layouts, the settings that
// reach the viewports, its keys, the frame rate and mesh loading with its messages.

#include "hrbf/obj_hrbf.hpp"
#include "qt_gui/io_manipulation.hpp"
#include "qt_gui/msge_stack.hpp"
#include "rendering/marching_cubes/marching_cubes.hpp"
#include "qt_gui/toolbars/toolbar.hpp"
#include "qt_gui/toolbars/widget_gizmo.hpp"
#include "qt_gui/toolbars/widget_viewports.hpp"
#include "qt_gui/viewport_frame.hpp"
#include "support/contrast_ratio.hpp"
#include "support/editor_window.hpp"
#include "support/scratch_dir.hpp"
#include "support/unswapped_frame.hpp"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

/// Every viewport camera is where a fresh viewport puts it, with a unit up vector.
void expect_start_camera(const Camera& c)
{
    EXPECT_EQ(c.get_pos().x, -70.f);
    EXPECT_EQ(c.get_pos().y, -90.f);
    EXPECT_EQ(c.get_pos().z, 50.f);
    const Vec3_cu to_origin = (Vec3_cu(0, 0, 0) - c.get_pos()).normalized();
    EXPECT_NEAR((c.get_dir() - to_origin).norm(), 0.f, 1e-6f);
    EXPECT_NEAR(c.get_y().norm(), 1.f, 1e-6f);
    EXPECT_NEAR(c.get_y().dot(c.get_dir()), 0.f, 1e-6f);
    // World Z up on screen: the up vector is the Z axis made perpendicular to the view.
    EXPECT_GT(c.get_y().z, 0.9f);
    EXPECT_NEAR(c.get_y().cross(Vec3_cu(0, 0, 1)).dot(c.get_dir()), 0.f, 1e-6f);
}

QString frame_style(OGL_widget* v)
{
    return static_cast<Viewport_frame*>(v->parentWidget())->styleSheet();
}

const QString g_red = "color: rgb(255, 0, 0);";
const QString g_black = "color: rgb(0, 0, 0);";

/// Answers the next modal message box (Ok), noting what it showed.
struct Box_answerer
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    int boxes = 0;

    void arm()
    {
        QTimer::singleShot(0, [this] { answer(); });
    }
    void answer()
    {
        QMessageBox* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!b) {
            // Not shown yet: look again at the next turn of the box's event loop.
            QTimer::singleShot(10, [this] { answer(); });
            return;
        }
        ++boxes;
        title = b->windowTitle();
        text = b->text();
        icon = b->icon();
        format = b->textFormat();
        b->button(QMessageBox::Ok)->click();
    }
};

void press(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent e(QEvent::KeyPress, key, m, QString(), repeat);
    QApplication::sendEvent(w, &e);
}

void release(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyRelease, key, m);
    QApplication::sendEvent(w, &e);
}

/// Presses and releases the key of a digit or lower-case letter, with its text.
void type(QWidget* w, char c)
{
    const int key = std::toupper(c); // Qt's codes of digits and letters
    QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(w, &p);
    QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(w, &r);
}

void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
{
    const QPointF at(w->width() / 2, w->height() / 2);
    QMouseEvent p(QEvent::MouseButtonPress, at, b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &p);
    QMouseEvent r(QEvent::MouseButtonRelease, at, b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &r);
}

/// A visible scene object that counts how often a viewport draws it.
struct Draw_counter : public Obj
{
    Data* clone() const override { return nullptr; }
    void draw() override { ++draws; }
    EObj::Obj_t type_object() const override { return EObj::MESH; }
    int draws = 0;
};

class Window_fixture : public testing::Test
{
protected:
    void TearDown() override
    {
        w->make_gl_current();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Editor_window w{16};
};

} // namespace

TEST(Main_window, starts_titled_at_its_size_with_one_hrbf_object_of_four_samples)
{
    Editor_window w;
    EXPECT_EQ(w->windowTitle(), "Quorval");
    EXPECT_EQ(w->size(), QSize(1300, 800));
    EXPECT_FALSE(w->windowIcon().isNull());
    ASSERT_EQ(g_scene_tree->objs().size(), 1u);
    Obj_HRBF* h = dynamic_cast<Obj_HRBF*>(g_scene_tree->objs()[0]);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->nb_samples(), 4);
    EXPECT_EQ(h->_parent, g_scene_tree->root());

    ASSERT_EQ(w.viewports().get_viewports().size(), 1u);
    OGL_widget* v = w.viewport(0);
    EXPECT_EQ(w.viewports().current_viewport(), v);
    EXPECT_EQ(frame_style(v), g_red);
    expect_start_camera(v->_cam);
    // The OpenGL set-up ran although the window was not shown: the viewport is ready.
    EXPECT_NE(v->_renderer, nullptr);
    EXPECT_NE(v->_gizmo, nullptr);
    EXPECT_EQ(v->_io, static_cast<IO_interface*>(v->_io_manip.get()));
    ASSERT_TRUE(w.show());
    EXPECT_EQ(v->_cam.width(), v->width());
    EXPECT_EQ(v->_cam.height(), v->height());
    // The grid starts at its default, which the resolution box shows.
    EXPECT_EQ(Marching_cubes::g_world_resolution.x, 64);
    EXPECT_EQ(w->spinBox->value(), 64);
    w->make_gl_current();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Window_fixture, layout_round_trip_gives_fresh_viewports_in_id_order)
{
    ASSERT_TRUE(w.show());
    Widget_viewports* b = w->toolBar->_wgt_viewports;
    struct Step
    {
        QToolButton* button;
        int count;
    };
    const std::vector<Step> steps = {
        {b->toolB_four, 4}, {b->toolB_doubleH, 2}, {b->toolB_doubleV, 2}, {b->toolB_single, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button->objectName().toStdString());
        // The previous layout's current viewport moved its camera: the new ones start afresh.
        w.viewport(0)->_cam.set_pos(Vec3_cu(1, 2, 3));
        emit s.button->pressed();
        Editor_window::settle();
        const std::vector<OGL_widget*>& vs = w.viewports().get_viewports();
        ASSERT_EQ(int(vs.size()), s.count);
        EXPECT_EQ(w.viewports().current_viewport(), vs[0]);
        EXPECT_EQ(w->focusWidget(), vs[0]);
        for (int i = 0; i < s.count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(static_cast<Viewport_frame*>(vs[i]->parentWidget())->_id, i);
            EXPECT_EQ(frame_style(vs[i]), i == 0 ? g_red : g_black);
            expect_start_camera(vs[i]->_cam);
            EXPECT_TRUE(vs[i]->isVisible());
        }
        // Ids run left to right, then top to bottom.
        auto pos = [&](int i) { return vs[i]->mapTo(&*w, QPoint(0, 0)); };
        if (s.count == 4) {
            EXPECT_GT(pos(1).x(), pos(0).x());
            EXPECT_EQ(pos(1).y(), pos(0).y());
            EXPECT_GT(pos(2).y(), pos(0).y());
            EXPECT_EQ(pos(2).x(), pos(0).x());
            EXPECT_EQ(pos(3), QPoint(pos(1).x(), pos(2).y()));
        } else if (s.button == b->toolB_doubleH) {
            EXPECT_GT(pos(1).y(), pos(0).y());
            EXPECT_EQ(pos(1).x(), pos(0).x());
        } else if (s.button == b->toolB_doubleV) {
            EXPECT_GT(pos(1).x(), pos(0).x());
            EXPECT_EQ(pos(1).y(), pos(0).y());
        }
        w->make_gl_current();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The scene outlives every layout.
    EXPECT_EQ(g_scene_tree->objs().size(), 1u);
}

TEST_F(Window_fixture, a_press_makes_its_viewport_current_and_the_camera_settings_reach_it_alone)
{
    ASSERT_TRUE(w.show());
    w->viewport_toolb_four();
    Editor_window::settle();
    std::vector<int> changes;
    QObject::connect(&w.viewports(), &OGL_viewports::active_viewport_changed,
                     [&](int id) { changes.push_back(id); });
    click(w.viewport(2), Qt::RightButton);
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(w.viewports().current_viewport(), w.viewport(2));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame_style(w.viewport(i)), i == 2 ? g_red : g_black) << i;

    w->spinB_aperture->setValue(90);
    w->dSpinB_near_plane->setValue(20);
    w->dSpinB_far_plane->setValue(10); // below near: applied unchanged
    for (int i = 0; i < 4; ++i) {
        const Camera& c = w.viewport(i)->_cam;
        EXPECT_NEAR(c._fov, i == 2 ? 90.f * float(M_PI) / 180.f : 50.f * float(M_PI) / 180.f, 1e-6f)
            << i;
        EXPECT_EQ(c._near, i == 2 ? 20.f : 1.f) << i;
        EXPECT_EQ(c._far, i == 2 ? 10.f : 1000.f) << i;
    }
    // The resolution is one grid for every viewport.
    w->spinBox->setValue(21);
    EXPECT_EQ(Marching_cubes::g_world_resolution.x, 21);
    EXPECT_EQ(Marching_cubes::g_world_resolution.y, 21);
    EXPECT_EQ(Marching_cubes::g_world_resolution.z, 21);

    // A new layout starts with the camera defaults, and the boxes show them.
    w->viewport_toolb_single();
    EXPECT_EQ(w.viewport(0)->_cam._near, 1.f);
    EXPECT_EQ(w->spinB_aperture->value(), 50);
    EXPECT_EQ(w->dSpinB_near_plane->value(), 1.);
    EXPECT_EQ(w->dSpinB_far_plane->value(), 1000.);
}

TEST_F(Window_fixture, the_display_page_shows_the_current_camera_and_writes_nothing_back)
{
    ASSERT_TRUE(w.show());
    auto boxes = [&] {
        return std::to_string(w->spinB_aperture->value()) + " " +
               QString::number(w->dSpinB_near_plane->value()).toStdString() + " " +
               QString::number(w->dSpinB_far_plane->value()).toStdString();
    };
    // Typed values, then a layout change: the boxes show the fresh camera.
    w->spinB_aperture->setValue(120);
    w->dSpinB_near_plane->setValue(5);
    w->dSpinB_far_plane->setValue(500);
    EXPECT_EQ(w.viewport(0)->_cam._near, 5.f);
    w->viewport_toolb_four();
    Editor_window::settle();
    EXPECT_EQ(boxes(), "50 1 1000");

    // Cameras of their own, some beyond what the boxes hold: the boxes show what they can, and
    // the cameras keep their values.
    struct View
    {
        float fov_deg, near, far;
        const char* shown;
    };
    const std::vector<View> views = {
        {50.f, 1.f, 1000.f, "50 1 1000"},         // defaults
        {90.f, 20.f, 10.f, "90 20 10"},           // near beyond far, as typed
        {3.f, -10.f, 200000.f, "5 0.01 100000"},  // below and above the ranges
        {37.4f, 0.004f, 1234.4f, "37 0.01 1234"}, // finer than the boxes count
    };
    for (size_t i = 0; i < views.size(); ++i) {
        Camera& c = w.viewport(int(i))->_cam;
        c.set_fov_deg(views[i].fov_deg);
        c._near = views[i].near;
        c._far = views[i].far;
    }
    auto expect_cameras_unchanged = [&] {
        for (size_t i = 0; i < views.size(); ++i) {
            const Camera& c = w.viewport(int(i))->_cam;
            Camera want;
            want.set_fov_deg(views[i].fov_deg);
            EXPECT_EQ(c._fov, want._fov) << i;
            EXPECT_EQ(c._near, views[i].near) << i;
            EXPECT_EQ(c._far, views[i].far) << i;
        }
    };
    for (const int id : {1, 2, 3, 0, 2}) {
        SCOPED_TRACE(id);
        click(w.viewport(id), Qt::RightButton);
        ASSERT_EQ(w.viewports().current_viewport(), w.viewport(id));
        EXPECT_EQ(boxes(), views[size_t(id)].shown);
        expect_cameras_unchanged();
    }

    // A typed value still reaches the current camera alone, and only the value typed.
    click(w.viewport(3), Qt::RightButton);
    w->dSpinB_near_plane->setValue(2);
    Camera& c3 = w.viewport(3)->_cam;
    EXPECT_EQ(c3._near, 2.f);
    EXPECT_EQ(c3._far, 1234.4f);
    Camera want3;
    want3.set_fov_deg(37.4f);
    EXPECT_EQ(c3._fov, want3._fov);
    EXPECT_EQ(w.viewport(2)->_cam._near, -10.f);
}

TEST_F(Window_fixture, the_near_box_follows_the_orthographic_switch)
{
    ASSERT_TRUE(w.show());
    OGL_widget* v = w.viewport(0);
    w->dSpinB_near_plane->setValue(3);
    // To orthographic: the camera's near plane goes behind it, below what the box holds.
    press(v, Qt::Key_5);
    release(v, Qt::Key_5);
    ASSERT_TRUE(v->_cam._ortho_proj);
    EXPECT_EQ(v->_cam._near, -10.f);
    EXPECT_EQ(w->dSpinB_near_plane->value(), 0.01);
    // A near plane typed meanwhile is dropped by the switch back, which restores the saved one.
    w->dSpinB_near_plane->setValue(7);
    EXPECT_EQ(v->_cam._near, 7.f);
    press(v, Qt::Key_5);
    release(v, Qt::Key_5);
    ASSERT_FALSE(v->_cam._ortho_proj);
    EXPECT_EQ(v->_cam._near, 3.f);
    EXPECT_EQ(w->dSpinB_near_plane->value(), 3.);
}

TEST_F(Window_fixture, view_names_and_the_typed_transform_read_well_over_the_scene)
{
    ASSERT_TRUE(w.show());
    OGL_widget* v = w.viewport(0);
    const Msge_stack& msge = *v->_msge_stack;
    struct Case
    {
        const char* what;
        const char* typed;
        const char* line; ///< the end of the first line
    };
    const std::vector<Case> cases = {
        {"view name", "1", "] front"},
        {"typed translation", "gx2", "Translation | x: 2"},
    };
    // The object at the centre, selected for the typed move.
    click(v, Qt::RightButton);
    ASSERT_FALSE(v->_io_manip->_selection.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* ch = c.typed; *ch; ++ch)
            type(v, *ch);
        ASSERT_EQ(msge._msge.size(), 1u);
        EXPECT_TRUE(msge._msge.front().endsWith(c.line)) << msge._msge.front().toStdString();

        const QImage img = unswapped_frame(v);
        if (const char* dir = std::getenv("QV_TEST_SHOTS"))
            img.save(QString(dir) + "/window_text_" + QString(c.what).replace(' ', '_') + ".png");
        // The first line's glyph cells: from x = 5, bottom 35 pixels below the top edge.
        const QFontMetrics metrics(msge._text._font);
        const QRect cells(5, 35 - metrics.height(), metrics.horizontalAdvance(msge._msge.front()),
                          metrics.height());
        std::map<QRgb, int> count;
        QRgb lightest = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x) {
                const QRgb px = img.pixel(x, y) | 0xff000000u;
                ++count[px];
                if (qGray(px) > qGray(lightest)) lightest = px;
            }
        // Between the glyphs, the background dominates.
        QRgb background = 0;
        for (const auto& e : count)
            if (e.second > count[background]) background = e.first;
        EXPECT_GE(contrast_ratio(lightest, background), g_readable_contrast)
            << "lightest " << qGray(lightest) << " over " << qGray(background);
    }
}

TEST_F(Window_fixture, tenth_pass_posts_the_frame_rate_with_the_container_size)
{
    ASSERT_TRUE(w.show());
    // The statistics are process-wide: count passes until the next text, at most ten. A pass of
    // the window's start-up, before it had its size, may have posted one already.
    w->statusbar->clearMessage();
    int passes = 0;
    QString text;
    while (passes < 10 && (text = w->statusbar->currentMessage()).isEmpty()) {
        w->update_viewports();
        ++passes;
    }
    text = w->statusbar->currentMessage();
    ASSERT_FALSE(text.isEmpty()) << "no text after " << passes << " passes";
    const QString res =
        QString(" res:%1x%2").arg(w.viewports().width()).arg(w.viewports().height());
    const QRegularExpression format("^(\\S+) fps min: (\\S+) max: (\\S+) avg: (\\S+)  res:");
    EXPECT_TRUE(format.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.endsWith(res)) << text.toStdString();

    // The next text comes exactly ten passes later.
    w->statusbar->clearMessage();
    for (int i = 0; i < 9; ++i)
        w->update_viewports();
    EXPECT_TRUE(w->statusbar->currentMessage().isEmpty());
    w->update_viewports();
    EXPECT_FALSE(w->statusbar->currentMessage().isEmpty());
}

TEST_F(Window_fixture, mesh_loading_answers_in_message_boxes_and_registers_what_it_loads)
{
    Scratch_dir d;
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    struct Case
    {
        const char* what;
        QString path;
        QMessageBox::Icon icon; ///< NoIcon: no box
        QString text;
        int new_objects;
    };
    const QString dir = QString::fromStdString(d.dir());
    const std::vector<Case> cases = {
        {"missing, named like markup", dir + "<b>gone</b>.obj", QMessageBox::Warning,
         "Can't find file: '" + dir + "<b>gone</b>.obj'", 0},
        {"unsupported", QString::fromStdString(d.write("m.ply", "ply\n")), QMessageBox::Warning,
         "Unsupported file type: '.ply'", 0},
        {"no dot", QString::fromStdString(d.write("mesh", tri)), QMessageBox::Warning,
         "Unsupported file type: ''", 0},
        {"no mesh inside", QString::fromStdString(d.write("empty.obj", "")),
         QMessageBox::Information, "It doesn't seem to be any mesh in this file.", 0},
        {"upper-case extension", QString::fromStdString(d.write("T.OBJ", tri)), QMessageBox::NoIcon,
         "", 1},
        {"non-ASCII folder", QString::fromUtf8(d.write("caf\xc3\xa9/t.obj", tri).c_str()),
         QMessageBox::NoIcon, "", 1},
        {"textured OBJ", QString(QV_SOURCE_DIR) + "/resource/meshes/crate.obj", QMessageBox::NoIcon,
         "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = g_scene_tree->objs().size();
        Box_answerer a;
        if (c.icon != QMessageBox::NoIcon) a.arm();
        testing::internal::CaptureStderr();
        w->load_mesh(c.path);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(a.boxes, c.icon == QMessageBox::NoIcon ? 0 : 1);
        if (a.boxes) {
            EXPECT_EQ(a.title, "Error");
            EXPECT_EQ(a.icon, c.icon);
            EXPECT_EQ(a.text.toStdString(), c.text.toStdString());
            // File names are not markup.
            EXPECT_EQ(a.format, Qt::PlainText);
        }
        EXPECT_EQ(g_scene_tree->objs().size() - before, size_t(c.new_objects));
        QApplication::processEvents();
    }
}

TEST_F(Window_fixture, control_space_toggles_the_gizmos_and_escape_closes_the_window)
{
    ASSERT_TRUE(w.show());
    w->viewport_toolb_doubleV();
    Editor_window::settle();
    QToolButton* show = w->toolBar->_wgt_gizmo->toolB_show_gizmo;
    OGL_widget* v = w.viewport(0);
    // Keys pressed in a viewport travel up to the window.
    press(v, Qt::Key_Control, Qt::ControlModifier);
    press(v, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(show->isChecked());
    for (OGL_widget* o : w.viewports().get_viewports())
        EXPECT_FALSE(o->_draw_gizmo);
    press(v, Qt::Key_Space, Qt::ControlModifier, true);
    EXPECT_TRUE(show->isChecked());
    for (OGL_widget* o : w.viewports().get_viewports())
        EXPECT_TRUE(o->_draw_gizmo);
    release(v, Qt::Key_Space, Qt::ControlModifier);
    release(v, Qt::Key_Control);
    press(v, Qt::Key_Space);
    EXPECT_TRUE(show->isChecked());
    release(v, Qt::Key_Space);

    press(v, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(Window_fixture, tab_reaches_the_controller_and_keeps_the_focus)
{
    ASSERT_TRUE(w.show());
    OGL_widget* v = w.viewport(0);
    ASSERT_EQ(w->focusWidget(), v);
    press(v, Qt::Key_Tab);
    EXPECT_TRUE(v->_io->_is_tab_pressed);
    EXPECT_EQ(w->focusWidget(), v);
    release(v, Qt::Key_Tab);
    EXPECT_FALSE(v->_io->_is_tab_pressed);
    EXPECT_EQ(w->focusWidget(), v);
}

TEST_F(Window_fixture, every_input_redraws_all_viewports_but_auto_repeats_only_once)
{
    ASSERT_TRUE(w.show());
    w->viewport_toolb_doubleH();
    Editor_window::settle();
    w->make_gl_current();
    Draw_counter* probe = new Draw_counter();
    g_scene_tree->register_obj(probe, nullptr);
    OGL_widget* v = w.viewport(1);
    auto passes = [&](auto&& input) {
        probe->draws = 0;
        input();
        // Each pass draws the probe once in each of the two viewports.
        EXPECT_EQ(probe->draws % 2, 0);
        return probe->draws / 2;
    };
    // The viewport redraws for the first press; the window, which sees every key, again.
    EXPECT_EQ(passes([&] { press(v, Qt::Key_G); }), 2);
    EXPECT_EQ(passes([&] { press(v, Qt::Key_G, Qt::NoModifier, true); }), 1);
    EXPECT_EQ(passes([&] { release(v, Qt::Key_G); }), 1);
    EXPECT_EQ(passes([&] { click(v); }), 2);
    EXPECT_EQ(passes([&] {
                  QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120),
                                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                  QApplication::sendEvent(v, &e);
                  EXPECT_TRUE(e.isAccepted());
              }),
              1);
}

TEST_F(Window_fixture, a_pane_collapsed_to_nothing_keeps_the_program_running)
{
    ASSERT_TRUE(w.show());
    for (auto layout : {&Main_window::viewport_toolb_doubleV, &Main_window::viewport_toolb_four}) {
        ((*w).*layout)();
        Editor_window::settle();
        // Without their minimum size, which alone keeps them at 4 pixels, the collapsed
        // viewports go down to nothing.
        for (OGL_widget* v : w.viewports().get_viewports())
            v->setMinimumSize(0, 0);
        for (QSplitter* s : w.viewports().findChildren<QSplitter*>()) {
            const int total = s->orientation() == Qt::Horizontal ? s->width() : s->height();
            s->setSizes({0, total});
        }
        Editor_window::settle();
        w->update_viewports();
        EXPECT_EQ(w.viewport(0)->width(), 0);
        for (OGL_widget* v : w.viewports().get_viewports()) {
            EXPECT_GE(v->_cam.width(), 1);
            EXPECT_GE(v->_cam.height(), 1);
        }
        w->make_gl_current();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(Window_fixture, slots_of_tool_bar_parts_nothing_creates_change_nothing)
{
    ASSERT_TRUE(w.show());
    ASSERT_EQ(w->toolBar->_wgt_selection, nullptr);
    ASSERT_EQ(w->toolBar->_pivot_comboBox, nullptr);
    ASSERT_EQ(w->toolBar->_gizmo_pivot_comboBox, nullptr);
    for (bool state : {true, false})
        w->paint_toggled(state);
    w->pivot_comboBox_currentIndexChanged(0);
    w->gizmo_pivot_comboBox_currentIndexChanged(1);
    Editor_window::settle();
    ASSERT_EQ(w.viewports().get_viewports().size(), 1u);
    expect_start_camera(w.viewport(0)->_cam);
}
