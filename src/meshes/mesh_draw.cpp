// How a mesh draws itself with the fixed-function pipeline from its buffer objects, and the
// buffer and material state that drawing reads. Building the mesh is in mesh.cpp.

#include "meshes/mesh.hpp"

#include "meshes/mesh_regroup.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <cassert>
#include <vector>

namespace {

/// The vertex, normal and (when asked) colour arrays read from their buffers, stride 0 and
/// offset 0.
void enable_arrays(const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
                   const GlBuffer_obj& color_bo, bool use_color_array)
{
    // GL records the array buffer bound at the moment of each pointer call, so every bind here has
    // to precede its pointer call. The final 0 is then an offset into that buffer, not an address.
    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    vbo.bind();
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));

    normals_bo.bind();
    glAssert(glEnableClientState(GL_NORMAL_ARRAY));
    glAssert(glNormalPointer(GL_FLOAT, 0, 0));

    if (use_color_array) {
        color_bo.bind();
        glAssert(glEnableClientState(GL_COLOR_ARRAY));
        // clang-format off
        glAssert(glColorPointer(4,GL_FLOAT,0,0));
        // clang-format on
    }
}

/// After a draw: the pointers reset and the arrays that enable_arrays turned on disabled.
void disable_arrays(bool use_color_array)
{
    // Both callers unbind the array buffer before coming here, so these calls leave null pointers
    // with no buffer behind them. With a buffer still bound they would record a reference to it
    // again.
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    glAssert(glNormalPointer(GL_FLOAT, 0, 0));
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));
    glAssert(glDisableClientState(GL_NORMAL_ARRAY));
    if (use_color_array) {
        // clang-format off
        glAssert(glColorPointer(4,GL_FLOAT,0,0));
        // clang-format on
        glAssert(glDisableClientState(GL_COLOR_ARRAY));
    }
}

/// n RGBA entries of one colour.
std::vector<float> uniform_colors(int n, float r, float g, float b, float a)
{
    // The cast makes the size a size_t product. For n = 2 there are 8 floats, and u = 1 fills
    // entries 4 to 7. A negative n would turn into a huge size, which is why the callers return
    // first on a negative count.
    std::vector<float> colors(4 * static_cast<size_t>(n));
    for (int u = 0; u < n; ++u) {
        colors[4 * u] = r;
        colors[4 * u + 1] = g;
        colors[4 * u + 2] = b;
        colors[4 * u + 3] = a;
    }
    return colors;
}

} // namespace

// The choice between the two colour buffers shows only with use_color_array, because enable_arrays
// leaves the colour buffer out otherwise.
void Mesh::draw(bool use_color_array, bool use_point_color) const
{
    if (_nb_vert == 0 || !_is_initialized) return;
    draw_using_buffer_object(_vbo, _normals_bo, use_point_color ? _point_color_bo : _color_bo,
                             use_color_array);
}

void Mesh::draw_using_buffer_object(const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
                                    bool use_color_array) const
{
    draw_using_buffer_object(vbo, normals_bo, _color_bo, use_color_array);
}

// Triangles and quads share one set of vertex arrays and differ only in the index buffer. The
// buffers passed in may be other than the mesh's own, but they must hold an entry for each vertex
// that the mesh's index buffers name.
void Mesh::draw_using_buffer_object(const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
                                    const GlBuffer_obj& color_bo, bool use_color_array) const
{
    if (_nb_vert == 0 || !_is_initialized) return;

    // enable_arrays sets the normal pointer unconditionally, so a mesh without normals cannot be
    // drawn this way; enable_client_state makes that step optional.
    assert(_has_normals);
    enable_arrays(vbo, normals_bo, color_bo, use_color_array);

    // The index buffer must stay bound through the draw call, whose last argument is an offset
    // into it. Ten triangles read 30 unsigned ints.
    _index_bo_tri.bind();
    glAssert(glDrawElements(GL_TRIANGLES, _nb_tri * 3, GL_UNSIGNED_INT, 0));
    _index_bo_tri.unbind();

    // Only when there are quads: a program whose geometry stage takes
    // triangles (the phong variants) refuses a GL_QUADS draw even of 0 indices.
    if (_nb_quad > 0) {
        _index_bo_quad.bind();
        glAssert(glDrawElements(GL_QUADS, 4 * _nb_quad, GL_UNSIGNED_INT, 0));
        _index_bo_quad.unbind();
    }

    color_bo.unbind();

    // Both bindings are cleared before disable_arrays, whose pointer calls would otherwise pick up
    // the bound array buffer.
    glAssert(glBindBuffer(GL_ARRAY_BUFFER, 0));
    glAssert(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    disable_arrays(use_color_array);
}

// Points take their colours from _point_color_bo, so they can be coloured apart from the surface,
// which uses _color_bo by default.
void Mesh::draw_points() const
{
    draw_points_using_buffer_object(_vbo, _normals_bo, _point_color_bo, true);
}

void Mesh::draw_points_using_buffer_object(const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
                                           const GlBuffer_obj& color_bo, bool use_color_array) const
{
    GLEnabledSave save_tex(GL_TEXTURE_2D, true, false);

    enable_arrays(vbo, normals_bo, color_bo, use_color_array);

    _index_bo_point.bind();
    // The count is _nb_vert, one point per packed vertex, even where a vertex has several unpacked
    // ones.
    glAssert(glDrawElements(GL_POINTS, _nb_vert, GL_UNSIGNED_INT, 0));
    _index_bo_point.unbind();
    color_bo.unbind();

    disable_arrays(use_color_array);
}

// Sets up the arrays for a draw call that the caller issues itself, taking in only the attributes
// the mesh has. Pair it with disable_client_state, which tests the same flags: if they changed in
// between, an array could stay enabled. The last buffer bound is still bound on return.
void Mesh::enable_client_state() const
{
    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    _vbo.bind();
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));

    if (_has_normals) {
        _normals_bo.bind();
        glAssert(glEnableClientState(GL_NORMAL_ARRAY));
        glAssert(glNormalPointer(GL_FLOAT, 0, 0));
    }

    GLEnabledSave save_color_mat(GL_COLOR_MATERIAL, true, true);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    if (_has_tex_coords) {
        glAssert(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
        _tex_bo.bind();
        glAssert(glTexCoordPointer(2, GL_FLOAT, 0, 0));
    }
}

void Mesh::disable_client_state() const
{
    // The unbind comes first so that the pointer resets below do not record the buffer again.
    _vbo.unbind();
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));

    if (_has_normals) {
        glAssert(glNormalPointer(GL_FLOAT, 0, 0));
        glAssert(glDisableClientState(GL_NORMAL_ARRAY));
    }
    if (_has_tex_coords) {
        glAssert(glTexCoordPointer(2, GL_FLOAT, 0, 0));
        glAssert(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    }
}

// Reads _vert and _edges in main memory rather than the buffer objects, through immediate mode.
// The walk goes by vertex, so an edge listed under both of its ends is drawn twice.
void Mesh::debug_draw_edges() const
{
    glBegin(GL_LINES);
    for (int v = 0; v < static_cast<int>(_edge_list_per_vert.size()); ++v) {
        for (int e : _edge_list_per_vert[v]) {
            const Edge& edge = _edges[e];
            glVertex3f(_vert[3 * edge.a], _vert[3 * edge.a + 1], _vert[3 * edge.a + 2]);
            glVertex3f(_vert[3 * edge.b], _vert[3 * edge.b + 1], _vert[3 * edge.b + 2]);
        }
    }
    glEnd();
}

void Mesh::set_color_bo(float r, float g, float b, float a)
{
    // A mesh never built has no unpacked vertices to colour.
    if (_size_unpacked_vert_array < 0) return;
    // One RGBA entry per unpacked vertex, the same layout enable_arrays reads with its four-float
    // colour pointer. A count of 0 passes the test above and gives an empty array.
    const std::vector<float> colors = uniform_colors(_size_unpacked_vert_array, r, g, b, a);
    _color_bo.set_data(4 * _size_unpacked_vert_array, colors.data(), GL_STATIC_DRAW);
}

void Mesh::set_point_color_bo(float r, float g, float b, float a)
{
    if (_size_unpacked_vert_array < 0) return;
    const std::vector<float> colors = uniform_colors(_size_unpacked_vert_array, r, g, b, a);
    _point_color_bo.set_data(4 * _size_unpacked_vert_array, colors.data(), GL_STATIC_DRAW);
}

// Recolours one packed vertex i by writing to all its unpacked vertices, which lie next to each
// other. With idx_data_unpacked = 10 and nb_ocurrence = 3, floats 40 to 51 are written. The buffer
// must already hold colours for all unpacked vertices, as the overload without an index gives it.
void Mesh::set_point_color_bo(int i, float r, float g, float b, float a)
{
    assert(i >= 0);
    assert(i < _nb_vert);
    float* colors = nullptr;
    _point_color_bo.map_to(colors, GL_WRITE_ONLY);
    const Packed_data& p = _packed_vert_map[i];
    for (int k = 0; k < p.nb_ocurrence; ++k) {
        float* c = colors + 4 * (p.idx_data_unpacked + k);
        c[0] = r;
        c[1] = g;
        c[2] = b;
        c[3] = a;
    }
    // The pointer from map_to is no longer valid after this, and GL needs the buffer unmapped
    // before a draw reads it.
    _point_color_bo.unmap();
    _point_color_bo.unbind();
}

// =============================================================================
// Material state

void Mesh::Material::setup_opengl_materials()
{
    // The opacity derived from Tf overwrites the fourth component of all three colours, so it must
    // be stored before glMaterialfv reads four floats from each. Blending is then switched on or
    // off explicitly, so that a translucent material does not leave it on for the next opaque one.
    const float alpha = Mesh_regroup::opacity(Tf);
    Ka[3] = alpha;
    Kd[3] = alpha;
    Ks[3] = alpha;
    glAssert(glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Ka));
    glAssert(glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Kd));
    glAssert(glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Ks));
    // clang-format off
    glAssert(glMaterialf( GL_FRONT_AND_BACK, GL_SHININESS, Ns));
    // clang-format on
    if (Mesh_regroup::is_translucent(Tf))
        glAssert(glEnable(GL_BLEND));
    else
        glAssert(glDisable(GL_BLEND));
}
