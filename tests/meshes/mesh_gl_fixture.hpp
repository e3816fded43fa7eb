#pragma once

// Shared by the mesh GL tests: small imported meshes, an off-screen colour and
// depth target to draw into, and buffer read-back.

#include "parsers/abs_mesh.hpp"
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

/// RGBA bytes of one pixel of the read buffer.
inline std::array<int, 4> read_pixel(int x, int y)
{
    unsigned char px[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2], px[3]};
}

/// An off-screen RGBA8 + depth frame buffer, bound while it lives, with
/// identity matrices, no lighting, no depth test and a black clear.
class Offscreen
{
public:
    explicit Offscreen(int size = 16) : _size(size)
    {
        glGenFramebuffers(1, &_fbo);
        glGenRenderbuffers(2, _rb);
        glBindRenderbuffer(GL_RENDERBUFFER, _rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, _rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _rb[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glViewport(0, 0, size, size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        clear();
    }
    ~Offscreen()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &_fbo);
        glDeleteRenderbuffers(2, _rb);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    void clear(float r = 0.f, float g = 0.f, float b = 0.f, float a = 0.f)
    {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    /// RGBA of the centre pixel.
    std::array<int, 4> centre() const { return read_pixel(_size / 2, _size / 2); }

private:
    int _size;
    GLuint _fbo = 0;
    GLuint _rb[2] = {0, 0};
};

/// Every channel within 'tol' of the expected one.
inline void expect_pixel(const std::array<int, 4>& px, std::array<int, 4> want, int tol = 2)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(px[c], want[c], tol) << "channel " << c << " of (" << px[0] << ", " << px[1]
                                         << ", " << px[2] << ", " << px[3] << ")";
}

} // namespace Mesh_gl_fixture
