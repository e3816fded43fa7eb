#pragma once

#include "utils/gl_utils/gl_includes.hpp"

/// Owns one 2D texture and the parameters it was made with. Building it sets
/// its sampling parameters without disturbing the caller's 2D binding; storage
/// is allocated separately, with the texture bound. It cannot be copied; a move
/// hands the texture over and leaves the moved-from object owning nothing (name 0).
class GlTex2D
{
public:
    GlTex2D(int width, int height, int border, GLuint filter, GLuint wrap, GLenum internal_format);

    /// Unsized, GL_LINEAR, GL_CLAMP, RGBA.
    GlTex2D();

    ~GlTex2D();

    GlTex2D(const GlTex2D&) = delete;
    GlTex2D& operator=(const GlTex2D&) = delete;
    GlTex2D(GlTex2D&& other) noexcept;
    /// Deletes the texture this object owned, then takes other's.
    GlTex2D& operator=(GlTex2D&& other) noexcept;

    /// Binds to GL_TEXTURE_2D of the active unit.
    void bind();
    static void unbind();
    /// Name bound to GL_TEXTURE_2D of the active unit.
    static GLuint get_currently_bind();

    GLuint id() const { return _id; }

    /// Used by the next allocate(); no OpenGL call.
    void set_size(int width, int height);

    /// Specifies level 0 at the stored size from `data` (null: undefined contents)
    /// described by `buffer_format` and `buffer_type`. The texture must be bound.
    void allocate(GLenum buffer_type, GLenum buffer_format, const void* data);

    /// Copies the read buffer's (0, 0, width, height) into level 0. Must be bound.
    void copy_screen_buffer();

    /// Depth comparison set-up for shadow mapping. Must be bound.
    void configure_as_shadow_map();

private:
    void setup();
    /// Deletes the texture, if this object owns one, leaving the 2D binding as it was.
    void delete_texture();

    GLuint _id;
    GLuint _wrap;
    GLuint _filter;
    int _border;
    float _color[4];
    GLenum _internal_format;
    int _width, _height;
    bool _use_mipmap;
};
