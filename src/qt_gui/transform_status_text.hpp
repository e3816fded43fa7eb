#pragma once

#include "qt_gui/eio_selection.hpp"

#include <QString>

/// The status line of a keyboard transform: the mode ("Translation | ", "Rotation| ",
/// "Scale | "), "local " for an axis of the selection frame, the axis ("x: ", "y: ", "z: ", or
/// without constraint "x/y/z: " while scaling and "local view x/y: " otherwise), then the value
/// with six significant digits, or "undef".
QString transform_status_text(EIO_Selection::Move_t mode, EIO_Selection::Axis_t axis, float value,
                              bool undefined);
