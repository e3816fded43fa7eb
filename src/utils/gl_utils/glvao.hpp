#pragma once

// Owner of one vertex-array object. Vertex-array objects are not shared between
// contexts: use one only in the context that created it. It cannot be copied; a
// move hands the object over and leaves the moved-from one owning nothing (name 0).

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glassert.hpp"

#include <utility>

class GlVao
{
public:
    GlVao() : _id(0) { glAssert(glGenVertexArrays(1, &_id)); }
    ~GlVao()
    {
        if (_id != 0) glDeleteVertexArrays(1, &_id);
    }

    GlVao(const GlVao&) = delete;
    GlVao& operator=(const GlVao&) = delete;
    GlVao(GlVao&& other) noexcept : _id(std::exchange(other._id, 0u)) {}
    /// Deletes the object this one owned, then takes other's.
    GlVao& operator=(GlVao&& other) noexcept
    {
        if (this != &other) {
            if (_id != 0) glDeleteVertexArrays(1, &_id);
            _id = std::exchange(other._id, 0u);
        }
        return *this;
    }

    void bind() const { glAssert(glBindVertexArray(_id)); }

    /// With this object bound: feeds attribute attr_idx from the buffer vbo_id, as
    /// nb_components floats per vertex, tightly packed from offset 0, and enables it.
    void record_attr(GLuint vbo_id, int attr_idx, int nb_components)
    {
        glAssert(glBindBuffer(GL_ARRAY_BUFFER, vbo_id));
        glAssert(glVertexAttribPointer(attr_idx, nb_components, GL_FLOAT, 0, 0, 0));
        glAssert(glEnableVertexAttribArray(attr_idx));
    }

    GLuint _id;
};
