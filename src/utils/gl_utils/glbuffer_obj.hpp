#pragma once

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glassert.hpp"

/// Owns one OpenGL buffer object (named at construction, deleted at destruction).
/// Sizes count elements: 4 bytes each for the array, element-array, pixel-pack
/// and pixel-unpack targets (a float or a 32-bit index), 1 byte for any other.
/// It cannot be copied; a move hands the buffer over and leaves the moved-from
/// object owning nothing (name 0, size 0), which it may still be assigned to.
class GlBuffer_obj
{
public:
    /// Names a buffer for the target `type`; no storage, nothing bound.
    explicit GlBuffer_obj(int type);

    /// Names a buffer and allocates `nb_elt` elements of undefined contents.
    GlBuffer_obj(int nb_elt, int type, GLenum mode);

    ~GlBuffer_obj();

    GlBuffer_obj(const GlBuffer_obj&) = delete;
    GlBuffer_obj& operator=(const GlBuffer_obj&) = delete;
    GlBuffer_obj(GlBuffer_obj&& other) noexcept;
    /// Deletes the buffer this object owned, then takes other's.
    GlBuffer_obj& operator=(GlBuffer_obj&& other) noexcept;

    void bind() const;
    void unbind() const;

    /// Replaces the storage by `nb_elt` elements read from `data` (null: allocate only).
    /// Leaves nothing bound to the target.
    void set_data(int nb_elt, const GLvoid* data, GLenum mode);

    /// set_data for storage that may not fit in memory: when the driver runs out, returns false
    /// and leaves the buffer with no storage instead of stopping the program.
    bool try_set_data(int nb_elt, const GLvoid* data, GLenum mode);

    /// Reads `nb_elt` elements starting at byte `offset`. Leaves nothing bound.
    void get_data(int offset, int nb_elt, GLvoid* data) const;

    /// Maps the whole buffer; the buffer stays bound. The caller knows how many
    /// T fit in `size_buffer()` elements.
    template <class T> void map_to(T*& ptr, GLenum access) const
    {
        bind();
        assert(_size_buffer > 0);
        ptr = static_cast<T*>(glAssert_val(glMapBuffer(_type, access)));
    }

    /// map_to for storage that may not fit in memory: when the driver cannot map the buffer,
    /// returns false with nothing mapped or bound instead of stopping the program.
    template <class T> bool try_map_to(T*& ptr, GLenum access) const
    {
        bind();
        assert(_size_buffer > 0);
        void* mapped = nullptr;
        const bool ok = glAssert_alloc(mapped = glMapBuffer(_type, access)) && mapped != nullptr;
        ptr = static_cast<T*>(mapped);
        if (!ok) unbind();
        return ok;
    }

    /// Unmaps; false when the contents were lost while mapped. The buffer stays bound.
    bool unmap() const
    {
        bind();
        return glAssert_val(glUnmapBuffer(_type)) == GL_TRUE;
    }

    GLuint get_id() const { return _buffer_id; }
    int size() const { return _size_buffer; }
    GLenum get_type() const { return _type; }

private:
    static int element_size(GLenum type);
    /// Deletes the buffer name, if this object owns one.
    void delete_name();

    GLuint _buffer_id;
    bool _is_cuda_registered;
    int _size_buffer;
    int _data_ratio;
    GLenum _type;
};
