/*
 * Uploads generated shapes into buffer objects and draws them by index. An init_ method has
 * Gen_mesh build a record, add_and_free passes it to the matching add_primitive, and add fills
 * three new buffers before the record is freed. The five deques run in parallel: entry id of each
 * describes the same shape, so they must grow together. Adding and drawing need a current OpenGL
 * context.
 */
#include "utils/gl_utils/vbo_primitives.hpp"

#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"

#include <cassert>

// These are defaulted here because destroying the unique_ptr members needs the full GlBuffer_obj
// type, which the header only declares.
VBO_primitives::VBO_primitives() = default;
VBO_primitives::~VBO_primitives() = default;
VBO_primitives::VBO_primitives(VBO_primitives&&) = default;
VBO_primitives& VBO_primitives::operator=(VBO_primitives&&) noexcept = default;

Prim_id VBO_primitives::add(const float* vertex, const float* normals, int nb_vert,
                            const int* index, int nb_index, int nb_elt, Prim_type type)
{
    assert(nb_vert >= 0);
    assert(nb_index >= 0);
    _vertex_bos.push_back(std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER));
    _normal_bos.push_back(std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER));
    _index_bos.push_back(std::make_unique<GlBuffer_obj>(GL_ELEMENT_ARRAY_BUFFER));
    _nb_elt.push_back(nb_elt);
    _prim_types.push_back(type);

    // Three floats per vertex, for positions and normals alike: 8 vertices take 24 floats in each
    // buffer.
    _vertex_bos.back()->set_data(3 * nb_vert, vertex, GL_STATIC_DRAW);
    _normal_bos.back()->set_data(3 * nb_vert, normals, GL_STATIC_DRAW);
    _index_bos.back()->set_data(nb_index, index, GL_STATIC_DRAW);
    // The index of the entry just pushed, so the first shape gets 0.
    return (Prim_id)_prim_types.size() - 1;
}

Prim_id VBO_primitives::add_primitive(const Gen_mesh::Tri_Mesh_data& d)
{
    // The index count and the element count differ: 12 triangles are stored as 36 indices with
    // nb_elt 12, and draw multiplies by 3 again.
    return add(d.vertex, d.normals, d.nb_vert, d.index, 3 * d.nb_tri, d.nb_tri, TRIANGLES);
}

Prim_id VBO_primitives::add_primitive(const Gen_mesh::Quad_Mesh_data& d)
{
    return add(d.vertex, d.normals, d.nb_vert, d.index, 4 * d.nb_quad, d.nb_quad, QUADS);
}

Prim_id VBO_primitives::add_primitive(const Gen_mesh::Line_data& d, bool strip)
{
    assert(d.nb_line >= 0);
    // With 4 segments this stores 8 indices and 4 elements; the strip below stores 5 of both.
    if (!strip)
        return add(d.vertex, d.normals, d.nb_vert, d.index, 2 * d.nb_line, d.nb_line, LINES);
    // A strip of n segments has n + 1 vertices; with no segment there is no vertex to
    // read (the index array is empty then).
    const int nb_strip = d.nb_line > 0 ? d.nb_line + 1 : 0;
    // A strip uses one index per vertex, so the same number serves as index count and element
    // count.
    return add(d.vertex, d.normals, d.nb_vert, d.index, nb_strip, nb_strip, LINE_STRIP);
}

namespace {

template <class Data> Prim_id add_and_free(VBO_primitives& prims, Data* d)
{
    const Prim_id id = prims.add_primitive(*d);
    // The buffers have been filled by now, so the record is no longer needed.
    Gen_mesh::delete_data(d);
    return id;
}

// Line records need their own overload because add_primitive takes a strip flag for them. Overload
// resolution prefers this non-template to the template above.
Prim_id add_and_free(VBO_primitives& prims, Gen_mesh::Line_data* d)
{
    const Prim_id id = prims.add_primitive(*d, false);
    Gen_mesh::delete_data(d);
    return id;
}

} // namespace

Prim_id VBO_primitives::init_sphere(float radius, int res)
{
    return add_and_free(*this, Gen_mesh::sphere(radius, res));
}

Prim_id VBO_primitives::init_circle(float radius, int res, float angle)
{
    return add_and_free(*this, Gen_mesh::circle(radius, res, angle));
}

Prim_id VBO_primitives::init_arc_circle(float radius, int res, float angle)
{
    // The arc generator spaces its points so that the last one lies on angle.
    return add_and_free(*this, Gen_mesh::arc(radius, res, angle));
}

Prim_id VBO_primitives::init_grid(float width, float height, int res_x, int res_y)
{
    return add_and_free(*this, Gen_mesh::grid(width, height, res_x, res_y));
}

Prim_id VBO_primitives::init_cylinder(float radius, float length, int len_res, int res)
{
    // The generator takes length before radius, the reverse of this method; the same holds for the
    // cage below.
    return add_and_free(*this, Gen_mesh::cylinder(length, radius, len_res, res, false));
}

Prim_id VBO_primitives::init_cylinder_cage(float radius, float length, int caps_res, int nb_lines)
{
    return add_and_free(*this, Gen_mesh::cylinder_cage(length, radius, caps_res, nb_lines));
}

Prim_id VBO_primitives::init_cube()
{
    return add_and_free(*this, Gen_mesh::cube());
}

void VBO_primitives::draw(Prim_id id) const
{
    assert(id >= 0 && id < (int)_prim_types.size());

    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    // The buffer must be bound before glVertexPointer, which records the current GL_ARRAY_BUFFER;
    // the final 0 is then an offset into it. The normals follow the same rule.
    _vertex_bos[id]->bind();
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));

    _normal_bos[id]->bind();
    glAssert(glEnableClientState(GL_NORMAL_ARRAY));
    glAssert(glNormalPointer(GL_FLOAT, 0, 0));

    _index_bos[id]->bind();
    // Counts elements, not indices, so each case scales it: 6 quads draw 24 indices, while a
    // strip's count is used as it is.
    const int n = _nb_elt[id];
    switch (_prim_types[id]) {
    case TRIANGLES:
        glAssert(glDrawElements(GL_TRIANGLES, 3 * n, GL_UNSIGNED_INT, 0));
        break;
    case LINES:
        glAssert(glDrawElements(GL_LINES, 2 * n, GL_UNSIGNED_INT, 0));
        break;
    case LINE_STRIP:
        glAssert(glDrawElements(GL_LINE_STRIP, n, GL_UNSIGNED_INT, 0));
        break;
    case QUADS:
        glAssert(glDrawElements(GL_QUADS, 4 * n, GL_UNSIGNED_INT, 0));
        break;
    }

    _index_bos[id]->unbind();
    glAssert(glBindBuffer(GL_ARRAY_BUFFER, 0));
    // With no buffer bound, these calls make the array pointers let go of the shape's buffers.
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    glAssert(glNormalPointer(GL_FLOAT, 0, 0));
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));
    glAssert(glDisableClientState(GL_NORMAL_ARRAY));
}
