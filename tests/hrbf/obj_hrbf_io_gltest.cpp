#include "hrbf/obj_hrbf_io.hpp"

#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/sample_ref.hpp"
#include "qt_gui/io_interface.hpp"
#include "rendering/camera.hpp"
#include "support/gl_test_env.hpp"

#include <QGLWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// The depth buffer holds depth d in the rows 0 .. last_row (from the bottom) and the far value
// above them: a fronto-parallel plane cut at a pixel row.
void fill_depth(int width, int last_row, float d)
{
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, last_row + 1);
    glClearDepth(double(d));
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
}

class Click_fixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Gl_test_env::make_current();
        QGLWidget* w = Gl_test_env::widget();
        width = w->width();
        height = w->height();
        cam.set_viewport(0, 0, width, height);
        cam.set_pos(Vec3_cu(0, 0, 5));
        cam.set_dir(Vec3_cu(0, 0, -1));
        pick = obj._picker.get();
        pick->hold();
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    bool press_n_and_click(int x, int y)
    {
        QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier);
        EXPECT_FALSE(io.offer_key_press(pick, &n));
        QMouseEvent left(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        return io.offer_mouse_press(pick, &left);
    }

    int width = 0, height = 0;
    Camera cam;
    IO_interface io{&cam};
    Obj_HRBF obj;
    Picker* pick = nullptr;
};

} // namespace

TEST_F(Click_fixture, click_on_a_plane_adds_a_sample_under_the_cursor)
{
    const float d = cam.project(Point_cu(0, 0, 0.5f)).z;
    const int x = 20, y = 30;
    // Only the cursor's row and those below it hold the plane: the block's middle pixel must be
    // the one under the cursor, not the one above it.
    fill_depth(width, height - 1 - y, d);
    ASSERT_TRUE(press_n_and_click(x, y));
    ASSERT_EQ(obj.nb_samples(), 5);
    const Obj_HRBF::Sample& s = obj._samples.back();
    const Point_cu expected =
        cam.un_project(Point_cu(float(x) + 0.5f, float(height - 1 - y) + 0.5f, d));
    EXPECT_NEAR(s._pos.x, expected.x, 1e-4f);
    EXPECT_NEAR(s._pos.y, expected.y, 1e-4f);
    EXPECT_NEAR(s._pos.z, 0.5f, 1e-3f);
    EXPECT_NEAR((s._normal - Vec3_cu(0, 0, 1)).norm(), 0.f, 1e-3f);
    EXPECT_NEAR(obj.f(s._pos.to_vec3()), 0.f, 1e-3f);
}

TEST_F(Click_fixture, click_on_a_drawn_tilted_quad)
{
    // A quad through (0, 0, 0.3) with a tilted normal, drawn with the camera's own matrices.
    const Vec3_cu n = Vec3_cu(0.4f, 0.2f, 1.f).normalized();
    const Vec3_cu u = n.cross(Vec3_cu(0, 1, 0)).normalized() * 3.f;
    const Vec3_cu v = n.cross(u).normalized() * 3.f;
    const Point_cu o(0, 0, 0.3f);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    cam.gl_mult_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    cam.lookat();
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    for (const Point_cu& c : {o - u - v, o + u - v, o + u + v, o - u + v})
        glVertex3f(c.x, c.y, c.z);
    glEnd();
    glDisable(GL_DEPTH_TEST);

    const int x = 28, y = 36;
    ASSERT_TRUE(press_n_and_click(x, y));
    const Obj_HRBF::Sample& s = obj._samples.back();
    // On the quad, on the ray through the pixel's centre, with the quad's normal.
    EXPECT_NEAR((s._pos - o).dot(n), 0.f, 2e-3f);
    const Ray_cu ray = cam.cast_ray(x, y);
    const Vec3_cu to_s = s._pos - ray._pos;
    EXPECT_NEAR(to_s.cross(ray._dir).norm() / to_s.norm(), 0.f, 0.02f);
    EXPECT_NEAR((s._normal - n).norm(), 0.f, 1e-2f);
}

TEST_F(Click_fixture, click_on_background_goes_to_box_centre)
{
    fill_depth(width, -1, 1.f);
    const BBox_cu b = obj.get_bbox();
    ASSERT_TRUE(press_n_and_click(10, 10));
    const Obj_HRBF::Sample& s = obj._samples.back();
    EXPECT_EQ(s._pos, (b.pmin + b.pmax) * 0.5f);
    EXPECT_NEAR((s._normal - Vec3_cu(0, 0, 1)).norm(), 0.f, 1e-6f);
}

TEST_F(Click_fixture, moved_object_stores_local_coordinates)
{
    obj._local_frame = Transfo::translate(Vec3_cu(0.5f, 0, 0));
    const float d = cam.project(Point_cu(0, 0, 0.5f)).z;
    fill_depth(width, height - 1, d);
    const int x = 32, y = 32;
    ASSERT_TRUE(press_n_and_click(x, y));
    const Obj_HRBF::Sample& s = obj._samples.back();
    const Point_cu world =
        cam.un_project(Point_cu(float(x) + 0.5f, float(height - 1 - y) + 0.5f, d));
    const Point_cu placed = obj.global_frame() * s._pos;
    EXPECT_NEAR(placed.x, world.x, 1e-4f);
    EXPECT_NEAR(placed.y, world.y, 1e-4f);
    EXPECT_NEAR(placed.z, world.z, 1e-3f);
}

TEST_F(Click_fixture, presses_it_does_not_want_pass_on)
{
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    EXPECT_FALSE(io.offer_mouse_press(pick, &left)); // N not held
    QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier);
    io.offer_key_press(pick, &n);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    EXPECT_FALSE(io.offer_mouse_press(pick, &right));
    // Switching pickers forgets a held N whose release may never be seen.
    pick->release();
    pick->hold();
    EXPECT_FALSE(io.offer_mouse_press(pick, &left));
    io.offer_key_press(pick, &n);
    io.offer_focus_out(pick);
    EXPECT_FALSE(io.offer_mouse_press(pick, &left));
    EXPECT_EQ(obj.nb_samples(), 4);
}

TEST_F(Click_fixture, pending_error_is_drained_before_guarded_calls)
{
    // An error left by an unguarded call (the read, or one before it) must not stop the program
    // in the guarded calls of the add that follows.
    fill_depth(width, height - 1, 0.5f);
    glEnable(0xFFFF);
    EXPECT_TRUE(press_n_and_click(0, 0)); // the block also reaches outside the window
    EXPECT_EQ(obj.nb_samples(), 5);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
