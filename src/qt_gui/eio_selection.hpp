#pragma once

/// Settings of the selection and manipulation controllers that the tool bar and the viewports
/// pass around.
namespace EIO_Selection {

/// The transformation a keyboard transform is running.
enum Move_t { TRANSLATE = 0, ROTATE = 1, SCALE = 2, NO_MOVE = 3 };

/// Orientation of the gizmo and of the local axes.
enum Dir_t {
    GLOBAL = 0,
    LOCAL = 1, ///< the initial orientation
    NORMAL = 2,
    VIEW = 3 ///< the camera's frame
};

/// Origin of the gizmo and of the keyboard transforms.
enum Pivot_t {
    COG = 0,   ///< the mean of the selected elements' origins
    ACTIVE = 1 ///< the active element's origin
};

/// Axis constraint of the keyboard transforms.
enum Axis_t { GX = 0, LX = 1, GY = 2, LY = 3, GZ = 4, LZ = 5, VIEW_PLANE = 6 };

} // namespace EIO_Selection
