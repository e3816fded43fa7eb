#pragma once

#include "utils/point_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <cfloat>
#include <vector>

/// Axis-aligned box. The default box is empty (pmin = +FLT_MAX, pmax = -FLT_MAX) so that the first
/// point added makes it that point.
struct BBox_cu
{
    Point_cu pmin, pmax;

    BBox_cu() : pmin(FLT_MAX, FLT_MAX, FLT_MAX), pmax(-FLT_MAX, -FLT_MAX, -FLT_MAX) {}
    BBox_cu(const Point_cu& min, const Point_cu& max) : pmin(min), pmax(max) {}

    /// True when no point lies in the box (pmin > pmax on some axis), e.g. the default box.
    bool is_empty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }

    /// Strict comparisons: a NaN coordinate leaves its axis unchanged.
    void add_point(const Point_cu& p)
    {
        if (p.x < pmin.x) pmin.x = p.x;
        if (p.y < pmin.y) pmin.y = p.y;
        if (p.z < pmin.z) pmin.z = p.z;
        if (p.x > pmax.x) pmax.x = p.x;
        if (p.y > pmax.y) pmax.y = p.y;
        if (p.z > pmax.z) pmax.z = p.z;
    }

    Vec3_cu lengths() const { return pmax - pmin; }

    /// Corner i takes x from pmax when bit 0 of i is set, y for bit 1, z for bit 2. Each coordinate
    /// is picked, not interpolated, so the empty box gives no NaN and corner 7 is exactly pmax.
    Point_cu corner(int i) const
    {
        return Point_cu((i & 1) ? pmax.x : pmin.x, (i & 2) ? pmax.y : pmin.y,
                        (i & 4) ? pmax.z : pmin.z);
    }

    void get_corners(std::vector<Point_cu>& list) const
    {
        list.resize(8);
        for (int i = 0; i < 8; ++i)
            list[i] = corner(i);
    }
};
