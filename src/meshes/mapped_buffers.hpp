#pragma once

// Buffer objects given their storage and mapped for writing one after the other on the GL
// thread, to be filled meanwhile by other threads through the mapped pointers, and unmapped
// together at the end (at the latest when the object goes). Only the GL thread calls it.

#include "utils/gl_utils/glbuffer_obj.hpp"

#include <vector>

class Mapped_buffers
{
public:
    Mapped_buffers() = default;
    ~Mapped_buffers() { unmap_all(); }
    Mapped_buffers(const Mapped_buffers&) = delete;
    Mapped_buffers& operator=(const Mapped_buffers&) = delete;

    /// Storage for nb_elt elements (GL_STATIC_DRAW) in 'bo', mapped write-only: its start, as
    /// T. Nothing is left bound.
    template <class T> T* map(GlBuffer_obj& bo, int nb_elt)
    {
        bo.set_data(nb_elt, nullptr, GL_STATIC_DRAW);
        T* data = nullptr;
        bo.map_to(data, GL_WRITE_ONLY);
        bo.unbind();
        _mapped.push_back(&bo);
        return data;
    }

    /// Unmaps every buffer mapped so far, in order; nothing is left bound.
    void unmap_all();

private:
    std::vector<GlBuffer_obj*> _mapped;
};
