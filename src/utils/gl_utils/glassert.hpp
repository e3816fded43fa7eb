#pragma once

// Guarded OpenGL calls: every GL call of the program goes through one of the
// two macros below, so that the first OpenGL error stops the program with the
// call that raised it (or the next guarded call after an unguarded one).
//
//   glAssert(glEnable(GL_BLEND));               // statement form
//   GLuint id = glAssert_val(glCreateShader(t)); // value form, yields the result
//
//   bool ok = glAssert_alloc(glTexImage3D(...));  // allocation, may run out of memory
//
// The statement form reports the statement as the compiler sees it after macro
// expansion (GL constants as hexadecimal literals, GLEW entry points under their
// pointer names); the value form reports "code".

#include "utils/gl_utils/gl_includes.hpp"

#include <cassert>

namespace Gl_assert {

/// Writes the four-line report of a failed guarded call on the standard error stream.
void report_error(const char* file, int line, const char* code, GLenum error);

} // namespace Gl_assert

// Two levels so that the argument is macro-expanded before it is turned into text.
#define GL_ASSERT_STRINGIFY_EXPANDED(x) #x
#define GL_ASSERT_STRINGIFY(x) GL_ASSERT_STRINGIFY_EXPANDED(x)

#define glAssert(x)                                                                                \
    do {                                                                                           \
        x;                                                                                         \
        const GLenum gl_assert_error_ = glGetError();                                              \
        if (gl_assert_error_ != GL_NO_ERROR) {                                                     \
            Gl_assert::report_error(__FILE__, __LINE__, GL_ASSERT_STRINGIFY(x), gl_assert_error_); \
            assert(false);                                                                         \
        }                                                                                          \
    } while (0)

// A statement expression keeps the assertion at the call site, so its report
// names the caller's file, line and function like the statement form does.
#define glAssert_val(x)                                                                            \
    __extension__({                                                                                \
        auto gl_assert_value_ = (x);                                                               \
        const GLenum gl_assert_error_ = glGetError();                                              \
        if (gl_assert_error_ != GL_NO_ERROR) {                                                     \
            Gl_assert::report_error(__FILE__, __LINE__, "code", gl_assert_error_);                 \
            assert(false);                                                                         \
        }                                                                                          \
        gl_assert_value_;                                                                          \
    })

// An allocation that may fail for want of memory: yields false on GL_OUT_OF_MEMORY, so that the
// caller can fall back; any other error stops the program like glAssert.
#define glAssert_alloc(x)                                                                          \
    __extension__({                                                                                \
        x;                                                                                         \
        const GLenum gl_assert_error_ = glGetError();                                              \
        if (gl_assert_error_ != GL_NO_ERROR && gl_assert_error_ != GL_OUT_OF_MEMORY) {             \
            Gl_assert::report_error(__FILE__, __LINE__, GL_ASSERT_STRINGIFY(x), gl_assert_error_); \
            assert(false);                                                                         \
        }                                                                                          \
        gl_assert_error_ == GL_NO_ERROR;                                                           \
    })
