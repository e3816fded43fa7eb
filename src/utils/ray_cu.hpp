#pragma once

#include "utils/point_cu.hpp"
#include "utils/vec3_cu.hpp"

/// A ray: origin and direction (the direction is not normalised here).
struct Ray_cu
{
    Point_cu _pos;
    Vec3_cu _dir;

    Ray_cu() : _pos(), _dir() {}
    Ray_cu(const Point_cu& pos, const Vec3_cu& dir) : _pos(pos), _dir(dir) {}

    /// The point _pos + t * _dir.
    Point_cu operator()(float t) const { return _pos + _dir * t; }
};
