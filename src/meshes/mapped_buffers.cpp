/*
 * Unmaps the recorded buffers, then empties the list, so a repeated call does nothing.
 */
#include "meshes/mapped_buffers.hpp"

void Mapped_buffers::unmap_all()
{
    for (GlBuffer_obj* bo : _mapped) {
        bo->unmap();
        bo->unbind();
    }
    _mapped.clear();
}
