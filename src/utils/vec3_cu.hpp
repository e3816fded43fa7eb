/*
 * Componentwise float arithmetic plus the dot and cross products that lengths and directions are
 * built from. The length is the root of a vector's dot product with itself, and normalising
 * multiplies by its reciprocal. Nothing here throws on a degenerate vector: non-finite values flow
 * through the results, and is_finite is what detects them, as normalized_or does to choose its
 * fallback.
 */
#pragma once

#include <cassert>
#include <cmath>

/// A direction or displacement in 3D (single precision).
struct Vec3_cu
{
    float x, y, z;

    Vec3_cu() : x(0.f), y(0.f), z(0.f) {}
    Vec3_cu(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static Vec3_cu zero() { return Vec3_cu(0.f, 0.f, 0.f); }
    static Vec3_cu unit_x() { return Vec3_cu(1.f, 0.f, 0.f); }
    static Vec3_cu unit_y() { return Vec3_cu(0.f, 1.f, 0.f); }
    static Vec3_cu unit_z() { return Vec3_cu(0.f, 0.f, 1.f); }

    Vec3_cu operator+(const Vec3_cu& v) const { return Vec3_cu(x + v.x, y + v.y, z + v.z); }
    Vec3_cu operator-(const Vec3_cu& v) const { return Vec3_cu(x - v.x, y - v.y, z - v.z); }
    Vec3_cu operator-() const { return Vec3_cu(-x, -y, -z); }
    Vec3_cu operator*(float s) const { return Vec3_cu(x * s, y * s, z * s); }
    Vec3_cu operator/(float s) const { return Vec3_cu(x / s, y / s, z / s); }

    Vec3_cu& operator+=(const Vec3_cu& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vec3_cu& operator-=(const Vec3_cu& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vec3_cu& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vec3_cu& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Exact comparison: 0 equals -0, and a NaN component makes a vector differ from itself.
    bool operator==(const Vec3_cu& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3_cu& v) const { return !(*this == v); }

    // The reference allows writing a component by its index, 0 for x, 1 for y and 2 for z; the
    // range is checked only where asserts are enabled.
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

    float dot(const Vec3_cu& v) const { return x * v.x + y * v.y + z * v.z; }

    // Follows the right-hand rule: unit_x().cross(unit_y()) is unit_z(), and swapping the operands
    // flips the sign. Parallel vectors give zero, which has no direction to normalise.
    Vec3_cu cross(const Vec3_cu& v) const
    {
        return Vec3_cu(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    float norm() const { return std::sqrt(dot(*this)); }
    // Saves the square root where lengths are only compared; compare it with a squared limit.
    float norm_squared() const { return dot(*this); }

    /// The zero vector gives non-finite components: callers test the length first when it matters.
    Vec3_cu normalized() const { return (*this) * (1.f / norm()); }
    void normalize() { *this = normalized(); }

    /// The unit vector of this direction, or `fallback` when it has none (zero, too small to
    /// normalise in single precision, or not finite).
    Vec3_cu normalized_or(const Vec3_cu& fallback) const
    {
        // Tests the result instead of the length. For a zero vector 1 / 0 is infinite and 0 times
        // infinity is NaN, so the fallback is returned; (1e-30, 0, 0) ends there too, as its
        // square underflows to zero.
        const Vec3_cu n = normalized();
        return n.is_finite() ? n : fallback;
    }

    bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

// Allows the factor on the left, as in 2.f * v, which a member operator can't provide.
inline Vec3_cu operator*(float s, const Vec3_cu& v)
{
    return v * s;
}
