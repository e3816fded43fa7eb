/*
 * Maps the axis mode of a keyboard transform to a direction and a line colour: world modes ignore
 * the frame, local modes read its columns, and anything else takes the view direction and black.
 */
#include "qt_gui/axis_constraint.hpp"

using namespace EIO_Selection;

namespace Axis_constraint {

Vec3_cu direction(Axis_t mode, const Transfo& frame, const Vec3_cu& view_dir)
{
    switch (mode) {
    case GX:
        return Vec3_cu::unit_x();
    case GY:
        return Vec3_cu::unit_y();
    case GZ:
        return Vec3_cu::unit_z();
    case LX:
        return frame.x().normalized_or(Vec3_cu::unit_x());
    case LY:
        return frame.y().normalized_or(Vec3_cu::unit_y());
    case LZ:
        return frame.z().normalized_or(Vec3_cu::unit_z());
    case VIEW_PLANE:
    default:
        return view_dir.normalized_or(Vec3_cu::unit_z());
    }
}

// World and local modes of an axis share a colour, so only is_local tells GX from LX.
Color color(Axis_t mode)
{
    switch (mode) {
    case GX:
    case LX:
        return Color(0.82f, 0.4f, 0.4f, 1.f);
    case GY:
    case LY:
        return Color(0.4f, 0.82f, 0.4f, 1.f);
    case GZ:
    case LZ:
        return Color(0.4f, 0.4f, 0.82f, 1.f);
    case VIEW_PLANE:
    default:
        return Color(0.f, 0.f, 0.f, 1.f);
    }
}

bool is_local(Axis_t mode)
{
    return mode == LX || mode == LY || mode == LZ;
}

} // namespace Axis_constraint
