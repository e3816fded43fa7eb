#include "qt_gui/common/gizmo/gizmo_trans.hpp"

#include "rendering/camera.hpp"
#include "utils/color.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <cassert>
#include <climits>
#include <cmath>
#include <memory>

namespace {

const int g_no_constraint = 6;

/// Opacity of an arrow whose unit axis makes |cos| = d with the view: it fades out over the last
/// few degrees before pointing straight at the viewer, where it would be a dot.
float fade(float d)
{
    return d < 0.99f ? 1.f : 1.f - (d - 0.99f) * 100.f;
}

/// A shaft along +z to 0.8 length, then a cone to the tip.
void draw_arrow(float radius, float length)
{
    glBegin(GL_LINES);
    glVertex3f(0.f, 0.f, 0.f);
    glVertex3f(0.f, 0.f, 0.8f * length);
    glAssert(glEnd());

    glAssert(glPushMatrix());
    glAssert(glTranslatef(0.f, 0.f, 0.8f * length));
    std::unique_ptr<GLUquadric, void (*)(GLUquadric*)> quadric(gluNewQuadric(), gluDeleteQuadric);
    gluCylinder(quadric.get(), radius, 0., 0.2 * length, 10, 10);
    glAssert(glPopMatrix());
}

/// A filled square in the corner between +x and +y, outlined on its two outer edges.
void draw_quad(float length)
{
    const float q = 0.2f * length;
    glBegin(GL_QUADS);
    glVertex3f(0.f, 0.f, 0.f);
    glVertex3f(q, 0.f, 0.f);
    glVertex3f(q, q, 0.f);
    glVertex3f(0.f, q, 0.f);
    glAssert(glEnd());

    GLLineWidthSave width(1.f);
    glColor4f(0.3f, 0.3f, 0.3f, 1.f);
    glBegin(GL_LINES);
    glVertex3f(q, 0.f, 0.f);
    glVertex3f(q, q, 0.f);
    glVertex3f(q, q, 0.f);
    glVertex3f(0.f, q, 0.f);
    glAssert(glEnd());
}

/// a + b without overflowing int (pixels far outside any viewport stay far outside).
int shift_pixel(int a, int b)
{
    const long long s = (long long)a + (long long)b;
    return int(s < INT_MIN ? INT_MIN : (s > INT_MAX ? INT_MAX : s));
}

} // namespace

Gizmo_trans::Gizmo_trans(GlPick_FBO* fbo) : _pick_fbo(fbo), _pick_offset(0, 0)
{
    init_attr();
}

void Gizmo_trans::init_attr()
{
    _constraint = g_no_constraint;
    _ortho_factor = 1.f;
    _constraint_dir = Vec3_cu(1.f, 0.f, 0.f);
    _length = 0.13f;
    _radius = 0.006f;
}

void Gizmo_trans::draw(const Camera& cam)
{
    if (!_show) return;
    const bool picking = _pick_fbo && _pick_fbo->_is_pick_init;

    glAssert(glPushMatrix());
    GLEnabledSave lighting(GL_LIGHTING, true, false);
    GLEnabledSave depth(GL_DEPTH_TEST, true, false);
    GLEnabledSave blend(GL_BLEND, true, true);
    GLBlendSave blend_func;
    glAssert(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    GLEnabledSave alpha(GL_ALPHA_TEST, true, true);
    GLEnabledSave tex(GL_TEXTURE_2D, true, false);
    // Wide lines make the shafts easy to grab; the caller's width comes back afterwards.
    GLLineWidthSave width(picking ? 10.f : 1.f);

    const float size = size_unit(cam, _frame.get_org(), _ortho_factor);
    glAssert(glMultMatrixf(_frame.transpose().m));
    glAssert(glScalef(size, size, size));

    // Each arrow is drawn along +z, turned onto its axis: yellow when grabbed, else its own
    // colour faded as the axis turns towards the viewer.
    const Vec3_cu v = cam.get_dir();
    const Color colours[3] = {Color(1.f, 0.f, 0.f), Color(0.f, 1.f, 0.f), Color(0.f, 0.f, 1.f)};
    const float turns[3][4] = {{90.f, 0.f, 1.f, 0.f}, {-90.f, 1.f, 0.f, 0.f}, {0.f, 0.f, 0.f, 1.f}};
    for (int code = 0; code < 3; ++code) {
        const Color& c = colours[code];
        if (_constraint == code)
            glColor4f(1.f, 1.f, 0.f, 1.f);
        else
            glColor4f(c.r, c.g, c.b, fade(std::fabs(_frame.get_mat3().col(code).dot(v))));
        glAssert(glPushMatrix());
        const float* t = turns[code];
        if (t[0] != 0.f) glAssert(glRotatef(t[0], t[1], t[2], t[3]));
        if (picking) _pick_fbo->set_name(unsigned(code));
        draw_arrow(_radius, _length);
        glAssert(glPopMatrix());
    }

    draw_quads();

    // The savers restore in reverse order of construction as they go out of scope; the matrix
    // is popped first.
    glAssert(glPopMatrix());
}

void Gizmo_trans::draw_quads()
{
    const bool picking = _pick_fbo && _pick_fbo->_is_pick_init;
    auto square = [&](int code) {
        if (_constraint == code)
            glColor4f(1.f, 1.f, 0.f, 0.5f);
        else
            glColor4f(0.4f, 0.4f, 0.4f, 0.5f);
        if (picking) _pick_fbo->set_name(unsigned(code));
        draw_quad(_length);
    };

    glAssert(glPushMatrix());
    square(3);
    glAssert(glRotatef(90.f, 1.f, 0.f, 0.f));
    square(4);
    glAssert(glRotatef(90.f, 0.f, 1.f, 0.f));
    square(5);
    glAssert(glPopMatrix());
}

bool Gizmo_trans::select_constraint(const Camera& cam, int px, int py)
{
    if (!_show) {
        _constraint = g_no_constraint;
        return false;
    }
    start_grab(px, py);

    assert(_pick_fbo != nullptr);
    Transfo mvp = (cam.get_proj_transfo() * cam.get_eye_transfo()).transpose();
    _pick_fbo->begin(px, py, mvp.m);
    draw(cam);
    const int id = _pick_fbo->end()._name_id;

    // Kept for the slides: the origin then follows the cursor at the grabbed offset.
    const Point_cu o = cam.project(_frame.get_org());
    _constraint = g_no_constraint;
    _pick_offset =
        Vec2i_cu(to_pixel(o.x - float(px)), to_pixel(float(cam.height()) - o.y - float(py)));

    if (id < 0) return false;
    // The axis of an arrow, the normal of a square's plane.
    const int column[6] = {0, 1, 2, 2, 1, 0};
    // draw writes no other id.
    if (id > 5) assert(false);
    _constraint_dir = _frame.get_mat3().col(column[id]);
    _constraint = id;
    return true;
}

TRS Gizmo_trans::slide(const Camera& cam, int px, int py)
{
    if (_constraint == g_no_constraint) return TRS::identity();
    // In double: pixels far apart would overflow int.
    const double dx = double(px) - double(_old_mouse.x), dy = double(py) - double(_old_mouse.y);
    if (std::sqrt(dx * dx + dy * dy) < 1e-4) return TRS::identity();

    const Vec2i_cu mouse(px, py);
    if (is_plane_constraint()) return slide_plane(_constraint_dir, cam, mouse);
    return slide_axis(_constraint_dir, cam, mouse);
}

bool Gizmo_trans::hit_plane(const Vec3_cu& n, const Camera& cam, Vec2i_cu mouse,
                            Point_cu& hit) const
{
    const Ray_cu ray =
        cam.cast_ray(shift_pixel(mouse.x, _pick_offset.x), shift_pixel(mouse.y, _pick_offset.y));
    const Vec3_cu r = ray._dir.normalized();
    const float nr = n.dot(r);
    // Written so that NaN counts as parallel.
    if (!(std::fabs(nr) >= 1e-5f)) return false;
    const Point_cu o = _old_frame.get_org();
    const float lambda = (n.dot(o.to_vec3()) - n.dot(ray._pos.to_vec3())) / nr;
    // A hit behind the eye or nearer than the near plane is nothing under the cursor (the eye
    // lies in the plane when an arrow is seen end-on): following it would throw the selection
    // onto or behind the camera.
    const float depth = lambda * r.dot(cam.get_dir());
    if (!(depth > 0.f && depth >= cam.get_near())) return false;
    hit = ray._pos + r * lambda;
    return true;
}

TRS Gizmo_trans::slide_plane(Vec3_cu normal, const Camera& cam, Vec2i_cu mouse)
{
    Point_cu hit;
    if (!hit_plane(normal.normalized(), cam, mouse, hit)) return TRS::identity();
    return TRS::translation(hit - _old_frame.get_org()).usable_or_identity();
}

TRS Gizmo_trans::slide_axis(Vec3_cu dir, const Camera& cam, Vec2i_cu mouse)
{
    // The plane that contains the axis and faces the camera best.
    const Vec3_cu w = cam.get_dir().cross(dir);
    const Vec3_cu n = (w.norm() < 1e-5f ? dir.cross(cam.get_y()) : dir.cross(w)).normalized();
    Point_cu hit;
    if (!hit_plane(n, cam, mouse, hit)) return TRS::identity();
    const Vec3_cu a = dir.normalized();
    return TRS::translation(a * a.dot(hit - _old_frame.get_org())).usable_or_identity();
}
