/*
 * Checks the camera's geometry without an OpenGL context: its frame of three axes, the mapping
 * between world and window coordinates, picking rays and movements. Most expected values are
 * worked out by hand from the default camera, which looks along +z with x to the left and y up.
 * Projection and rays are also checked against each other over a table of views, through
 * un_project. The death tests at the end cover the preconditions of two setters.
 */
#include "rendering/camera.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A tolerance of 0 asks for equal values, which the tests use where a result should involve no
// rounding.
void expect_near(const Point_cu& a, const Point_cu& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expect_near(const Vec3_cu& a, const Vec3_cu& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Checks unit lengths and right angles only; a mirrored frame would pass too.
void expect_orthonormal(const Camera& c)
{
    EXPECT_NEAR(c.get_dir().norm(), 1.f, 1e-5f);
    EXPECT_NEAR(c.get_x().norm(), 1.f, 1e-5f);
    EXPECT_NEAR(c.get_y().norm(), 1.f, 1e-5f);
    EXPECT_NEAR(c.get_dir().dot(c.get_x()), 0.f, 1e-5f);
    EXPECT_NEAR(c.get_dir().dot(c.get_y()), 0.f, 1e-5f);
    EXPECT_NEAR(c.get_x().dot(c.get_y()), 0.f, 1e-5f);
}

struct View_case
{
    const char* name;
    bool ortho;
    Vec3_cu pos;
    Vec3_cu target;
    int width, height;
};

const View_case g_views[] = {
    {"perspective_default", false, Vec3_cu(0, 0, 0), Vec3_cu(0, 0, 1), 100, 100},
    {"perspective_wide_oblique", false, Vec3_cu(3, -2, 7), Vec3_cu(0.5f, 1, -1), 640, 480},
    {"perspective_from_above", false, Vec3_cu(0, 9, 0.5f), Vec3_cu(0, 0, 0), 300, 500},
    {"ortho_default", true, Vec3_cu(0, 0, 0), Vec3_cu(0, 0, 1), 100, 100},
    {"ortho_wide_oblique", true, Vec3_cu(-4, 2, 9), Vec3_cu(1, 0, 0), 800, 300},
};

// The position is set before lookat, because the direction to the target depends on where the
// camera stands.
Camera make_camera(const View_case& v)
{
    Camera c;
    c.set_viewport(0, 0, v.width, v.height);
    c.set_pos(v.pos);
    c.lookat(v.target);
    c.set_ortho(v.ortho);
    return c;
}

} // namespace

TEST(Camera, defaults)
{
    Camera c;
    expect_near(c.get_pos(), Vec3_cu(0, 0, 0), 0.f);
    expect_near(c.get_dir(), Vec3_cu(0, 0, 1), 0.f);
    expect_near(c.get_x(), Vec3_cu(1, 0, 0), 0.f);
    expect_near(c.get_y(), Vec3_cu(0, 1, 0), 0.f);
    // The angle is in radians; this is 50 degrees.
    EXPECT_FLOAT_EQ(c._fov, 0.87266463f);
    EXPECT_EQ(c.get_near(), 1.f);
    EXPECT_EQ(c.get_far(), 1000.f);
    EXPECT_EQ(c.get_ortho_zoom(), 50.f);
    EXPECT_FALSE(c.is_ortho());
    EXPECT_EQ(c.width(), 100);
    EXPECT_EQ(c.height(), 100);
    EXPECT_EQ(c._offx, 0);
    EXPECT_EQ(c._offy, 0);
}

TEST(Camera, default_projects_axis_point_to_viewport_centre)
{
    Camera c;
    const Point_cu w = c.project(Point_cu(0, 0, 10));
    EXPECT_NEAR(w.x, 50.f, 1e-4f);
    EXPECT_NEAR(w.y, 50.f, 1e-4f);
    EXPECT_GT(w.z, 0.f);
    EXPECT_LT(w.z, 1.f);
    expect_near(c.un_project(w), Point_cu(0, 0, 10), 1e-3f);
}

TEST(Camera, project_un_project_round_trip)
{
    // The longest offset, (-1, 4, 2), has length of about 4.58. From a centre 6 units ahead, each
    // point therefore keeps a depth of at least 1.42, beyond the default near plane at 1.
    const Point_cu pts[] = {Point_cu(0.3f, -0.2f, 0.1f), Point_cu(2, 1, -3), Point_cu(-1, 4, 2)};
    for (const View_case& v : g_views) {
        SCOPED_TRACE(v.name);
        const Camera c = make_camera(v);
        for (const Point_cu& off : pts) {
            // Keep the point in front of the camera, between the planes.
            const Point_cu p = Point_cu(v.pos) + c.get_dir() * 6.f + off.to_vec3();
            const Point_cu w = c.project(p);
            EXPECT_GT(w.z, 0.f);
            EXPECT_LT(w.z, 1.f);
            expect_near(c.un_project(w), p, 2e-3f);
        }
    }
}

TEST(Camera, cast_ray_passes_through_un_projected_pixel)
{
    const int pixels[][2] = {{0, 0}, {17, 83}, {50, 50}, {99, 1}};
    for (const View_case& v : g_views) {
        SCOPED_TRACE(v.name);
        const Camera c = make_camera(v);
        // For pixel (17, 83) in a view 100 high, the window y is 100 - 83 = 17. The depth 0.4 is
        // arbitrary: whatever lies between the planes under that pixel must be on the ray.
        for (const auto& px : pixels) {
            const Ray_cu ray = c.cast_ray(px[0], px[1]);
            // cast_ray counts y from the top, window coordinates from the bottom.
            const Point_cu hit =
                c.un_project(Point_cu(float(px[0]), float(c.height() - px[1]), 0.4f));
            const Vec3_cu d = hit - ray._pos;
            const Vec3_cu dir = ray._dir.normalized();
            EXPECT_GT(d.dot(dir), 0.f);
            // The cross product divided by the distance is the sine of the angle between ray and
            // point, so one tolerance suits near and far hits. The sign check before it rules out
            // a ray pointing backwards.
            EXPECT_NEAR(d.cross(dir).norm() / d.norm(), 0.f, 1e-4f);
        }
    }
}

TEST(Camera, cast_ray_centre_and_corner)
{
    Camera c;
    const Ray_cu mid = c.cast_ray(50, 50);
    expect_near(mid._dir, c.get_dir(), 1e-6f);
    expect_near(mid._pos, Point_cu(0, 0, 0), 0.f);
    const Ray_cu corner = c.cast_ray(0, 0);
    // _x points to the screen's left, _y up.
    EXPECT_GT(corner._dir.dot(c.get_x()), 0.f);
    EXPECT_GT(corner._dir.dot(c.get_y()), 0.f);
    EXPECT_NEAR(corner._dir.norm(), 1.f, 1e-5f);
}

TEST(Camera, set_dir_up_hint_table)
{
    struct Case
    {
        float y; // normalised y component of the direction
        bool world_x_hint;
    };
    // The threshold is strict: 0.9f itself keeps the usual hint and the next float above it
    // switches. The -0.95 case shows that the size of y counts, not its sign.
    const Case cases[] = {{0.95f, true}, {-0.95f, true}, {std::nextafter(0.9f, 1.f), true},
                          {0.9f, false}, {0.8f, false},  {0.f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.y);
        Camera c;
        // The hint changes at an exact threshold, so the direction must normalise to exactly
        // the table's y whatever the compiler fuses: a unit vector whose squared norm rounds to
        // 1, scaled by a power of two, normalises without rounding. Scaled by 3, the y of 0.9
        // came out an ulp above it where the norm's sum is fused (-march=native).
        const float r = float(std::sqrt(1.0 - double(k.y) * double(k.y)));
        c.set_dir(Vec3_cu(0.f, k.y, r) * 4.f);
        ASSERT_EQ(c.get_dir().y, k.y) << "the case does not test the threshold it names";
        expect_orthonormal(c);
        // The camera's x axis is perpendicular to the hint in use: to world x for steep
        // directions, otherwise to world y.
        if (k.world_x_hint)
            EXPECT_NEAR(c.get_x().dot(Vec3_cu(1, 0, 0)), 0.f, 1e-6f);
        else
            EXPECT_NEAR(c.get_x().y, 0.f, 1e-6f); // stays horizontal
    }
}

TEST(Camera, set_dir_straight_up)
{
    Camera c;
    // World y can't serve as the hint here, being parallel to the direction. With world x instead,
    // x = (1, 0, 0) cross (0, 1, 0) = (0, 0, 1), and y = direction cross x = (1, 0, 0).
    c.set_dir(Vec3_cu(0, 1, 0));
    expect_near(c.get_x(), Vec3_cu(0, 0, 1), 1e-6f);
    expect_near(c.get_y(), Vec3_cu(1, 0, 0), 1e-6f);
}

TEST(Camera, ortho_view_extent_follows_aspect)
{
    Camera c;
    // The default zoom of 50 is the visible width. At an aspect of 2 the height is 25, so the
    // edges lie at 25 and 12.5 from the axis.
    c.set_viewport(0, 0, 200, 100);
    c.set_ortho(true);
    c.set_pos(Vec3_cu(0, 0, -10));
    // _x = (1, 0, 0) points left: world +25 is the left edge.
    const Point_cu left_top = c.project(Point_cu(25.f, 12.5f, 0.f));
    EXPECT_NEAR(left_top.x, 0.f, 1e-3f);
    EXPECT_NEAR(left_top.y, 100.f, 1e-3f);
    const Point_cu right_bottom = c.project(Point_cu(-25.f, -12.5f, 0.f));
    EXPECT_NEAR(right_bottom.x, 200.f, 1e-3f);
    EXPECT_NEAR(right_bottom.y, 0.f, 1e-3f);
}

TEST(Camera, lookat_then_project_is_centre)
{
    Camera c;
    // An offset viewport shows that project() returns window coordinates and not ones relative to
    // the viewport.
    c.set_viewport(10, 20, 300, 200);
    c.set_pos(Vec3_cu(1, 2, 3));
    const Point_cu target(-4, 0.5f, 8);
    c.lookat(target.to_vec3());
    const Point_cu w = c.project(target);
    EXPECT_NEAR(w.x, 10.f + 150.f, 1e-3f);
    EXPECT_NEAR(w.y, 20.f + 100.f, 1e-3f);
}

TEST(Camera, movements_keep_frame_orthonormal)
{
    Camera c;
    c.set_dir(Vec3_cu(1, 2, 3));
    // Each movement starts from the frame the previous one left, so an error in one carries into
    // the checks after it.
    c.roll(0.7f);
    expect_orthonormal(c);
    c.update_dir(0.3f, -0.4f, 1.1f);
    expect_orthonormal(c);
    c.transform(Transfo::rotate(Point_cu(1, 0, 0), Vec3_cu(0, 1, 1), 0.9f));
    expect_orthonormal(c);
}

TEST(Camera, transform_moves_position_as_point)
{
    Camera c;
    c.set_pos(Vec3_cu(1, 0, 0));
    // The position takes the rotation and the shift: (1, 0, 0) becomes (0, 1, 2). The axes take
    // the rotation only, so the direction stays (0, 0, 1). The two factors commute, as the shift
    // runs along the rotation axis.
    c.transform(Transfo::rotate(Vec3_cu(0, 0, 1), float(M_PI / 2)) * Transfo::translate(0, 0, 2));
    expect_near(c.get_pos(), Vec3_cu(0, 1, 2), 1e-6f);
    expect_near(c.get_dir(), Vec3_cu(0, 0, 1), 1e-6f);
    expect_near(c.get_x(), Vec3_cu(0, 1, 0), 1e-6f);
}

TEST(Camera, update_pos_moves_in_own_frame)
{
    Camera c;
    c.set_dir(Vec3_cu(1, 0, 0)); // _x = (0, 0, -1), _y = (0, 1, 0)
    // One step along x, two along y and three along the direction: (0, 0, -1) + (0, 2, 0) + (3, 0,
    // 0).
    c.update_pos(Vec3_cu(1, 2, 3));
    expect_near(c.get_pos(), Vec3_cu(3, 2, -1), 1e-6f);
}

TEST(Camera, set_fov_deg)
{
    Camera c;
    c.set_fov_deg(90.f);
    EXPECT_FLOAT_EQ(c._fov, float(M_PI / 2));
}

TEST(Camera, get_frame_columns)
{
    Camera c;
    c.set_pos(Vec3_cu(1, 2, 3));
    c.set_dir(Vec3_cu(0, 0, -1));
    // The columns are the camera's x, y, direction and position, compared without tolerance.
    const Transfo f = c.get_frame();
    expect_near(f.x(), c.get_x(), 0.f);
    expect_near(f.y(), c.get_y(), 0.f);
    expect_near(f.z(), c.get_dir(), 0.f);
    expect_near(f.get_translation(), c.get_pos(), 0.f);
    EXPECT_EQ(f.m[15], 1.f);
}

TEST(Camera, print_default)
{
    Camera c;
    testing::internal::CaptureStdout();
    c.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "position0,0,0\ndirection0,0,1\nup vector0,1,0\nx axis1,0,0\n");
}

TEST(Camera_death, set_dir_and_up_requires_orthogonal)
{
    Camera c;
    // The x axis is up cross direction, (0, 3, 0) cross (0, 0, 2) = (6, 0, 0). This setter leaves
    // lengths to the caller and insists only on the right angle. In the failing call below, the
    // dot product is 0.01, over the limit of 0.001.
    c.set_dir_and_up(Vec3_cu(0, 0, 2), Vec3_cu(0, 3, 0));
    expect_near(c.get_x(), Vec3_cu(6, 0, 0), 0.f); // not normalised
    EXPECT_DEATH(c.set_dir_and_up(Vec3_cu(0, 0, 1), Vec3_cu(0, 1, 0.01f)),
                 "std::abs\\( dir.dot\\(up\\) \\) < 0.001f");
}

TEST(Camera_death, ortho_zoom_must_be_positive)
{
    Camera c;
    c.set_ortho_zoom(0.1f);
    EXPECT_EQ(c.get_ortho_zoom(), 0.1f);
    // The bound is exclusive, so a width equal to it is refused.
    EXPECT_DEATH(c.set_ortho_zoom(0.0001f), "width > 0.0001f");
}
