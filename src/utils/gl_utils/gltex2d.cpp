/*
 * Gives a texture its name and sampling state at construction, inside a scope that puts the
 * previous 2D binding back at its end. Storage comes later and in order: set_size() if the size
 * changes, bind(), then allocate() or copy_screen_buffer(), which specify level 0 from the stored
 * fields. The binding is asserted because OpenGL acts on the bound texture, not on this object.
 */
#include "utils/gl_utils/gltex2d.hpp"

#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <algorithm>
#include <utility>

GlTex2D::GlTex2D(int width, int height, int border, GLuint filter, GLuint wrap,
                 GLenum internal_format)
    : _id(0), _wrap(wrap), _filter(filter), _border(border), _color{0.f, 0.f, 0.f, 0.f},
      _internal_format(internal_format), _width(width), _height(height), _use_mipmap(false)
{
    GLTextureBinding2DSave save_binding;
    glAssert(glGenTextures(1, &_id));
    bind();
    // Must precede setup(), which reads the flag. The four mipmap filters have consecutive values,
    // with GL_NEAREST and GL_LINEAR below them, so a range test is enough.
    _use_mipmap = filter >= GL_NEAREST_MIPMAP_NEAREST && filter <= GL_LINEAR_MIPMAP_LINEAR;
    setup();
}

// The size of -1 means no dimensions yet: set_size() has to come before allocate(), since OpenGL
// rejects negative sizes.
GlTex2D::GlTex2D()
    : _id(0), _wrap(GL_CLAMP), _filter(GL_LINEAR), _border(0), _color{0.f, 0.f, 0.f, 0.f},
      // An internal format, so that a default texture can be allocated.
      _internal_format(GL_RGBA), _width(-1), _height(-1), _use_mipmap(false)
{
    GLTextureBinding2DSave save_binding;
    glAssert(glGenTextures(1, &_id));
    bind();
    setup();
}

GlTex2D::~GlTex2D()
{
    delete_texture();
}

GlTex2D::GlTex2D(GlTex2D&& other) noexcept
    : _id(std::exchange(other._id, 0u)), _wrap(other._wrap), _filter(other._filter),
      _border(other._border), _color{other._color[0], other._color[1], other._color[2],
                                     other._color[3]},
      _internal_format(other._internal_format), _width(other._width), _height(other._height),
      _use_mipmap(other._use_mipmap)
{
}

GlTex2D& GlTex2D::operator=(GlTex2D&& other) noexcept
{
    if (this != &other) {
        delete_texture();
        _id = std::exchange(other._id, 0u);
        _wrap = other._wrap;
        _filter = other._filter;
        _border = other._border;
        std::copy(other._color, other._color + 4, _color);
        _internal_format = other._internal_format;
        _width = other._width;
        _height = other._height;
        _use_mipmap = other._use_mipmap;
    }
    return *this;
}

void GlTex2D::delete_texture()
{
    if (_id == 0) return;
    // Declared before unbind() so that it records the caller's binding, to be restored after the
    // deletion.
    GLTextureBinding2DSave save_binding;
    // Binding the deleted name again would silently create a new empty texture.
    if (save_binding._BindedTex == GLint(_id)) save_binding._BindedTex = 0;
    unbind();
    glAssert(glDeleteTextures(1, &_id));
    _id = 0;
}

void GlTex2D::bind()
{
    glAssert(glBindTexture(GL_TEXTURE_2D, _id));
}

void GlTex2D::unbind()
{
    glAssert(glBindTexture(GL_TEXTURE_2D, 0));
}

GLuint GlTex2D::get_currently_bind()
{
    GLint id = 0;
    glAssert(glGetIntegerv(GL_TEXTURE_BINDING_2D, &id));
    return GLuint(id);
}

void GlTex2D::set_size(int width, int height)
{
    _width = width;
    _height = height;
}

void GlTex2D::allocate(GLenum buffer_type, GLenum buffer_format, const void* data)
{
    // The parameters come as type then format, while glTexImage2D takes the format first.
    assert(_id == GlTex2D::get_currently_bind());
    // clang-format off
    glAssert(glTexImage2D(GL_TEXTURE_2D, 0, _internal_format, _width, _height, _border, buffer_format, buffer_type, data ));
    // clang-format on
}

void GlTex2D::copy_screen_buffer()
{
    assert(_id == GlTex2D::get_currently_bind());
    glCopyTexImage2D(GL_TEXTURE_2D, 0, _internal_format, 0, 0, _width, _height, _border);
}

void GlTex2D::configure_as_shadow_map()
{
    assert(_id == GlTex2D::get_currently_bind());
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE));
    // A lookup gives 1 where the reference depth is at most the stored one: against a stored 0.5,
    // 0.4 gives 1 and 0.6 gives 0.
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL));
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
}

void GlTex2D::setup()
{
    assert(_id == GlTex2D::get_currently_bind());
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, _wrap));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, _wrap));

    // Magnification has no mipmap variants, so it takes the filter's within-level part:
    // GL_LINEAR_MIPMAP_NEAREST gives GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR gives GL_NEAREST.
    const bool linear = _filter == GL_LINEAR || _filter == GL_LINEAR_MIPMAP_NEAREST ||
                        _filter == GL_LINEAR_MIPMAP_LINEAR;
    const GLint mag_filter = linear ? GL_LINEAR : GL_NEAREST;
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter));
    glAssert(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _filter));
    glAssert(glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, _color));

    // Makes OpenGL rebuild the smaller levels whenever level 0 changes; without them a mipmap
    // filter leaves the texture incomplete. It is set before any storage exists, so the first
    // allocate() already triggers it.
    if (_use_mipmap) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
}
