#pragma once

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/shader.hpp"

/// Owns one GLSL program. It records the names of the shaders attached through
/// it but doesn't own them: a Shader may be destroyed once the program is linked.
/// It cannot be copied; a move hands the program over and leaves the moved-from
/// object owning nothing (name 0, no shader recorded).
class Shader_prog
{
public:
    /// An empty program, no shader attached.
    Shader_prog();

    /// A program with a vertex and a fragment shader (each attached if it compiled).
    /// Shaders of the wrong stage stop the program.
    Shader_prog(const Shader& vs, const Shader& fs);

    ~Shader_prog();

    Shader_prog(const Shader_prog&) = delete;
    Shader_prog& operator=(const Shader_prog&) = delete;
    Shader_prog(Shader_prog&& other) noexcept;
    /// Deletes the program this object owned, then takes other's.
    Shader_prog& operator=(Shader_prog&& other) noexcept;

    /// Attaches a compiled shader and records it in the slot of its stage: 1.
    /// An uncompiled one only clears that slot: 0.
    int set_shader(const Shader& sh);

    /// set_shader on both; 1 only when both were attached.
    int set_shaders(const Shader& vs, const Shader& fs);

    /// Links; 0 without linking when neither a vertex nor a fragment shader is
    /// recorded, 0 with the log on the error stream when the link fails.
    int link() const;

    /// GL_LINK_STATUS.
    int get_status() const;

    /// Makes the program current if it is linked (1); otherwise changes nothing (0).
    int use() const;

    static int unuse();
    static int currently_used();
    static int get_max_attributes();

    // Uniform setters: the program must be current. A name that is no active
    // uniform (the compiler may drop unused ones) returns 0 silently.
    int set_uniform(const char* name, int v0) const;
    int set_uniform(const char* name, int v0, int v1) const;
    int set_uniform(const char* name, int v0, int v1, int v2) const;
    int set_uniform(const char* name, int v0, int v1, int v2, int v3) const;
    int set_uniform(const char* name, GLsizei count, int* values) const;
    int set_uniform(const char* name, float v0) const;
    int set_uniform(const char* name, float v0, float v1) const;
    int set_uniform(const char* name, float v0, float v1, float v2) const;
    int set_uniform(const char* name, float v0, float v1, float v2, float v3) const;
    int set_uniform(const char* name, GLsizei count, float* values) const;
    /// `count` 4x4 matrices, transposed by OpenGL when `is_row_major`.
    int set_mat4x4(const char* name, const float* values, GLsizei count, bool is_row_major) const;

    /// Takes effect at the next link.
    void bind_attribute(const char* name, int index_attr);

    /// -1 when the program has no such active attribute.
    int get_attribute_location(const char* name);

    /// Read directly by callers (attribute queries, geometry-shader parameters).
    GLuint _id;

private:
    /// Location of the uniform; the program must be current.
    GLint uniform_location(const char* name) const;
    /// Calls set(location) for the uniform: 1, or 0 without a call when the program has no
    /// such active uniform.
    template <class Set> int set_at(const char* name, Set set) const;
    /// Detaches the recorded shaders and deletes the program, if this object owns one.
    void delete_program();

    GLuint _vs_id;
    GLuint _gs_id;
    GLuint _fs_id;
};
