#pragma once

// Leaks inside the GL driver, the window system and Qt are not the program's: the test programs
// and the editor started by the end-to-end test ignore them.
inline const char* qv_lsan_suppressions()
{
    return "leak:libGLX_mesa\n"
           "leak:libGLX.so\n"
           "leak:libGL.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libQt5\n"
           "leak:libfontconfig\n"
           "leak:libxcb\n"
           "leak:libX11\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libgobject\n";
}
