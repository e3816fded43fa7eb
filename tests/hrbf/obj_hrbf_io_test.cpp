#include "hrbf/obj_hrbf_io.hpp"

#include "rendering/camera.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

void expect_near(const Vec3_cu& a, const Vec3_cu& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expect_near(const Point_cu& a, const Point_cu& b, float tol)
{
    expect_near(a.to_vec3(), b.to_vec3(), tol);
}

// Nine points of a depth block as a camera looking along dir sees them: pixel (i, j), rows from
// the bottom, spaced h apart on screen and pushed along the view onto the plane (o, plane_n).
void patch(Point_cu (&p)[9], const Camera& cam, const Point_cu& o, const Vec3_cu& plane_n, float h)
{
    const Vec3_cu right = -cam.get_x(), up = cam.get_y(), dir = cam.get_dir();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Point_cu g = o + right * (float(i - 1) * h) + up * (float(j - 1) * h);
            const float t = (o - g).dot(plane_n) / dir.dot(plane_n);
            p[3 * j + i] = g + dir * t;
        }
}

Camera looking_down_z()
{
    Camera cam;
    cam.set_pos(Vec3_cu(0, 0, 10));
    cam.set_dir(Vec3_cu(0, 0, -1));
    return cam;
}

const BBox_cu g_box(Point_cu(-2, -2, -2), Point_cu(2, 2, 2));

} // namespace

TEST(Obj_hrbf_io_estimate, flat_patch_faces_the_camera)
{
    const Camera cam = looking_down_z();
    Point_cu p[9];
    patch(p, cam, Point_cu(0.5f, 0.2f, 1.f), Vec3_cu(0, 0, 1), 0.01f);
    const Obj_HRBF::Sample s =
        Obj_hrbf_io::estimate_sample(p, Transfo::identity(), g_box, cam.get_dir(), -cam.get_dir());
    expect_near(s._pos, Point_cu(0.5f, 0.2f, 1.f), 1e-6f);
    expect_near(s._normal, Vec3_cu(0, 0, 1), 1e-4f);
}

TEST(Obj_hrbf_io_estimate, tilted_patch_at_any_scale)
{
    // The summed normal scales with the square of the patch: a close-up click (tiny patch) must
    // still give the patch's normal, not the view direction.
    const Camera cam = looking_down_z();
    const Vec3_cu tilt = Vec3_cu(0.3f, -0.5f, 1.f).normalized();
    for (float h : {1.f, 0.01f, 1e-4f}) {
        SCOPED_TRACE(h);
        Point_cu p[9];
        patch(p, cam, Point_cu(0, 0, 0), tilt, h);
        const Obj_HRBF::Sample s = Obj_hrbf_io::estimate_sample(
            p, Transfo::identity(), BBox_cu(Point_cu(-9, -9, -9), Point_cu(9, 9, 9)), cam.get_dir(),
            -cam.get_dir());
        expect_near(s._normal, tilt, 2e-3f);
    }
}

TEST(Obj_hrbf_io_estimate, middle_point_outside_box_goes_to_centre_facing_camera)
{
    const Camera cam = looking_down_z();
    Point_cu p[9];
    patch(p, cam, Point_cu(0, 0, -500), Vec3_cu(0, 0, 1), 1.f); // the far plane
    const BBox_cu box(Point_cu(-1, 0, 2), Point_cu(3, 2, 4));
    const Obj_HRBF::Sample s =
        Obj_hrbf_io::estimate_sample(p, Transfo::identity(), box, cam.get_dir(), -cam.get_dir());
    expect_near(s._pos, Point_cu(1, 1, 3), 0.f);
    expect_near(s._normal, Vec3_cu(0, 0, 1), 1e-6f);
}

TEST(Obj_hrbf_io_estimate, too_few_neighbours_face_the_camera)
{
    const Camera cam = looking_down_z();
    Point_cu p[9];
    patch(p, cam, Point_cu(0, 0, 0), Vec3_cu(1, 0, 1).normalized(), 0.1f);
    // Only the middle column is left inside the box: no two ring neighbours are both inside.
    for (int k : {0, 2, 3, 5, 6, 8})
        p[k] = Point_cu(100, 100, 100);
    const Obj_HRBF::Sample s =
        Obj_hrbf_io::estimate_sample(p, Transfo::identity(), g_box, cam.get_dir(), -cam.get_dir());
    expect_near(s._pos, p[4], 0.f);
    expect_near(s._normal, Vec3_cu(0, 0, 1), 1e-6f);
}

TEST(Obj_hrbf_io_estimate, partial_ring_still_faces_the_camera)
{
    const Camera cam = looking_down_z();
    Point_cu p[9];
    patch(p, cam, Point_cu(0, 0, 0), Vec3_cu(0, 0, 1), 0.1f);
    // Keep only pixels (0,1), (0,2), (1,2), (2,2) and the middle: the ring terms left sum
    // backwards on their own.
    for (int k : {0, 1, 2, 5})
        p[k] = Point_cu(100, 100, 100);
    const Obj_HRBF::Sample s =
        Obj_hrbf_io::estimate_sample(p, Transfo::identity(), g_box, cam.get_dir(), -cam.get_dir());
    expect_near(s._normal, Vec3_cu(0, 0, 1), 1e-4f);
}

TEST(Obj_hrbf_io_estimate, moved_object_gets_local_coordinates)
{
    const Camera cam = looking_down_z();
    const Transfo frame =
        Transfo::translate(Vec3_cu(5, 0, 0)) * Transfo::rotate(Vec3_cu(0, 1, 0), 0.5f);
    Point_cu p[9];
    const Point_cu clicked(5.5f, 0.2f, 1.f);
    patch(p, cam, clicked, Vec3_cu(0, 0, 1), 0.01f);
    const Obj_HRBF::Sample s =
        Obj_hrbf_io::estimate_sample(p, frame, g_box, cam.get_dir(), -cam.get_dir());
    const Transfo inv = frame.fast_invert();
    expect_near(s._pos, inv * clicked, 1e-5f);
    // Rigid frame: normals map like directions.
    expect_near(s._normal, inv * Vec3_cu(0, 0, 1), 1e-4f);
    // Mapped back, the sample lies where the click was.
    expect_near(frame * s._pos, clicked, 1e-5f);
}

TEST(Obj_hrbf_io_estimate, moved_object_fallbacks_are_local)
{
    const Camera cam = looking_down_z();
    const Transfo frame = Transfo::rotate(Vec3_cu(1, 0, 0), float(M_PI / 2));
    Point_cu p[9];
    patch(p, cam, Point_cu(0, 0, -500), Vec3_cu(0, 0, 1), 1.f);
    const Obj_HRBF::Sample s =
        Obj_hrbf_io::estimate_sample(p, frame, g_box, cam.get_dir(), -cam.get_dir());
    expect_near(s._pos, Point_cu(0, 0, 0), 0.f);
    // A quarter turn about x maps local +y to world +z (towards the camera).
    expect_near(s._normal, Vec3_cu(0, 1, 0), 1e-6f);
}

TEST(Obj_hrbf_io_estimate, non_uniformly_scaled_object_keeps_the_front_side)
{
    // Under a non-uniform scale a local normal and a local direction to the eye can only be
    // compared once the direction is mapped like a point offset: the camera sees the plane's
    // front side, so the stored normal must map back to a world normal facing the eye.
    const Transfo frame = Transfo::scale(Vec3_cu(10.f, 0.1f, 1.f));
    Camera cam;
    cam.set_pos(Vec3_cu(-5, 5, 0));
    cam.set_dir(Vec3_cu(1, -1, 0));
    const Vec3_cu world_n = Vec3_cu(0.01f, 1.f, 0.f).normalized();
    ASSERT_GT(world_n.dot(-cam.get_dir()), 0.f);
    Point_cu p[9];
    patch(p, cam, Point_cu(0, 0, 0), world_n, 0.01f);
    const Obj_HRBF::Sample s = Obj_hrbf_io::estimate_sample(
        p, frame, BBox_cu(Point_cu(-9, -9, -9), Point_cu(9, 9, 9)), cam.get_dir(), -cam.get_dir());
    // Local normals map to world ones by the inverse transpose of the frame's block.
    const Vec3_cu back = (frame.fast_invert().get_mat3().transpose() * s._normal).normalized();
    expect_near(back, world_n, 1e-3f);
}

// The gating needs no camera or GL: presses it does not want return before touching either.
TEST(Obj_hrbf_io, gating_table)
{
    Obj_hrbf_io io(nullptr);
    EXPECT_EQ(io._io, nullptr);
    EXPECT_FALSE(io._is_n_pressed);

    QKeyEvent n_down(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier);
    QKeyEvent n_up(QEvent::KeyRelease, Qt::Key_N, Qt::NoModifier);
    QKeyEvent m_down(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
    QKeyEvent m_up(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier);
    EXPECT_FALSE(io.key_press(&m_down));
    EXPECT_FALSE(io._is_n_pressed);
    EXPECT_FALSE(io.key_press(&n_down)); // noted, never consumed
    EXPECT_TRUE(io._is_n_pressed);
    EXPECT_FALSE(io.key_release(&m_up));
    EXPECT_TRUE(io._is_n_pressed);

    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), b, b, Qt::NoModifier);
        EXPECT_FALSE(io.mouse_press(&press)) << b;
        EXPECT_FALSE(io.mouse_release(&press));
        EXPECT_FALSE(io.mouse_move(&press));
    }
    EXPECT_FALSE(io.key_release(&n_up));
    EXPECT_FALSE(io._is_n_pressed);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    EXPECT_FALSE(io.mouse_press(&left));

    EXPECT_FALSE(io.key_press(&n_down));
    io.focus_out();
    EXPECT_FALSE(io._is_n_pressed);
    EXPECT_FALSE(io.mouse_press(&left));
}
