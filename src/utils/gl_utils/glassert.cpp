#include "utils/gl_utils/glassert.hpp"

#include <cstdio>

namespace Gl_assert {

void report_error(const char* file, int line, const char* code, GLenum error)
{
    // gluErrorString returns null for codes GLU does not know (e.g. GL_CONTEXT_LOST);
    // streaming a null pointer would put std::cerr in a failed state for the rest
    // of the run, so go through stdio and never pass it null.
    const GLubyte* glu_text = gluErrorString(error);
    const char* message = glu_text ? reinterpret_cast<const char*>(glu_text) : "unknown error";
    std::fprintf(stderr, "OpenGL error : %s\nline : %d\nSource code : %s\nMessage : %s(%u)\n", file,
                 line, code, message, static_cast<unsigned>(error));
    std::fflush(stderr);
}

} // namespace Gl_assert
