#pragma once

// Shared by the mesh GL tests: small imported meshes, the off-screen target to draw
// into, and buffer read-back.

#include "parsers/abs_mesh.hpp"
#include "support/gl_offscreen.hpp"
#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace Mesh_gl_fixture {

inline Loader::Tri_face tri(int a, int b, int c, int n = -1, int t = -1)
{
    Loader::Tri_face f;
    const int v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        f.v[k] = v[k];
        f.n[k] = n;
        f.t[k] = t;
    }
    return f;
}

/// The unit cube, 12 outward triangles; with_normals: one normal per side.
inline Loader::Abs_mesh cube(bool with_normals)
{
    Loader::Abs_mesh m;
    for (int i = 0; i < 8; ++i)
        m._vertices.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    // Sides as quads (outward, counter-clockwise), each split in two.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                 {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    for (int s = 0; s < 6; ++s) {
        const int n = with_normals ? s : -1;
        if (with_normals) m._normals.push_back({normals[s][0], normals[s][1], normals[s][2]});
        m._triangles.push_back(tri(sides[s][0], sides[s][1], sides[s][2], n));
        m._triangles.push_back(tri(sides[s][0], sides[s][2], sides[s][3], n));
    }
    return m;
}

/// A square in z = 0 covering [-1, 1]^2 facing +z, normal (0, 0, 1) and
/// texture coordinates (0..1) at every corner.
inline Loader::Abs_mesh square()
{
    Loader::Abs_mesh m;
    m._vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    m._normals = {{0, 0, 1}};
    m._tex_coords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Loader::Tri_face a = tri(0, 1, 2, 0), b = tri(0, 2, 3, 0);
    const int ta[3] = {0, 1, 2}, tb[3] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        a.t[k] = ta[k];
        b.t[k] = tb[k];
    }
    m._triangles = {a, b};
    return m;
}

template <class T> std::vector<T> read_back(const GlBuffer_obj& bo, int nb_elt)
{
    std::vector<T> data(nb_elt * 4 / sizeof(T));
    bo.get_data(0, nb_elt, data.data());
    return data;
}

inline GLint get_int(GLenum what)
{
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

/// The storage size OpenGL reports for the buffer, in bytes.
inline GLint buffer_bytes(const GlBuffer_obj& bo)
{
    GLint bytes = -1;
    bo.bind();
    glGetBufferParameteriv(bo.get_type(), GL_BUFFER_SIZE, &bytes);
    bo.unbind();
    return bytes;
}

using Offscreen = Gl_offscreen;

} // namespace Mesh_gl_fixture
