/*
 * Draws the rotation gizmo into an offscreen OpenGL target and presses on it with the mouse,
 * checking pixels, picks and drag angles. The fixture puts the gizmo at the origin and loads one
 * camera. Its helpers compute world points on the arcs and view circles, and that same camera
 * turns them into pixels for colour_near() and mouse positions for press_at(). A press stores the
 * grab in the gizmo, so it has to come before drawing the highlight or calling slide().
 */
#include "qt_gui/common/gizmo/gizmo_rot.hpp"

#include "support/gizmo_fixture.hpp"
#include "support/gl_offscreen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

using namespace Gizmo_fixture;

namespace {

const int g_w = 400, g_h = 300;

class Gizmo_rot_gl : public testing::Test
{
protected:
    Gizmo_rot_gl() : _target(g_w, g_h)
    {
        init_gizmo_primitives();
        _gizmo._show = true;
        // The gizmo turned a little, seen obliquely: the three arcs lie apart on screen.
        _gizmo.set_frame(Transfo::rotate(Vec3_cu(1.f, 2.f, 0.5f), 0.4f));
        _cam = camera(Vec3_cu(6.f, 5.f, 8.f) * (10.f / Vec3_cu(6.f, 5.f, 8.f).norm()), Vec3_cu());
        load_camera(_cam);
        _target.clear(0.5f, 0.5f, 0.5f, 1.f);
    }
    // OpenGL keeps an error flag until it is read, so this one check covers the calls of the whole
    // test.
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    // World length of one gizmo unit at the origin, where the gizmo sits. With a size unit of 10
    // this is 0.2: the outer circle then has radius 6.5 × 0.2 = 1.3 and the inner one 0.975.
    float s() const { return Gizmo::size_unit(_cam, Point_cu(), 1.f) / 50.f; }
    float inner() const { return 0.75f * _gizmo._radius * s(); }

    Vec3_cu axis(int code) const
    {
        return code == 0 ? _gizmo._frame.x() : (code == 1 ? _gizmo._frame.y() : _gizmo._frame.z());
    }

    /// The middle of the viewer's half of the circle about axis `code`.
    Point_cu on_arc(int code) const
    {
        const Vec3_cu n = axis(code);
        // The double cross product is the view direction projected into the circle's plane and
        // negated, so it points at the viewer. It would be zero for an axis parallel to the view,
        // which the oblique camera avoids.
        const Vec3_cu towards_viewer = _cam.get_dir().cross(n).cross(n).normalized();
        return Point_cu() + towards_viewer * inner();
    }

    /// A point of the circle of radius `radius` facing the viewer, in direction `angle` about
    /// the view axis.
    Point_cu on_view_circle(float radius, float angle) const
    {
        return Point_cu() +
               (_cam.get_x() * std::cos(angle) + _cam.get_y() * std::sin(angle)) * radius;
    }

    /// The angle on the silhouette farthest from where the arcs meet it.
    float silhouette_gap() const
    {
        float best = 0.f, best_dist = -1.f;
        for (int k = 0; k < 360; ++k) {
            const float a = float(k) * float(M_PI) / 180.f;
            const Vec3_cu u = _cam.get_x() * std::cos(a) + _cam.get_y() * std::sin(a);
            // An arc is half a circle and ends on the silhouette at plus and minus the cross
            // product of view direction and axis. Points of a unit circle are at most 2 apart, so
            // 4 exceeds any distance measured below.
            float dist = 4.f;
            for (int code = 0; code < 3; ++code) {
                const Vec3_cu end = _cam.get_dir().cross(axis(code)).normalized();
                dist = std::fmin(dist, std::fmin((u - end).norm(), (u + end).norm()));
            }
            if (dist > best_dist) {
                best_dist = dist;
                best = a;
            }
        }
        return best;
    }

    bool press_at(const Point_cu& p)
    {
        const Vec2i_cu m = mouse_at(_cam, p);
        return _gizmo.select_constraint(_cam, m.x, m.y);
    }

    bool colour_near(const Point_cu& p, std::array<int, 3> rgb) const
    {
        // The member hides the free function of the same name, hence the qualified call.
        return Gizmo_fixture::colour_near(_target, _cam, p, rgb);
    }

    // Declared first, so the render target is built before the gizmo and destroyed after it.
    Gl_offscreen _target;
    Gizmo_rot _gizmo;
    Camera _cam;
};

const std::array<int, 3> g_red = {255, 0, 0}, g_green = {0, 255, 0}, g_blue = {0, 0, 255};
const std::array<int, 3> g_white = {255, 255, 255}, g_black = {0, 0, 0}, g_yellow = {255, 255, 0};

} // namespace

TEST_F(Gizmo_rot_gl, draws_the_three_arcs_and_two_view_circles)
{
    _gizmo.draw(_cam);
    _target.shoot("gizmo_rot", 3);
    EXPECT_TRUE(colour_near(on_arc(0), g_red));
    EXPECT_TRUE(colour_near(on_arc(1), g_green));
    EXPECT_TRUE(colour_near(on_arc(2), g_blue));
    EXPECT_TRUE(colour_near(on_view_circle(_gizmo._radius * s(), 0.3f), g_white));
    EXPECT_TRUE(colour_near(on_view_circle(inner(), silhouette_gap()), g_black));
    // The far halves of the axis circles are not drawn.
    const Point_cu far_side = Point_cu() - (on_arc(0) - Point_cu());
    EXPECT_FALSE(colour_near(far_side, g_red));
}

TEST_F(Gizmo_rot_gl, picks_each_circle)
{
    for (int code = 0; code < 3; ++code) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(press_at(on_arc(code)));
        EXPECT_EQ(_gizmo._constraint, code);
        EXPECT_NEAR((_gizmo._axis - axis(code)).norm(), 0.f, 1e-6f);
        // The grabbed point lies on the circle, the tangent is at right angles to the axis.
        EXPECT_NEAR((_gizmo._picked_point - on_arc(code)).norm(), 0.f, 0.15f * inner());
        EXPECT_NEAR(_gizmo._tangent.dot(_gizmo._axis), 0.f, 1e-5f);
        EXPECT_NEAR(_gizmo._tangent.norm(), 1.f, 1e-5f);
        _gizmo.reset_constraint();
    }
    ASSERT_TRUE(press_at(on_view_circle(_gizmo._radius * s(), 0.3f)));
    EXPECT_EQ(_gizmo._constraint, Gizmo_rot::VIEW);
    EXPECT_NEAR((_gizmo._axis - _cam.get_dir()).norm(), 0.f, 1e-6f);
}

TEST_F(Gizmo_rot_gl, the_silhouette_takes_the_press_but_turns_nothing)
{
    ASSERT_TRUE(press_at(on_arc(2)));
    // Neither reset_constraint() nor the press on the silhouette may change _axis. The press
    // returns true because something was hit, although no axis is grabbed.
    const Vec3_cu before = _gizmo._axis;
    _gizmo.reset_constraint();
    const Point_cu p = on_view_circle(inner(), silhouette_gap());
    EXPECT_TRUE(press_at(p));
    EXPECT_EQ(_gizmo._constraint, Gizmo_rot::NOAXIS);
    EXPECT_EQ(_gizmo._axis, before);
    const Vec2i_cu m = mouse_at(_cam, p);
    EXPECT_EQ(_gizmo.slide(_cam, m.x + 40, m.y - 30)._angle, 0.f);
}

TEST_F(Gizmo_rot_gl, a_press_off_the_gizmo_grabs_nothing)
{
    EXPECT_FALSE(_gizmo.select_constraint(_cam, 10, 10));
    EXPECT_EQ(_gizmo._constraint, Gizmo_rot::NOAXIS);
    // Even a miss records the mouse position and the frame.
    EXPECT_EQ(_gizmo._old_mouse, Vec2i_cu(10, 10));
    EXPECT_EQ(_gizmo._old_frame, _gizmo._frame);
}

TEST_F(Gizmo_rot_gl, the_grabbed_circle_turns_yellow_with_its_tangent_guide)
{
    ASSERT_TRUE(press_at(on_arc(1)));
    _gizmo.draw(_cam);
    _target.shoot("gizmo_rot_y_grabbed", 3);
    EXPECT_TRUE(colour_near(on_arc(1), g_yellow));
    EXPECT_FALSE(colour_near(on_arc(1), g_green));
    // The tips of the guide, half a radius out along the tangent.
    const Vec3_cu half = _gizmo._tangent * (0.5f * _gizmo._radius * s());
    EXPECT_TRUE(colour_near(_gizmo._picked_point + half, g_yellow));
    EXPECT_TRUE(colour_near(_gizmo._picked_point - half, g_yellow));
    EXPECT_TRUE(colour_near(on_arc(0), g_red));
}

TEST_F(Gizmo_rot_gl, a_drag_along_the_grabbed_tangent_turns_by_its_length)
{
    ASSERT_TRUE(press_at(on_arc(0)));
    // Screen direction (y up) in which a positive turn moves the grabbed point.
    const Point_cu a = _cam.project(_gizmo._picked_point);
    // A positive turn moves the point against _tangent, hence the minus. The step is tiny so that
    // the projected difference gives the direction at the grabbed point itself.
    const Point_cu b = _cam.project(_gizmo._picked_point - _gizmo._tangent * 1e-3f);
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    const Vec2i_cu m = _gizmo._old_mouse;
    // Fifty pixels make one radian. Projected y points up and mouse y down, so dy is subtracted: a
    // direction of (0.6, 0.8) moves the mouse by (30, -40). Rounding to whole pixels costs at most
    // about 0.7 / 50 = 0.014 radian, inside the tolerance.
    const TRS t = _gizmo.slide(_cam, m.x + int(std::lround(50.f * dx / len)),
                               m.y - int(std::lround(50.f * dy / len)));
    EXPECT_NEAR(t._angle, 1.f, 0.03f);
    EXPECT_NEAR((t._axis - axis(0)).norm(), 0.f, 1e-6f);
    // The same direction turned by 90 degrees. slide() measures from the press, so the first drag
    // does not add to this one.
    const TRS across = _gizmo.slide(_cam, m.x + int(std::lround(-50.f * dy / len)),
                                    m.y - int(std::lround(50.f * dx / len)));
    EXPECT_NEAR(across._angle, 0.f, 0.03f);
}

TEST_F(Gizmo_rot_gl, drawing_and_picking_leave_the_state_as_they_found_it)
{
    // These values differ from the OpenGL defaults, and 3 also from the gizmo's own line width of
    // 2, so a state reset to either would be noticed.
    glLineWidth(3.f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_LIGHTING);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "draw" : "pick");
        if (pass == 0)
            _gizmo.draw(_cam);
        else
            press_at(on_arc(0));
        GLfloat width = 0.f;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.f);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        // Outside GL_RENDER mode no pixels are written, so a pick that left selection mode on
        // would make later drawing invisible.
        GLint mode = 0;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        EXPECT_EQ(mode, GL_RENDER);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_LIGHTING);
    glLineWidth(1.f);
}
