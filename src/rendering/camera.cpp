/*
 * Keeps a position and three axes, and derives from them the view, projection and viewport
 * matrices and the picking rays. The movement methods change the axes together so that they stay
 * perpendicular, which the view matrix and cast_ray rely on. project chains eye, projection and
 * viewport transforms, and un_project inverts their product. The same projection exists twice, as
 * a matrix built here and as GL calls, so a change to one has to be made in the other too.
 */
#include "rendering/camera.hpp"

#include "utils/gl_utils/glassert.hpp"

#include <cassert>
#include <cmath>
#include <iostream>

namespace {

const double g_pi = 3.14159265358979323846;

// Unit quaternion (w, v) used only to combine the three turns of update_dir.
struct Quat
{
    float w;
    Vec3_cu v;

    // The axis must not have zero length, since it is normalised. The division by n removes
    // rounding error, because rotate holds only for a unit quaternion.
    static Quat about(const Vec3_cu& axis, float angle)
    {
        const float h = 0.5f * angle;
        Quat q{std::cos(h), axis.normalized() * std::sin(h)};
        const float n = std::sqrt(q.w * q.w + q.v.dot(q.v));
        q.w /= n;
        q.v = q.v / n;
        return q;
    }

    Quat operator*(const Quat& o) const
    {
        // The product turns by o first and by this quaternion second.
        return Quat{w * o.w - v.dot(o.v), o.v * w + v * o.w + v.cross(o.v)};
    }

    Vec3_cu rotate(const Vec3_cu& p) const { return p + v.cross(p * w + v.cross(p)) * 2.f; }
};

// Row-major 4 by 4 matrix applied to the homogeneous vector (x, y, z, 1), all four rows.
void mult4(const Transfo& t, float x, float y, float z, float out[4])
{
    // Row r = 3 yields w, which callers need for the perspective division.
    for (int r = 0; r < 4; ++r)
        out[r] = t.m[4 * r] * x + t.m[4 * r + 1] * y + t.m[4 * r + 2] * z + t.m[4 * r + 3];
}

} // namespace

Camera::Camera()
    : _pos(0.f, 0.f, 0.f), _dir(0.f, 0.f, 1.f), _x(1.f, 0.f, 0.f), _y(0.f, 1.f, 0.f),
      _fov(float(50.0 * g_pi / 180.0)), _near(1.f), _far(1000.f), _ortho_zoom(50.f),
      _ortho_proj(false), _width(100), _height(100), _offx(0), _offy(0)
{
}

void Camera::set_viewport(int x, int y, int width, int height)
{
    _offx = x;
    _offy = y;
    _width = width;
    _height = height;
}

void Camera::set_fov_deg(float degrees)
{
    _fov = float(double(degrees) * g_pi / 180.0);
}

void Camera::set_dir(const Vec3_cu& d)
{
    // d must not be the zero vector: its norm is a divisor here.
    _dir = d * (1.f / d.norm());
    // Near the vertical the world x axis takes over as hint, so the camera never rolls.
    const Vec3_cu hint = std::fabs(_dir.dot(Vec3_cu(0.f, 1.f, 0.f))) > 0.9f
                             ? Vec3_cu(1.f, 0.f, 0.f)
                             : Vec3_cu(0.f, 1.f, 0.f);
    // The hint only has to be non-parallel to _dir. For _dir (0, 0, 1) the hint is (0, 1, 0),
    // giving _x (1, 0, 0) and then _y (0, 1, 0).
    _x = hint.cross(_dir).normalized();
    _y = _dir.cross(_x);
}

void Camera::set_dir_and_up(const Vec3_cu& dir, const Vec3_cu& up)
{
    // The failure message quotes the condition as written: keep its spelling.
    // clang-format off
    assert(std::abs( dir.dot(up) ) < 0.001f);
    // clang-format on
    _dir = dir;
    _y = up;
    // _x has unit length only if dir and up are unit vectors as well as orthogonal.
    _x = up.cross(dir);
}

void Camera::update_pos(const Vec3_cu& v)
{
    _pos += _x * v.x + _y * v.y + _dir * v.z;
}

void Camera::roll(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Both old axes are copied because each new axis mixes the two. A quarter turn makes _x the
    // old _y and _y the opposite of the old _x.
    const Vec3_cu x = _x, y = _y;
    _x = x * c + y * s;
    _y = y * c - x * s;
}

void Camera::update_dir(float a, float b, float c)
{
    // All three turns are built from the old axes before any axis is overwritten. Read right to
    // left, c about _dir applies first, then b about _x, then a about _y.
    const Quat q = Quat::about(_y, a) * Quat::about(_x, b) * Quat::about(_dir, c);
    _dir = q.rotate(_dir).normalized();
    _x = q.rotate(_x).normalized();
    _y = q.rotate(_y).normalized();
}

void Camera::transform(const Transfo& tr)
{
    // Normalising removes a uniform scale from the axes, but a shear in tr would leave them no
    // longer perpendicular.
    _dir = (tr * _dir).normalized();
    _x = (tr * _x).normalized();
    _y = (tr * _y).normalized();
    _pos = (tr * Point_cu(_pos)).to_vec3();
}

void Camera::set_ortho_zoom(float width)
{
    assert(width > 0.0001f);
    _ortho_zoom = width;
}

Transfo Camera::get_frame() const
{
    return Transfo(_x.x, _y.x, _dir.x, _pos.x, //
                   _x.y, _y.y, _dir.y, _pos.y, //
                   _x.z, _y.z, _dir.z, _pos.z, //
                   0.f, 0.f, 0.f, 1.f);
}

Transfo Camera::get_eye_transfo() const
{
    const Vec3_cu f = _dir / _dir.norm();
    const Vec3_cu u0 = _y / _y.norm();
    // s points to the right of the screen, the opposite of _x. The view looks down its negative z
    // axis, hence the negated f in the third row.
    const Vec3_cu s = f.cross(u0);
    const Vec3_cu u = s.cross(f);
    return Transfo(s.x, s.y, s.z, -s.dot(_pos),   //
                   u.x, u.y, u.z, -u.dot(_pos),   //
                   -f.x, -f.y, -f.z, f.dot(_pos), //
                   0.f, 0.f, 0.f, 1.f);
}

Transfo Camera::get_proj_transfo() const
{
    Transfo p(0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f);
    if (_ortho_proj) {
        // The orthographic width is fixed; the height follows the viewport's aspect ratio.
        const float h = 0.5f * _ortho_zoom;
        // With a zoom of 50 and a viewport of 200 by 100, h is 25 and t is 12.5, so a region 50
        // wide and 25 high is visible.
        const float t = float(_height) * h / float(_width);
        p(0, 0) = 2.f / (h + h);
        p(1, 1) = 2.f / (t + t);
        p(0, 3) = -(h - h) / (h + h);
        p(1, 3) = -(t - t) / (t + t);
        p(2, 2) = -2.f / (_far - _near);
        p(2, 3) = -(_far + _near) / (_far - _near);
        p(3, 3) = 1.f;
    } else {
        // This is the cotangent of half the vertical field of view: 90 degrees gives 1, and a
        // narrower angle gives a larger factor.
        const float f = float(std::tan(g_pi / 2.0 - 0.5 * double(_fov)));
        const float aspect = float(_width) / float(_height);
        p(0, 0) = f / aspect;
        p(1, 1) = f;
        p(2, 2) = (_near + _far) / (_near - _far);
        p(2, 3) = (2.f * _far) * _near / (_near - _far);
        // Puts the negated eye-space z, the distance in front of the camera, into w, so that
        // dividing by w shrinks what is far away.
        p(3, 2) = -1.f;
        p(3, 3) = 0.f;
    }
    return p;
}

Transfo Camera::get_viewport_transfo() const
{
    const float hw = float(_width) * 0.5f, hh = float(_height) * 0.5f;
    // Maps -1 to _offx and 1 to _offx + _width, likewise for y, and depth from [-1, 1] to [0, 1].
    return Transfo(hw, 0.f, 0.f, float(_offx) + hw, //
                   0.f, hh, 0.f, float(_offy) + hh, //
                   0.f, 0.f, 0.5f, 0.5f,            //
                   0.f, 0.f, 0.f, 1.f);
}

void Camera::lookat() const
{
    // gluLookAt uses only the direction to this point, so the distance 2 has no effect on the
    // view.
    const Vec3_cu c = _pos + _dir * 2.f;
    glAssert(gluLookAt(double(_pos.x), double(_pos.y), double(_pos.z), double(c.x), double(c.y),
                       double(c.z), double(_y.x), double(_y.y), double(_y.z)));
}

void Camera::gl_mult_projection() const
{
    if (_ortho_proj)
        gl_ortho_mult();
    else
        gl_perspective_mult();
}

void Camera::gl_ortho_mult() const
{
    const float h = 0.5f * _ortho_zoom;
    const float t = float(_height) * h / float(_width);
    glAssert(glOrtho(-h, h, -t, t, _near, _far));
}

void Camera::gl_perspective_mult() const
{
    glAssert(gluPerspective(double(float(180.0 * double(_fov) / g_pi)),
                            float(_width) / float(_height), _near, _far));
}

Point_cu Camera::project(const Point_cu& p) const
{
    const Point_cu q = get_eye_transfo() * p;
    float c[4];
    mult4(get_proj_transfo(), q.x, q.y, q.z, c);
    // In perspective, w is 0 for a point in the camera's own plane, so such a point has no finite
    // window position.
    const Point_cu n(c[0] / c[3], c[1] / c[3], c[2] / c[3]);
    return get_viewport_transfo() * n;
}

Point_cu Camera::un_project(const Point_cu& p) const
{
    const Transfo m = get_viewport_transfo() * get_proj_transfo() * get_eye_transfo();
    float r[4];
    // A perspective matrix has a last row other than (0, 0, 0, 1), so the full inverse is needed,
    // and the result must be divided by its own w.
    mult4(m.full_invert(), p.x, p.y, p.z, r);
    return Point_cu(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
}

Ray_cu Camera::cast_ray(int px, int py) const
{
    Ray_cu ray(Point_cu(0.f, 0.f, 0.f), Vec3_cu(0.f, 0.f, 0.f));
    // _offx and _offy play no part, so px and py count from the viewport's own corner, unlike the
    // window coordinates of project.
    const float w = float(_width), h = float(_height);
    if (_ortho_proj) {
        // _x points left: moving right on screen moves along -_x, moving down along -_y.
        const float sx = (float(px) / w - 0.5f) * _ortho_zoom;
        // The factor h / w matches the visible height set in get_proj_transfo. The rays are
        // parallel and start in the plane through _pos, not at the near plane.
        const float sy = (float(py) / h - 0.5f) * _ortho_zoom * (h / w);
        ray._dir = _dir;
        ray._pos = Point_cu(_pos - _x * sx - _y * sy);
    } else {
        // k is the distance at which the viewport is exactly 1 unit high, which is why both pixel
        // offsets are divided by h. At 90 degrees k is 0.5, and the bottom edge, offset by 0.5,
        // lies 45 degrees below _dir.
        const float k = 0.5f / std::tan(0.5f * _fov);
        ray._pos = Point_cu(_pos);
        ray._dir =
            (_dir * k - _x * ((float(px) - w * 0.5f) / h) - _y * ((float(py) - h * 0.5f) / h))
                .normalized();
    }
    return ray;
}

void Camera::print() const
{
    std::cout << "position" << _pos.x << "," << _pos.y << "," << _pos.z << "\n";
    std::cout << "direction" << _dir.x << "," << _dir.y << "," << _dir.z << "\n";
    std::cout << "up vector" << _y.x << "," << _y.y << "," << _y.z << "\n";
    std::cout << "x axis" << _x.x << "," << _x.y << "," << _x.z << std::endl;
}
