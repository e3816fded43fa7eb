// Every gizmo's slide gives a usable TRS whatever it is fed: random grabs, cameras and mouse
// positions mixed with degenerate ones (zero or huge values, NaN, a flat viewport, the eye on
// the gizmo, parallel rays, pixels at the ends of int).

#include "qt_gui/common/gizmo/gizmo_rot.hpp"
#include "qt_gui/common/gizmo/gizmo_trackball.hpp"
#include "qt_gui/common/gizmo/gizmo_trans.hpp"
#include "rendering/camera.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <random>

namespace {

// Random source for the tests below. Each test builds it from a fixed seed, so a failing iteration
// number leads back to the same case when the same build is run again. Adding, removing or
// reordering a draw shifts all the cases that follow it.
class Feeder
{
public:
    explicit Feeder(unsigned seed) : _rng(seed) {}

    /// Mostly ordinary values, sometimes one of the awkward ones.
    float value(float range)
    {
        const float special[] = {0.f,
                                 -0.f,
                                 1e-30f,
                                 1e30f,
                                 -1e30f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::denorm_min()};
        // One call in ten takes an awkward value, each of the eight being equally likely.
        if (pick(10) == 0) return special[pick(8)];
        return std::uniform_real_distribution<float>(-range, range)(_rng);
    }

    Vec3_cu vec(float range)
    {
        // The null vector gets its own branch because value() gives a zero only once in 40 calls
        // (1/10 times 2/8), so three at once would turn up about once in 64000 vectors.
        if (pick(12) == 0) return Vec3_cu(0.f, 0.f, 0.f);
        return Vec3_cu(value(range), value(range), value(range));
    }

    int pixel()
    {
        // Differences between some of these do not fit in an int: INT_MAX - (-1) already
        // overflows, so pixel arithmetic done in int shows up here.
        const int special[] = {0, -1, INT_MAX, INT_MIN, 1 << 30};
        if (pick(10) == 0) return special[pick(5)];
        return std::uniform_int_distribution<int>(-200, 1200)(_rng);
    }

    // Uniform in 0 to n - 1, so n must be at least 1; pick(n) == 0 reads as "one time in n".
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }

    Camera camera()
    {
        Camera cam;
        const int sizes[] = {0, 1, 640, 800, -3};
        cam.set_viewport(0, 0, pick(6) == 0 ? sizes[pick(5)] : 640,
                         pick(6) == 0 ? sizes[pick(5)] : 480);
        cam.set_pos(vec(20.f));
        // May be null, huge or NaN, in which case lookat() gets a target equal to the eye or no
        // finite target at all.
        Vec3_cu dir = vec(1.f);
        if (pick(3) != 0) {
            // Mostly proper frames, from a direction; else whatever comes.
            cam.lookat(cam.get_pos() + dir);
        } else {
            // Written past lookat(), so the three vectors need be neither unit, nor perpendicular,
            // nor finite.
            cam._dir = dir;
            cam._x = vec(1.f);
            cam._y = vec(1.f);
        }
        // The range of 4 radians goes beyond pi and below zero.
        if (pick(4) == 0) cam.set_fov_rad(value(4.f));
        // One draw serves both planes, which makes the depth range empty.
        if (pick(6) == 0) cam._near = cam._far = value(10.f);
        if (pick(3) == 0) {
            cam.set_ortho(true);
            // Mostly a positive zoom of at least 1e-3; one time in four a tiny one of either sign,
            // or a special value.
            cam._ortho_zoom = pick(4) == 0 ? value(1e-3f) : std::fabs(value(50.f)) + 1e-3f;
        }
        return cam;
    }

    Transfo frame()
    {
        // Three unrelated columns: the basis can be skewed, mirrored or flat. A third of the
        // frames are replaced by a rotation, whose axis may itself be null.
        Transfo f(Mat3_cu(vec(2.f), vec(2.f), vec(2.f)), vec(10.f));
        if (pick(3) == 0) f = Transfo::rotate(vec(1.f), value(7.f));
        return f;
    }

private:
    std::mt19937 _rng;
};

// ASSERT_TRUE leaves only this helper, not the calling test, so the loop goes on and later
// iterations are still reported.
void expect_usable(const TRS& t, int iteration)
{
    ASSERT_TRUE(t.is_usable()) << "iteration " << iteration << ": axis (" << t._axis.x << ", "
                               << t._axis.y << ", " << t._axis.z << ") angle " << t._angle
                               << " translation (" << t._translation.x << ", " << t._translation.y
                               << ", " << t._translation.z << ")";
}

const int g_runs = 20000;

} // namespace

TEST(Gizmo_slide, translation_is_always_usable)
{
    Feeder in(11);
    for (int i = 0; i < g_runs; ++i) {
        Gizmo_trans g(nullptr);
        g.set_frame(in.frame());
        if (in.pick(3) == 0) g._frame = in.frame(); // the controllers write it directly too
        g._old_frame = in.frame();
        g._old_mouse = Vec2i_cu(in.pixel(), in.pixel());
        g._pick_offset = Vec2i_cu(in.pixel(), in.pixel());
        // Codes 0 to 5 are the grabbed parts and 6 means nothing is grabbed. The direction drawn
        // next is unrelated to the code.
        g._constraint = in.pick(7);
        g._constraint_dir = in.vec(1.f);
        const Camera cam = in.camera();
        // Each coordinate stays at the press one time in five, so about one drag in 25 does not
        // move at all.
        const int x = in.pick(5) == 0 ? g._old_mouse.x : in.pixel();
        const int y = in.pick(5) == 0 ? g._old_mouse.y : in.pixel();
        expect_usable(g.slide(cam, x, y), i);
        // Called directly as well, since slide() reaches them at best for the part drawn above.
        expect_usable(g.slide_axis(in.vec(1.f), cam, Vec2i_cu(x, y)), i);
        expect_usable(g.slide_plane(in.vec(1.f), cam, Vec2i_cu(x, y)), i);
    }
}

TEST(Gizmo_slide, rotation_is_always_usable)
{
    Feeder in(12);
    for (int i = 0; i < g_runs; ++i) {
        Gizmo_rot g;
        g._frame = in.frame();
        g._old_mouse = Vec2i_cu(in.pixel(), in.pixel());
        g._constraint = Gizmo_rot::Axis_t(in.pick(5));
        g._axis = in.vec(1.f);
        g._picked_point = Point_cu(in.vec(10.f));
        g._tangent = in.vec(1.f);
        const Camera cam = in.camera();
        expect_usable(g.slide(cam, in.pixel(), in.pixel()), i);
    }
}

TEST(Gizmo_slide, trackball_is_always_usable)
{
    Feeder in(13);
    for (int i = 0; i < g_runs; ++i) {
        Gizmo_trackball g;
        // Needed for the press below to grab: a hidden trackball refuses it and then slides by the
        // identity, which would pass without testing anything.
        g._show = true;
        g._frame = in.frame();
        const Camera cam = in.camera();
        g.select_constraint(cam, in.pixel(), in.pixel());
        // Must come after the press, which records the current frame here and would overwrite this
        // one.
        g._old_frame = in.frame();
        const TRS t = g.slide(cam, in.pixel(), in.pixel());
        expect_usable(t, i);
        // Also fails on a NaN angle, as comparisons with NaN are false.
        EXPECT_LE(std::fabs(t._angle), float(M_PI)) << "iteration " << i;
    }
}
