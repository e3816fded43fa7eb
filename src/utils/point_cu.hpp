/*
 * Single-precision position arithmetic in which the operand types decide the result: the
 * difference of two points is a displacement, while a point moved by a displacement stays a point.
 * Converting from Vec3_cu has to be written out, and the way back is to_vec3, so neither type
 * turns into the other unnoticed. Lengths and the finiteness test are left to Vec3_cu.
 */
#pragma once

#include "utils/vec3_cu.hpp"

#include <cassert>

/// A position in 3D. Kept distinct from Vec3_cu so that Transfo applies the translation only to
/// points.
struct Point_cu
{
    float x, y, z;

    Point_cu() : x(0.f), y(0.f), z(0.f) {}
    Point_cu(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit Point_cu(const Vec3_cu& v) : x(v.x), y(v.y), z(v.z) {}

    Vec3_cu to_vec3() const { return Vec3_cu(x, y, z); }

    Vec3_cu operator-(const Point_cu& p) const { return Vec3_cu(x - p.x, y - p.y, z - p.z); }
    Point_cu operator+(const Vec3_cu& v) const { return Point_cu(x + v.x, y + v.y, z + v.z); }
    Point_cu operator-(const Vec3_cu& v) const { return Point_cu(x - v.x, y - v.y, z - v.z); }

    // Weighted sums of points (centroids, interpolation).
    Point_cu operator+(const Point_cu& p) const { return Point_cu(x + p.x, y + p.y, z + p.z); }
    // Weights must add up to 1 for a sum to be a position that doesn't depend on the origin: (0,
    // 0, 0) + (2, 4, 6), divided by 2, gives the midpoint (1, 2, 3).
    Point_cu operator*(float s) const { return Point_cu(x * s, y * s, z * s); }
    Point_cu operator/(float s) const { return Point_cu(x / s, y / s, z / s); }

    Point_cu& operator+=(const Vec3_cu& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Point_cu& operator-=(const Vec3_cu& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }

    // Exact comparison without tolerance; a point with a NaN coordinate differs even from itself.
    bool operator==(const Point_cu& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point_cu& p) const { return !(*this == p); }

    float& operator[](int i)
    {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    float operator[](int i) const
    {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    float distance(const Point_cu& p) const { return (*this - p).norm(); }

    bool is_finite() const { return to_vec3().is_finite(); }
};
