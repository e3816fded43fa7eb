/*
 * Builds GLSL shader objects from files or strings. load_file() gathers the text and hands it to
 * load_source(), which puts the recorded defines in front, compiles, and asks get_status() for the
 * outcome; both return 1 or 0 and write the reason for a failure to the error stream. Defines must
 * therefore be added before the load call, and each new source replaces the earlier one.
 */
#include "utils/gl_utils/shader.hpp"

#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/shader_file_read.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

char* text_file_read(const char* path)
{
    if (path == nullptr) return nullptr;
    // A directory opens in read mode too, measures as a huge size and reads as
    // nothing: only regular files are text.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    FILE* file = std::fopen(path, "rt");
    if (file == nullptr) return nullptr;

    char* content = nullptr;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        // A negative size is a failed measure.
        if (size > 0) {
            content = static_cast<char*>(std::malloc(size_t(size) + 1));
            if (content != nullptr) {
                const size_t count = std::fread(content, 1, size_t(size), file);
                // Text mode can shorten line ends on some platforms, so fread may return less than
                // size; the terminator goes after the bytes really read.
                content[count] = '\0';
                // Nothing read is no text, like an empty file.
                if (count == 0) {
                    std::free(content);
                    content = nullptr;
                }
            }
        }
    }
    std::fclose(file);
    return content;
}

Shader::Shader(GLuint type) : _type(type)
{
    _id = glAssert_val(glCreateShader(_type));
}

Shader::Shader(const std::string& file, GLuint type) : _type(type)
{
    _id = glAssert_val(glCreateShader(_type));
    load_file(file);
}

Shader::~Shader()
{
    // OpenGL delays the deletion while the shader is still attached to a program.
    if (_id != 0) glAssert(glDeleteShader(_id));
}

Shader::Shader(Shader&& other) noexcept
    : _id(std::exchange(other._id, 0u)), _type(other._type), _defines(std::move(other._defines))
{
}

Shader& Shader::operator=(Shader&& other) noexcept
{
    if (this != &other) {
        if (_id != 0) glAssert(glDeleteShader(_id));
        _id = std::exchange(other._id, 0u);
        _type = other._type;
        _defines = std::move(other._defines);
    }
    return *this;
}

void Shader::add_define(const std::string& name, const std::string& value)
{
    _defines[name] = value;
}

int Shader::load_file(const std::string& file) const
{
    std::string text;
    const std::string error = read_shader_file(file, text);
    if (!error.empty()) {
        std::cerr << error << std::endl;
        return 0;
    }
    return load_source(text.c_str());
}

int Shader::load_source(const char* src) const
{
    assert(src != nullptr);
    std::string defines;
    // The map yields the defines in name order, not in the order recorded; one that uses another
    // still works, since macros expand where they are used.
    for (const auto& d : _defines)
        defines += "#define " + d.first + " " + d.second + "\n";

    // A "#version" directive must come before anything else, defines included:
    // send it first, then the defines, then the rest of the text with its line
    // numbers put back for the compiler's log.
    const std::string text(src);
    int nb_version_lines = 0;
    const size_t version_length = version_line_length(text, nb_version_lines);
    if (version_length == 0) {
        const char* file[2] = {defines.c_str(), src};
        glAssert(glShaderSource(_id, 2, file, 0));
    } else {
        // A version line that ends the text without a newline gets one, or the first define would
        // run into the directive.
        const std::string version =
            text.substr(0, version_length) + (text[version_length - 1] == '\n' ? "" : "\n");
        // GLSL versions differ on whether the line after "#line N" counts as N or N + 1, so the
        // value depends on the version text.
        const std::string head =
            defines + "#line " +
            std::to_string(line_directive_value(version, nb_version_lines + 1)) + "\n";
        // The offset found in text also fits src, as text is a byte copy of it.
        const char* parts[3] = {version.c_str(), head.c_str(), src + version_length};
        glAssert(glShaderSource(_id, 3, parts, 0));
    }
    glAssert(glCompileShader(_id));

    if (get_status() == 1) return 1;

    const GLsizei maxloglen = 4096;
    GLchar log[maxloglen];
    // Excludes the terminator once filled in, and gives an empty message if the query fails.
    GLsizei len = 0;
    glAssert(glGetShaderInfoLog(_id, maxloglen, &len, log));
    std::cerr << "error : shader compilation :"
              << "" << std::endl;
    std::cerr << std::string(log, size_t(len)) << std::endl;
    std::fflush(stderr);
    return 0;
}

Shader compiled_shader(GLuint type, const char* src)
{
    Shader sh(type);
    if (sh.load_source(src) == 0) assert(false);
    return sh;
}

int Shader::get_status() const
{
    // A failed query leaves 0, which reads as not compiled.
    GLint status = 0;
    glAssert(glGetShaderiv(_id, GL_COMPILE_STATUS, &status));
    return status;
}
