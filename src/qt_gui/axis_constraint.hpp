#pragma once

#include "qt_gui/eio_selection.hpp"
#include "utils/color.hpp"
#include "utils/point_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec3_cu.hpp"

/// The guide line a keyboard transform draws along its constraint axis.
struct Axis_line
{
    Axis_line() : show(false), dir(), org(), color(0.f, 0.f, 0.f, 1.f) {}

    bool show;
    Vec3_cu dir;  ///< unit direction
    Point_cu org; ///< a point of the line
    Color color;
};

/// What an axis constraint of the keyboard transforms means: its direction and its colour.
namespace Axis_constraint {

/// Unit direction of a mode: a world axis, a column of the selection frame, or the viewing
/// direction for VIEW_PLANE. A local axis of zero length (a frame scaled flat) gives its world
/// axis instead, so the direction is always usable.
Vec3_cu direction(EIO_Selection::Axis_t mode, const Transfo& frame, const Vec3_cu& view_dir);

/// Line colour of a mode: reddish for x, greenish for y, bluish for z, black without constraint.
Color color(EIO_Selection::Axis_t mode);

bool is_local(EIO_Selection::Axis_t mode);

} // namespace Axis_constraint
