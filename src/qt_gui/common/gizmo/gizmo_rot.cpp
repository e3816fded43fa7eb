#include "qt_gui/common/gizmo/gizmo_rot.hpp"

#include "global.hpp"
#include "rendering/camera.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/mat3_cu.hpp"
#include "utils/transfo.hpp"

#include <cassert>
#include <cmath>

namespace {

const double g_two_pi = 6.28318530717958647692;

const Color g_yellow(1.f, 1.f, 0.f, 1.f);

void set_color(const Color& c)
{
    glColor4f(c.r, c.g, c.b, c.a);
}

/// Widens the pickable band of a circle or arc of the local xy plane: selection mode counts
/// primitives, not pixels, so wide lines alone would not do. Copies slightly above and below,
/// larger and smaller, each also turned by ±15 degrees to cover the gaps between the coarse
/// segments.
void draw_thick_prim(Prim_id prim)
{
    for (int i = 0; i < 8; ++i) {
        const float o = 0.01f * float(i);
        for (const float side : {1.f, -1.f}) {
            for (const float turn : {0.f, -15.f, 15.f}) {
                glAssert(glPushMatrix());
                glAssert(glTranslatef(0.f, 0.f, side * o));
                const float k = 1.f + side * o;
                glAssert(glScalef(k, k, k));
                if (turn != 0.f) glAssert(glRotatef(turn, 0.f, 0.f, 1.f));
                g_primitive_printer.draw(prim);
                glAssert(glPopMatrix());
            }
        }
    }
}

} // namespace

Gizmo_rot::Gizmo_rot()
    : _radius(6.5f), _line_width(2.f), _ortho_factor(1.f), _axis(0.f, 0.f, 0.f),
      _constraint(NOAXIS), _picked_point(0.f, 0.f, 0.f), _tangent(0.f, 0.f, 0.f), _picker(3.f, 4)
{
}

float Gizmo_rot::unit(const Camera& cam) const
{
    return size_unit(cam, _frame.get_org(), _ortho_factor) / 50.f;
}

void Gizmo_rot::draw(const Camera& cam)
{
    if (!_show) return;
    const bool picking = _picker._is_pick_init;

    GLEnabledSave lighting(GL_LIGHTING, true, false);
    GLEnabledSave tex(GL_TEXTURE_2D, true, false);
    GLEnabledSave depth(GL_DEPTH_TEST, true, false);
    GLEnabledSave smooth(GL_LINE_SMOOTH, picking, false);
    const float s = unit(cam);
    GLLineWidthSave width(picking ? 20.f * _line_width : _line_width);

    const Vec3_cu v = cam.get_dir();
    const float r = 0.75f * _radius * s;
    draw_circle(NOAXIS, v, r, Color(0.f, 0.f, 0.f, 1.f));
    draw_arc_circle(X, _frame.x(), v, r, Color(1.f, 0.f, 0.f, 1.f));
    draw_arc_circle(Y, _frame.y(), v, r, Color(0.f, 1.f, 0.f, 1.f));
    draw_arc_circle(Z, _frame.z(), v, r, Color(0.f, 0.f, 1.f, 1.f));
    draw_circle(VIEW, v, _radius * s, Color(1.f, 1.f, 1.f, 1.f));

    if (_constraint <= VIEW) draw_tangent(v, s);
}

void Gizmo_rot::draw_circle(Axis_t code, const Vec3_cu& dir, float radius, const Color& cl)
{
    const bool picking = _picker._is_pick_init;
    glAssert(glPushMatrix());
    const Mat3_cu basis = Mat3_cu::coordinate_system(dir);
    glAssert(glMultMatrixf(Transfo(basis, _frame.get_translation()).transpose().m));
    glAssert(glScalef(radius, radius, radius));
    set_color(code == _constraint && code != NOAXIS ? g_yellow : cl);
    if (picking) glAssert(glLoadName(GLuint(code)));
    // The primitive lies in its xy plane: turn its z axis onto dir.
    glAssert(glRotatef(90.f, 0.f, 1.f, 0.f));
    g_primitive_printer.draw(g_circle_vbo);
    if (picking && code != NOAXIS) draw_thick_prim(g_circle_lr_vbo);
    glAssert(glPopMatrix());
}

void Gizmo_rot::draw_arc_circle(Axis_t code, const Vec3_cu& axis, const Vec3_cu& view_dir,
                                float radius, const Color& cl)
{
    const bool picking = _picker._is_pick_init;
    glAssert(glPushMatrix());
    set_color(code == _constraint ? g_yellow : cl);
    if (picking) glAssert(glLoadName(GLuint(code)));

    const Vec3_cu n = axis.normalized();
    // In the circle's plane, towards the viewer; nothing of it faces the viewer when the axis
    // lies along the view.
    Vec3_cu x = view_dir.cross(n).cross(n);
    if (x.norm() > 1e-4f) {
        x = x.normalized();
        glAssert(glMultMatrixf(
            Transfo(Mat3_cu(x, x.cross(n), n), _frame.get_translation()).transpose().m));
        glAssert(glScalef(radius, radius, radius));
        // The half-turn arc starts on the local x axis: centre it there.
        glAssert(glRotatef(-90.f, 0.f, 0.f, 1.f));
        g_primitive_printer.draw(g_arc_circle_vbo);
        if (picking) draw_thick_prim(g_arc_circle_lr_vbo);
    }
    glAssert(glPopMatrix());
}

void Gizmo_rot::draw_tangent(const Vec3_cu& view_dir, float s)
{
    const Vec3_cu t = _tangent.normalized();
    if (!t.is_finite()) return;
    GLLineWidthSave width(_line_width);
    set_color(g_yellow);

    const Vec3_cu half = t * (s * _radius * 0.5f);
    const Point_cu a = _picked_point + half, b = _picked_point - half;
    const Vec3_cu n = view_dir.cross(t).normalized();
    const Vec3_cu h1 = (n - t * 2.f).normalized() * s;
    const Vec3_cu h2 = (-n - t * 2.f).normalized() * s;

    const Point_cu ends[8] = {a, a + h1, a, a + h2, b, b - h1, b, b - h2};
    glBegin(GL_LINES);
    for (const Point_cu& p : ends)
        glVertex3f(p.x, p.y, p.z);
    glAssert(glEnd());
}

bool Gizmo_rot::select_constraint(const Camera& cam, int px, int py)
{
    if (!_show) {
        _constraint = NOAXIS;
        return false;
    }
    start_grab(px, py);

    GLfloat proj[16];
    glAssert(glGetFloatv(GL_PROJECTION_MATRIX, proj));
    _picker.begin(proj, float(px), float(flip_y(cam, py)));
    draw(cam);
    const int name = _picker.end();
    assert(name <= NOAXIS);

    _constraint = name >= 0 ? Axis_t(name) : NOAXIS;
    if (_constraint == VIEW)
        _axis = cam.get_dir().normalized();
    else if (_constraint != NOAXIS)
        _axis = _frame.get_mat3().col(_constraint).normalized();
    if (name < 0) return false;

    _picked_point = _picker._point;
    _tangent = (_picked_point - _frame.get_org()).cross(_axis).normalized_or(Vec3_cu::zero());
    return true;
}

TRS Gizmo_rot::slide(const Camera& cam, int px, int py)
{
    if (_constraint <= VIEW) return axis_rotation(cam, px, flip_y(cam, py));
    return TRS::identity();
}

TRS Gizmo_rot::axis_rotation(const Camera& cam, int px, int py)
{
    const double dx = double(px) - double(_old_mouse.x);
    const double dy = double(py) - (double(cam.height()) - double(_old_mouse.y));
    if (std::sqrt(dx * dx + dy * dy) < 0.001) return TRS::identity();

    // Screen direction of -tangent at the grabbed point, from two probes on either side. They
    // stay within the gizmo, whatever its size, so that in a close-up they do not fall behind
    // the eye (where their projections would swap or blow up).
    const Vec3_cu t = _tangent.normalized();
    const Vec3_cu probe = t * (0.5f * _radius * unit(cam));
    const Point_cu a = cam.project(_picked_point + probe);
    const Point_cu b = cam.project(_picked_point - probe);
    const Vec3_cu d = (b - a).normalized();

    // 50 pixels along it make one radian.
    const double c = (double(d.x) * dx + double(d.y) * dy) / 50.0;
    float angle = float(std::fmod(std::fabs(c), g_two_pi));
    if (!(c > 0.0)) angle = -angle;
    return TRS::rotation(_axis, angle).usable_or_identity();
}
