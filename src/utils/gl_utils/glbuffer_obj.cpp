/*
 * Manages the life and contents of one buffer object through the target chosen at construction.
 * Transfers bind the buffer, act on the target and then bind 0, so a buffer the caller had bound
 * there does not stay bound. Name 0 marks an object that owns nothing.
 */
#include "utils/gl_utils/glbuffer_obj.hpp"

#include <utility>

// The result multiplies element counts into bytes: 100 elements of GL_ARRAY_BUFFER take 400 bytes.
int GlBuffer_obj::element_size(GLenum type)
{
    switch (type) {
    case GL_ARRAY_BUFFER:
    case GL_ELEMENT_ARRAY_BUFFER:
    case GL_PIXEL_PACK_BUFFER:
    case GL_PIXEL_UNPACK_BUFFER:
        return 4;
    default:
        return 1;
    }
}

GlBuffer_obj::GlBuffer_obj(int type)
    : _buffer_id(0), _is_cuda_registered(false), _size_buffer(0),
      _data_ratio(element_size(static_cast<GLenum>(type))), _type(static_cast<GLenum>(type))
{
    glAssert(glGenBuffers(1, &_buffer_id));
}

GlBuffer_obj::GlBuffer_obj(int nb_elt, int type, GLenum mode)
    : _buffer_id(0), _is_cuda_registered(false), _size_buffer(nb_elt),
      _data_ratio(element_size(static_cast<GLenum>(type))), _type(static_cast<GLenum>(type))
{
    glAssert(glGenBuffers(1, &_buffer_id));
    glAssert(glBindBuffer(_type, _buffer_id));
    glAssert(glBufferData(_type, nb_elt * _data_ratio, NULL, mode));
    glAssert(glBindBuffer(_type, 0));
}

GlBuffer_obj::~GlBuffer_obj()
{
    delete_name();
}

GlBuffer_obj::GlBuffer_obj(GlBuffer_obj&& other) noexcept
    : _buffer_id(std::exchange(other._buffer_id, 0u)),
      _is_cuda_registered(std::exchange(other._is_cuda_registered, false)),
      _size_buffer(std::exchange(other._size_buffer, 0)), _data_ratio(other._data_ratio),
      _type(other._type)
{
}

GlBuffer_obj& GlBuffer_obj::operator=(GlBuffer_obj&& other) noexcept
{
    // Without this test a self-move would delete the buffer it is meant to keep.
    if (this != &other) {
        delete_name();
        _buffer_id = std::exchange(other._buffer_id, 0u);
        _is_cuda_registered = std::exchange(other._is_cuda_registered, false);
        _size_buffer = std::exchange(other._size_buffer, 0);
        _data_ratio = other._data_ratio;
        _type = other._type;
    }
    return *this;
}

void GlBuffer_obj::delete_name()
{
    // The registered flag must be false before the name goes, also when a move assignment replaces
    // the buffer.
    assert(!_is_cuda_registered);
    if (_buffer_id == 0) return;
    glAssert(glDeleteBuffers(1, &_buffer_id));
    _buffer_id = 0;
}

void GlBuffer_obj::bind() const
{
    glAssert(glBindBuffer(_type, _buffer_id));
}

void GlBuffer_obj::unbind() const
{
    glAssert(glBindBuffer(_type, 0));
}

void GlBuffer_obj::set_data(int nb_elt, const GLvoid* data, GLenum mode)
{
    bind();
    _size_buffer = nb_elt;
    glAssert(glBufferData(_type, nb_elt * _data_ratio, data, mode));
    unbind();
}

bool GlBuffer_obj::try_set_data(int nb_elt, const GLvoid* data, GLenum mode)
{
    bind();
    // Widening before the product keeps large sizes exact: 600,000,000 elements of 4 bytes exceed
    // a 32-bit int.
    const bool ok =
        glAssert_alloc(glBufferData(_type, GLsizeiptr(nb_elt) * _data_ratio, data, mode));
    // The failed call leaves the storage undefined, so it is replaced by an empty one that matches
    // size 0.
    if (!ok) glAssert(glBufferData(_type, 0, NULL, mode));
    _size_buffer = ok ? nb_elt : 0;
    unbind();
    return ok;
}

void GlBuffer_obj::get_data(int offset, int nb_elt, GLvoid* data) const
{
    bind();
    // The offset is in bytes but the count in elements: reading from the tenth 4-byte element on
    // takes offset 36.
    glAssert(glGetBufferSubData(_type, offset, nb_elt * _data_ratio, data));
    unbind();
}
