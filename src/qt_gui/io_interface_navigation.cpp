#include "qt_gui/io_interface.hpp"

// Camera navigation about the viewport's pivot is not built yet: the handlers already call these
// steps where the camera is to move, and the camera stays where it is meanwhile.

void IO_interface::do_camera_rot_turntable(int, int) {}
void IO_interface::do_camera_straff(int, int) {}
void IO_interface::do_camera_zoom(int) {}
void IO_interface::do_camera_key(QKeyEvent*) {}
void IO_interface::front_view() {}
void IO_interface::rear_view() {}
void IO_interface::right_view() {}
void IO_interface::left_view() {}
void IO_interface::top_view() {}
void IO_interface::bottom_view() {}
void IO_interface::adjust_ortho_zoom() {}
void IO_interface::adjust_perspective_pos() {}
