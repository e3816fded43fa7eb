/*
 * Wraps an OpenGL program object from creation to deletion. The usual order is to attach shaders,
 * bind attribute locations, link, make the program current and then set uniforms. A name of 0
 * stands for "none", both for the program and for the recorded shaders, and the move operations
 * and delete_program rely on that. The uniform setters share one path: set_at looks the name up
 * and runs the matching OpenGL call if the uniform is active.
 */
#include "utils/gl_utils/shader_prog.hpp"

#include "utils/gl_utils/glassert.hpp"

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

Shader_prog::Shader_prog() : _vs_id(0), _gs_id(0), _fs_id(0)
{
    _id = glCreateProgram();
}

Shader_prog::Shader_prog(const Shader& vs, const Shader& fs) : _vs_id(0), _gs_id(0), _fs_id(0)
{
    _id = glCreateProgram();
    // Literal stage values: the assertion text is the one the report shows.
    if (vs.get_type() != GL_VERTEX_SHADER) {
        std::cerr << "Expected a vertex shader !" << std::endl;
        assert(vs.get_type() == 0x8B31);
    }
    if (fs.get_type() != GL_FRAGMENT_SHADER) {
        std::cerr << "Expected a fragment shader !" << std::endl;
        assert(fs.get_type() == 0x8B30);
    }
    // A shader that didn't compile is not attached and raises no error here; the caller learns of
    // it from link() or get_status().
    set_shader(vs);
    set_shader(fs);
}

Shader_prog::~Shader_prog()
{
    delete_program();
}

// Zeroing the source's names makes its destructor do nothing, so the program is deleted once.
Shader_prog::Shader_prog(Shader_prog&& other) noexcept
    : _id(std::exchange(other._id, 0u)), _vs_id(std::exchange(other._vs_id, 0u)),
      _gs_id(std::exchange(other._gs_id, 0u)), _fs_id(std::exchange(other._fs_id, 0u))
{
}

Shader_prog& Shader_prog::operator=(Shader_prog&& other) noexcept
{
    // Without this test a self-move would delete the program and leave the object empty.
    if (this != &other) {
        delete_program();
        _id = std::exchange(other._id, 0u);
        _vs_id = std::exchange(other._vs_id, 0u);
        _gs_id = std::exchange(other._gs_id, 0u);
        _fs_id = std::exchange(other._fs_id, 0u);
    }
    return *this;
}

void Shader_prog::delete_program()
{
    // Covers moved-from objects and a repeated call, since the names are zeroed at the end.
    if (_id == 0) return;
    // Detaching comes before the deletion, while the program name is still valid. A shader already
    // marked for deletion is freed by OpenGL once nothing holds it attached.
    if (_vs_id != 0) glAssert(glDetachShader(_id, _vs_id));
    if (_fs_id != 0) glAssert(glDetachShader(_id, _fs_id));
    glAssert(glDeleteProgram(_id));
    _id = _vs_id = _gs_id = _fs_id = 0;
}

int Shader_prog::set_shader(const Shader& sh)
{
    // Stays null for a stage without a slot; such a shader is still attached below, just not
    // recorded.
    GLuint* slot = nullptr;
    switch (sh.get_type()) {
    case GL_VERTEX_SHADER:
        slot = &_vs_id;
        break;
    case GL_GEOMETRY_SHADER_EXT:
        slot = &_gs_id;
        break;
    case GL_FRAGMENT_SHADER:
        slot = &_fs_id;
        break;
    default:
        break;
    }

    if (sh.get_status() != 1) {
        if (slot) *slot = 0;
        return 0;
    }
    if (slot) *slot = sh;
    glAssert(glAttachShader(_id, sh));
    return 1;
}

int Shader_prog::set_shaders(const Shader& vs, const Shader& fs)
{
    // Both calls are made before the results are tested, so a failed vertex shader doesn't keep
    // the fragment shader from being attached.
    const int vs_ok = set_shader(vs);
    const int fs_ok = set_shader(fs);
    return (vs_ok == 1 && fs_ok == 1) ? 1 : 0;
}

int Shader_prog::link() const
{
    // A geometry shader alone doesn't count as something to link.
    if (_vs_id == 0 && _fs_id == 0) return 0;

    glAssert(glLinkProgram(_id));
    if (get_status() == 1) return 1;

    // A longer log is cut to fit. len excludes the terminating zero, so it is the exact length of
    // the string printed below.
    const GLsizei maxloglen = 4096;
    GLchar log[maxloglen];
    GLsizei len = 0;
    glAssert(glGetProgramInfoLog(_id, maxloglen, &len, log));
    std::cerr << "error : linking program \n";
    std::cerr << std::string(log, size_t(len)) << std::endl;
    std::cerr.flush();
    return 0;
}

int Shader_prog::get_status() const
{
    // Asked from OpenGL at each call rather than cached; it is 0 before the first link.
    GLint status = 0;
    glAssert(glGetProgramiv(_id, GL_LINK_STATUS, &status));
    return status;
}

int Shader_prog::use() const
{
    if (get_status() != 1) return 0;
    glAssert(glUseProgram(_id));
    return 1;
}

int Shader_prog::unuse()
{
    glAssert(glUseProgram(0));
    return 1;
}

int Shader_prog::currently_used()
{
    GLint id = 0;
    glAssert(glGetIntegerv(GL_CURRENT_PROGRAM, &id));
    return id;
}

int Shader_prog::get_max_attributes()
{
    GLint n = 0;
    glAssert(glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &n));
    return n;
}

GLint Shader_prog::uniform_location(const char* name) const
{
    // glUniform* writes to the current program, so with another one in use the value would land in
    // the wrong program.
    assert(Shader_prog::currently_used() == (int)_id);
    return glAssert_val(glGetUniformLocation(_id, name));
}

template <class Set> int Shader_prog::set_at(const char* name, Set set) const
{
    const GLint res = uniform_location(name);
    // OpenGL gives -1 for a name that is no active uniform.
    if (res == -1) return 0;
    set(res);
    return 1;
}

int Shader_prog::set_uniform(const char* name, int v0) const
{
    // The lambda runs before set_at returns, so capturing the arguments by reference is fine, here
    // and in the setters below.
    return set_at(name, [&](GLint res) { glAssert(glUniform1i(res, v0)); });
}

int Shader_prog::set_uniform(const char* name, int v0, int v1) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform2i(res, v0, v1)); });
}

int Shader_prog::set_uniform(const char* name, int v0, int v1, int v2) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform3i(res, v0, v1, v2)); });
}

int Shader_prog::set_uniform(const char* name, int v0, int v1, int v2, int v3) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform4i(res, v0, v1, v2, v3)); });
}

int Shader_prog::set_uniform(const char* name, GLsizei count, int* values) const
{
    // Sets count elements of an int array, not the components of one vector.
    return set_at(name, [&](GLint res) { glAssert(glUniform1iv(res, count, values)); });
}

// The argument type selects the OpenGL call: passing 1 instead of 1.f picks the int overload,
// which OpenGL rejects for a float uniform.
int Shader_prog::set_uniform(const char* name, float v0) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform1f(res, v0)); });
}

int Shader_prog::set_uniform(const char* name, float v0, float v1) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform2f(res, v0, v1)); });
}

int Shader_prog::set_uniform(const char* name, float v0, float v1, float v2) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform3f(res, v0, v1, v2)); });
}

int Shader_prog::set_uniform(const char* name, float v0, float v1, float v2, float v3) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform4f(res, v0, v1, v2, v3)); });
}

int Shader_prog::set_uniform(const char* name, GLsizei count, float* values) const
{
    return set_at(name, [&](GLint res) { glAssert(glUniform1fv(res, count, values)); });
}

// Reads 16 * count floats from values, so 2 matrices take 32.
int Shader_prog::set_mat4x4(const char* name, const float* values, GLsizei count,
                            bool is_row_major) const
{
    return set_at(
        name, [&](GLint res) { glAssert(glUniformMatrix4fv(res, count, is_row_major, values)); });
}

void Shader_prog::bind_attribute(const char* name, int index_attr)
{
    // clang-format off
    glAssert( glBindAttribLocation( _id, index_attr, name) );
    // clang-format on
}

int Shader_prog::get_attribute_location(const char* name)
{
    // Needs a linked program and reports the locations of that link; a bind_attribute made since
    // then doesn't show yet.
    return glAssert_val(glGetAttribLocation(_id, name));
}
