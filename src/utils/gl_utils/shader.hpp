#pragma once

#include "utils/gl_utils/gl_includes.hpp"

#include <map>
#include <string>

/// Reads a whole text file into a new NUL-terminated buffer to be released with
/// free(); null when `path` is null, the file can't be read or it is empty.
char* text_file_read(const char* path);

class Shader;

/// A shader of `type` compiled from `src`, a source built into the program: one that does
/// not compile stops the program (assertion "false", after the compiler's log).
Shader compiled_shader(GLuint type, const char* src);

/// Owns one GLSL shader object and the preprocessor defines put in front of
/// its source at the next compilation. It cannot be copied; a move hands the
/// shader over and leaves the moved-from object owning nothing (name 0).
class Shader
{
public:
    /// Creates an empty shader object of `type` (vertex, geometry or fragment).
    explicit Shader(GLuint type);

    /// Creates the shader and compiles the file's text (with no defines), as
    /// load_file() reads it. An unreadable file is reported and leaves the
    /// shader uncompiled.
    Shader(const std::string& file, GLuint type);

    ~Shader();

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    Shader(Shader&& other) noexcept;
    /// Deletes the shader this object owned, then takes other's.
    Shader& operator=(Shader&& other) noexcept;

    /// Records "#define name value" for the next compilation; a name recorded
    /// again gets the new value.
    void add_define(const std::string& name, const std::string& value);

    /// Reads the file with the files it includes (read_shader_file()) and
    /// compiles it; 0 when it can't be read or doesn't compile.
    int load_file(const std::string& file) const;

    /// Compiles `src` with the recorded defines in front; 1 if it compiled.
    int load_source(const char* src) const;

    /// GL_COMPILE_STATUS (1 once compiled).
    int get_status() const;

    GLuint get_type() const { return _type; }

    operator GLuint() const { return _id; }

private:
    GLuint _id;
    GLenum _type;
    std::map<std::string, std::string> _defines;
};
