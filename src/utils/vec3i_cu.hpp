#pragma once

/// Three ints: a grid resolution or a cell index.
struct Vec3i_cu
{
    int x, y, z;

    Vec3i_cu() : x(0), y(0), z(0) {}
    Vec3i_cu(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}

    Vec3i_cu operator+(const Vec3i_cu& v) const { return Vec3i_cu(x + v.x, y + v.y, z + v.z); }
    Vec3i_cu operator-(const Vec3i_cu& v) const { return Vec3i_cu(x - v.x, y - v.y, z - v.z); }

    bool operator==(const Vec3i_cu& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3i_cu& v) const { return !(*this == v); }

    /// Number of cells of a grid of this resolution.
    int product() const { return x * y * z; }
};
