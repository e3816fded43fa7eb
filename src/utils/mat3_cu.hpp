#pragma once

#include "utils/vec3_cu.hpp"

#include <cassert>
#include <cmath>

/// 3 by 3 float matrix, row-major: element (r, c) is m[3r + c].
struct Mat3_cu
{
    float m[9];

    /// The identity.
    Mat3_cu() : m{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f} {}

    Mat3_cu(float a, float b, float c, float d, float e, float f, float g, float h, float i)
        : m{a, b, c, d, e, f, g, h, i}
    {
    }

    /// Matrix whose columns are x, y and z.
    Mat3_cu(const Vec3_cu& x, const Vec3_cu& y, const Vec3_cu& z)
        : m{x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z}
    {
    }

    static Mat3_cu identity() { return Mat3_cu(); }

    float& operator()(int r, int c)
    {
        assert(r >= 0 && r < 3 && c >= 0 && c < 3);
        return m[3 * r + c];
    }
    float operator()(int r, int c) const
    {
        assert(r >= 0 && r < 3 && c >= 0 && c < 3);
        return m[3 * r + c];
    }

    Vec3_cu col(int c) const { return Vec3_cu(m[c], m[3 + c], m[6 + c]); }
    Vec3_cu x() const { return col(0); }
    Vec3_cu y() const { return col(1); }
    Vec3_cu z() const { return col(2); }

    Vec3_cu operator*(const Vec3_cu& v) const
    {
        return Vec3_cu(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                       m[6] * v.x + m[7] * v.y + m[8] * v.z);
    }

    Mat3_cu operator*(const Mat3_cu& o) const
    {
        Mat3_cu r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[3 * i + j] =
                    m[3 * i] * o.m[j] + m[3 * i + 1] * o.m[3 + j] + m[3 * i + 2] * o.m[6 + j];
        return r;
    }

    bool operator==(const Mat3_cu& o) const
    {
        for (int i = 0; i < 9; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }
    bool operator!=(const Mat3_cu& o) const { return !(*this == o); }

    Mat3_cu transpose() const
    {
        return Mat3_cu(m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]);
    }

    float det() const
    {
        return m[0] * (m[4] * m[8] - m[5] * m[7]) + m[1] * (m[5] * m[6] - m[3] * m[8]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    }

    /// A copy whose columns are each divided by their own length (removes a frame's scale).
    Mat3_cu normalized() const
    {
        return Mat3_cu(x().normalized(), y().normalized(), z().normalized());
    }

    /// Orthonormal basis whose first column is v normalised. The branch on |n.x| > |n.y| keeps the
    /// second column away from a near-zero length. A zero (or non-finite) v has no direction: it
    /// gives the identity basis rather than NaN frames.
    static Mat3_cu coordinate_system(const Vec3_cu& v)
    {
        const Vec3_cu n = v * (1.f / v.norm());
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return identity();
        Vec3_cu w;
        if (std::fabs(n.x) > std::fabs(n.y))
            w = Vec3_cu(-n.z, 0.f, n.x) / std::sqrt(n.x * n.x + n.z * n.z);
        else
            w = Vec3_cu(0.f, n.z, -n.y) / std::sqrt(n.y * n.y + n.z * n.z);
        return Mat3_cu(n, w, n.cross(w));
    }
};
