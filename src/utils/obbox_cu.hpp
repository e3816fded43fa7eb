#pragma once

#include "utils/bbox_cu.hpp"
#include "utils/point_cu.hpp"
#include "utils/transfo.hpp"

#include <vector>

/// Oriented box: _bb is expressed in the local coordinates of the frame _tr (a point p lies in the
/// box when _tr.fast_invert() * p lies in _bb).
struct OBBox_cu
{
    BBox_cu _bb;
    Transfo _tr;

    OBBox_cu() : _bb(), _tr() {}
    OBBox_cu(const BBox_cu& bb, const Transfo& tr) : _bb(bb), _tr(tr) {}

    /// The corners of _bb in BBox_cu::get_corners order, each mapped by _tr as a point.
    void get_corners(std::vector<Point_cu>& list) const
    {
        _bb.get_corners(list);
        for (Point_cu& p : list)
            p = _tr * p;
    }
};
