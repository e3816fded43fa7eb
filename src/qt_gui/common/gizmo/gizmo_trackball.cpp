/*
 * Draws three circles at the gizmo's frame and turns mouse moves into rotations about its origin.
 * A press on the shown gizmo stores frame and mouse through start_grab, and slide then flips the
 * pixel row and hands over to trackball_rotation. That rolls a TrackBall from _old_mouse to the
 * new pixel, so _old_mouse must advance after each applied slide or the turn is counted again.
 */
#include "qt_gui/common/gizmo/gizmo_trackball.hpp"

#include "global.hpp"
#include "qt_gui/common/gizmo/trackball.hpp"
#include "rendering/camera.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <cmath>

Gizmo_trackball::Gizmo_trackball()
    : _radius(6.5f), _line_width(1.f), _ortho_factor(1.f), _no_constraint(true)
{
}

void Gizmo_trackball::draw(const Camera& cam)
{
    if (!_show) return;
    GLEnabledSave lighting(GL_LIGHTING, true, false);
    GLEnabledSave tex(GL_TEXTURE_2D, true, false);
    // Unlike the other gizmos, scene geometry in front hides the circles.
    GLEnabledSave depth(GL_DEPTH_TEST, true, true);

    const float s = size_unit(cam, _frame.get_org(), _ortho_factor) / 50.f;
    GLLineWidthSave width(_line_width);

    glAssert(glPushMatrix());
    glAssert(glMultMatrixf(_frame.transpose().m));
    glAssert(glScalef(s, s, s));
    glAssert(glScalef(_radius, _radius, _radius));
    glColor4f(1.f, 1.f, 1.f, 1.f);

    // The circle lies in its local xy plane: this turn brings its normal onto the frame's x axis,
    // the next onto y, and the last circle keeps z.
    glAssert(glPushMatrix());
    glAssert(glRotatef(90.f, 0.f, 1.f, 0.f));
    g_primitive_printer.draw(g_circle_vbo);
    glAssert(glPopMatrix());

    glAssert(glPushMatrix());
    glAssert(glRotatef(90.f, 1.f, 0.f, 0.f));
    g_primitive_printer.draw(g_circle_vbo);
    glAssert(glPopMatrix());

    g_primitive_printer.draw(g_circle_vbo);
    glAssert(glPopMatrix());
}

bool Gizmo_trackball::select_constraint(const Camera&, int px, int py)
{
    if (!_show) {
        _no_constraint = true;
        return false;
    }
    start_grab(px, py);
    _no_constraint = false;
    return true;
}

TRS Gizmo_trackball::slide(const Camera& cam, int px, int py)
{
    if (_no_constraint) return TRS::identity();
    return trackball_rotation(cam, px, flip_y(cam, py));
}

TRS Gizmo_trackball::trackball_rotation(const Camera& cam, int px, int py)
{
    const Point_cu org = _old_frame.get_org();
    const float prev_x = float(_old_mouse.x);
    // _old_mouse counts down from the top, while py arrives already flipped.
    const float prev_y = float(double(cam.height()) - double(_old_mouse.y));
    const double dx = double(px) - double(prev_x), dy = double(py) - double(prev_y);
    if (std::sqrt(dx * dx + dy * dy) < 0.001) return TRS::identity();

    // An origin on the eye plane projects to infinity: no ball to roll.
    const Point_cu c = cam.project(org);
    if (!c.is_finite()) return TRS::identity();

    // Radius 0.5 is a quarter of the viewport: 800 pixels wide and centred at 400, a drag from 400
    // to 500 goes from 0 to 0.25 and turns by 2 asin(0.259), about 30 degrees.
    const TrackBall ball{cam.width(), cam.height(), prev_x, prev_y, c.x, c.y, 0.5f};
    float axis[3] = {0.f, 0.f, 0.f};
    float angle = 0.f;
    ball.roll(axis, angle, float(px), float(py));

    // From eye space back to world space through the inverse of the view's 3 by 3 block.
    const Transfo view_rot(cam.get_eye_transfo().get_mat3());
    const Vec3_cu world_axis = view_rot.fast_invert() * Vec3_cu(axis[0], axis[1], axis[2]);
    // A zero or non-finite axis ends as the identity here.
    return TRS::rotation(world_axis, angle).usable_or_identity();
}
