/*
 * Assembles the line in one string, so the order of the appends is the order of the text: mode,
 * frame, axis, value.
 */
#include "qt_gui/transform_status_text.hpp"

#include "qt_gui/axis_constraint.hpp"

using namespace EIO_Selection;

QString transform_status_text(Move_t mode, Axis_t axis, float value, bool undefined)
{
    QString text;
    switch (mode) {
    case TRANSLATE:
        text += "Translation | ";
        break;
    case ROTATE:
        text += "Rotation| ";
        break;
    case SCALE:
        text += "Scale | ";
        break;
    case NO_MOVE:
        break;
    }
    if (Axis_constraint::is_local(axis)) text += "local ";
    switch (axis) {
    case GX:
    case LX:
        text += "x: ";
        break;
    case GY:
    case LY:
        text += "y: ";
        break;
    case GZ:
    case LZ:
        text += "z: ";
        break;
    case VIEW_PLANE:
        text += mode == SCALE ? "x/y/z: " : "local view x/y: ";
        break;
    }
    // The 'g' format drops trailing zeros and switches to an exponent for large numbers: 0.5 gives
    // "0.5", 1234567 gives "1.23457e+06".
    text += undefined ? QString("undef") : QString::number(double(value), 'g', 6);
    return text;
}
