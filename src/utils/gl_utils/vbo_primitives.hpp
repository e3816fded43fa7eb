#pragma once

// Cache of the generated primitive shapes in buffer objects, drawn by a small id
// with the fixed-function vertex and normal arrays.

#include "meshes/gen_mesh.hpp"
#include "utils/gl_utils/gl_includes.hpp"

#include <deque>
#include <memory>

class GlBuffer_obj;

/// Index of a primitive of a VBO_primitives, in creation order from 0.
typedef int Prim_id;

class VBO_primitives
{
public:
    /// Kind of a stored primitive, i.e. the OpenGL primitive it is drawn with.
    enum Prim_type {
        TRIANGLES = 0,  ///< GL_TRIANGLES, 3 indices per element
        LINES = 1,      ///< GL_LINES, 2 indices per element
        LINE_STRIP = 2, ///< GL_LINE_STRIP, 1 index per element
        QUADS = 3       ///< GL_QUADS, 4 indices per element
    };

    /// Empty; makes no OpenGL call (the process-wide cache is built statically).
    VBO_primitives();
    ~VBO_primitives();

    /// Not copied; a move hands every primitive over and leaves the moved-from cache empty.
    VBO_primitives(const VBO_primitives&) = delete;
    VBO_primitives& operator=(const VBO_primitives&) = delete;
    VBO_primitives(VBO_primitives&&);
    VBO_primitives& operator=(VBO_primitives&&) noexcept;

    /// Copy a record into three new buffer objects; the record stays the caller's.
    Prim_id add_primitive(const Gen_mesh::Tri_Mesh_data& d);
    Prim_id add_primitive(const Gen_mesh::Quad_Mesh_data& d);
    /// With strip, the first nb_line + 1 indices are the vertices of one line strip.
    Prim_id add_primitive(const Gen_mesh::Line_data& d, bool strip);

    // Generate one shape, add it and free the record.
    Prim_id init_sphere(float radius, int res);
    Prim_id init_circle(float radius, int res, float angle);
    /// Open arc from angle 0 to angle, res points, no closing segment.
    Prim_id init_arc_circle(float radius, int res, float angle);
    Prim_id init_grid(float width, float height, int res_x, int res_y);
    Prim_id init_cylinder(float radius, float length, int len_res, int res);
    Prim_id init_cylinder_cage(float radius, float length, int caps_res, int nb_lines);
    Prim_id init_cube();

    /// Draws one primitive with the current state (colour, matrices, line width are the
    /// caller's). Leaves both buffer targets bound to 0 and the two client arrays disabled.
    void draw(Prim_id id) const;

    int nb_primitives() const { return (int)_prim_types.size(); }
    Prim_type get_type(Prim_id id) const { return _prim_types.at(id); }
    /// Elements: triangles, segments, strip vertices or quads.
    int get_nb_elt(Prim_id id) const { return _nb_elt.at(id); }
    const GlBuffer_obj& vertex_bo(Prim_id id) const { return *_vertex_bos.at(id); }
    const GlBuffer_obj& normal_bo(Prim_id id) const { return *_normal_bos.at(id); }
    const GlBuffer_obj& index_bo(Prim_id id) const { return *_index_bos.at(id); }

private:
    Prim_id add(const float* vertex, const float* normals, int nb_vert, const int* index,
                int nb_index, int nb_elt, Prim_type type);

    std::deque<std::unique_ptr<GlBuffer_obj>> _vertex_bos; ///< 3 floats per vertex
    std::deque<std::unique_ptr<GlBuffer_obj>> _normal_bos; ///< 3 floats per vertex
    std::deque<std::unique_ptr<GlBuffer_obj>> _index_bos;  ///< 32-bit indices
    std::deque<int> _nb_elt;
    std::deque<Prim_type> _prim_types;
};
