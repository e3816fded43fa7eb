#pragma once

#include "utils/mat3_cu.hpp"
#include "utils/point_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <cassert>
#include <cmath>

/// 4 by 4 float matrix, row-major: element (r, c) is m[4r + c], translation in m[3], m[7], m[11].
/// Used as a frame, its first three columns are the images of the local axes and its fourth the
/// origin. OpenGL reads column-major arrays: load transpose().m, never m directly.
struct Transfo
{
    float m[16];

    /// The identity.
    Transfo() : m{1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f} {}

    Transfo(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
            float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33)
        : m{a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33}
    {
    }

    /// Upper-left block r, translation t, last row (0, 0, 0, 1).
    Transfo(const Mat3_cu& r, const Vec3_cu& t)
        : m{r.m[0], r.m[1], r.m[2], t.x, r.m[3], r.m[4], r.m[5], t.y,
            r.m[6], r.m[7], r.m[8], t.z, 0.f,    0.f,    0.f,    1.f}
    {
    }

    explicit Transfo(const Mat3_cu& r) : Transfo(r, Vec3_cu()) {}

    static Transfo identity() { return Transfo(); }

    static Transfo translate(const Vec3_cu& v) { return Transfo(Mat3_cu(), v); }
    static Transfo translate(float x, float y, float z) { return translate(Vec3_cu(x, y, z)); }

    static Transfo scale(const Vec3_cu& v)
    {
        return Transfo(v.x, 0.f, 0.f, 0.f, 0.f, v.y, 0.f, 0.f, 0.f, 0.f, v.z, 0.f, 0.f, 0.f, 0.f,
                       1.f);
    }
    static Transfo scale(float s) { return scale(Vec3_cu(s, s, s)); }

    /// Rotation of angle radians about an axis through the origin (right-hand rule).
    static Transfo rotate(const Vec3_cu& axis, float angle)
    {
        const Vec3_cu a = axis * (1.f / axis.norm());
        const float c = std::cos(angle), s = std::sin(angle), t = 1.f - c;
        const float x = a.x, y = a.y, z = a.z;
        return Transfo(Mat3_cu(x * x * t + c, x * y * t - z * s, x * z * t + y * s, //
                               x * y * t + z * s, y * y * t + c, y * z * t - x * s, //
                               x * z * t - y * s, y * z * t + x * s, z * z * t + c),
                       Vec3_cu());
    }

    /// Rotation about an axis through center: translate(center) * rotation * translate(-center).
    static Transfo rotate(const Vec3_cu& center, const Vec3_cu& axis, float angle)
    {
        Transfo r = rotate(axis, angle);
        r.set_translation(center - r.get_mat3() * center);
        return r;
    }
    static Transfo rotate(const Point_cu& center, const Vec3_cu& axis, float angle)
    {
        return rotate(center.to_vec3(), axis, angle);
    }

    float& operator()(int r, int c)
    {
        assert(r >= 0 && r < 4 && c >= 0 && c < 4);
        return m[4 * r + c];
    }
    float operator()(int r, int c) const
    {
        assert(r >= 0 && r < 4 && c >= 0 && c < 4);
        return m[4 * r + c];
    }

    Mat3_cu get_mat3() const
    {
        return Mat3_cu(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
    }
    Vec3_cu get_translation() const { return Vec3_cu(m[3], m[7], m[11]); }
    /// The origin of the frame as a point.
    Point_cu get_org() const { return Point_cu(m[3], m[7], m[11]); }

    void set_mat3(const Mat3_cu& r)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[4 * i + j] = r.m[3 * i + j];
    }
    void set_translation(const Vec3_cu& t)
    {
        m[3] = t.x;
        m[7] = t.y;
        m[11] = t.z;
    }

    /// Images of the local axes (the first three columns).
    Vec3_cu x() const { return Vec3_cu(m[0], m[4], m[8]); }
    Vec3_cu y() const { return Vec3_cu(m[1], m[5], m[9]); }
    Vec3_cu z() const { return Vec3_cu(m[2], m[6], m[10]); }

    /// Full 4 by 4 product, the last row included.
    Transfo operator*(const Transfo& o) const
    {
        Transfo r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[4 * i + j] = m[4 * i] * o.m[j] + m[4 * i + 1] * o.m[4 + j] +
                                 m[4 * i + 2] * o.m[8 + j] + m[4 * i + 3] * o.m[12 + j];
        return r;
    }

    /// Translation included, no division by a fourth coordinate.
    Point_cu operator*(const Point_cu& p) const
    {
        return Point_cu(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                        m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                        m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
    }

    /// The upper-left block only: no translation.
    Vec3_cu operator*(const Vec3_cu& v) const
    {
        return Vec3_cu(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                       m[8] * v.x + m[9] * v.y + m[10] * v.z);
    }

    bool operator==(const Transfo& o) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }
    bool operator!=(const Transfo& o) const { return !(*this == o); }

    bool is_finite() const
    {
        for (float v : m)
            if (!std::isfinite(v)) return false;
        return true;
    }

    Transfo transpose() const
    {
        return Transfo(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14],
                       m[3], m[7], m[11], m[15]);
    }

    /// Affine inverse; assumes the last row is (0, 0, 0, 1). No test for a zero determinant.
    Transfo fast_invert() const;

    /// General 4 by 4 inverse by cofactors (for projective matrices).
    Transfo full_invert() const;

    /// The same inverse of 16 floats in either storage order (inverse and transpose
    /// commute); false, with `out` untouched, when the matrix is singular.
    static bool invert_4x4(const float* in, float* out);
};
