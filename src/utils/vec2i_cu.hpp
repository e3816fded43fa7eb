/*
 * Componentwise integer arithmetic and comparison on a pair that starts at (0, 0); sums and
 * differences must stay within the range of int.
 */
#pragma once

/// Two ints: a pixel position.
struct Vec2i_cu
{
    int x, y;

    Vec2i_cu() : x(0), y(0) {}
    Vec2i_cu(int x_, int y_) : x(x_), y(y_) {}

    Vec2i_cu operator+(const Vec2i_cu& v) const { return Vec2i_cu(x + v.x, y + v.y); }
    Vec2i_cu operator-(const Vec2i_cu& v) const { return Vec2i_cu(x - v.x, y - v.y); }

    bool operator==(const Vec2i_cu& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2i_cu& v) const { return !(*this == v); }
};
