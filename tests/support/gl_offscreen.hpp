#pragma once

// An off-screen RGBA8 + depth and stencil frame buffer for GL tests to draw into and read back, and
// the saving of what was drawn as a PNG for a person to look at.

#include "utils/gl_utils/gl_includes.hpp"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

/// Bound while it lives, with the viewport over it, identity matrices, no lighting, no depth
/// test, no blending and a transparent black clear.
class Gl_offscreen
{
public:
    explicit Gl_offscreen(int size = 16) : Gl_offscreen(size, size) {}

    Gl_offscreen(int width, int height) : _width(width), _height(height)
    {
        glGenFramebuffers(1, &_fbo);
        glGenRenderbuffers(2, _rb);
        glBindRenderbuffer(GL_RENDERBUFFER, _rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, _rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        bind();
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  _rb[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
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
    ~Gl_offscreen()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &_fbo);
        glDeleteRenderbuffers(2, _rb);
    }
    Gl_offscreen(const Gl_offscreen&) = delete;
    Gl_offscreen& operator=(const Gl_offscreen&) = delete;

    /// Makes it the draw and read target again (code under test may bind another one) with the
    /// viewport over it.
    void bind()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glViewport(0, 0, _width, _height);
    }

    void clear(float r = 0.f, float g = 0.f, float b = 0.f, float a = 0.f)
    {
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    /// RGBA of the pixel (x, y), y counted from the bottom.
    std::array<int, 4> pixel(int x, int y) const
    {
        unsigned char px[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2], px[3]};
    }

    /// RGBA of the centre pixel.
    std::array<int, 4> centre() const { return pixel(_width / 2, _height / 2); }

    /// The whole colour buffer, top row first.
    QImage image() const
    {
        QImage img(_width, _height, QImage::Format_RGBA8888);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, img.bits());
        return img.mirrored();
    }

    /// When QV_TEST_SHOTS names a folder, writes the colours there as name.png, opaque (as a
    /// window would show them) and enlarged `zoom` times about the centre.
    void shoot(const std::string& name, int zoom = 1) const
    {
        const char* dir = std::getenv("QV_TEST_SHOTS");
        if (!dir || !*dir) return;
        QImage img = image().convertToFormat(QImage::Format_RGB32);
        if (zoom > 1) {
            const int w = _width / zoom, h = _height / zoom;
            img = img.copy((_width - w) / 2, (_height - h) / 2, w, h).scaled(w * zoom, h * zoom);
        }
        EXPECT_TRUE(img.save(QString::fromStdString(std::string(dir) + "/" + name + ".png")));
    }

    /// Fills the columns x0 to x1 of normalised device coordinates (-1 to 1, all rows) at depth
    /// z in the current colour, writing depth, whatever the matrices hold; leaves them and the
    /// depth test as they were.
    static void draw_ndc_quad(float x0, float x1, float z)
    {
        const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glBegin(GL_QUADS);
        glVertex3f(x0, -1.f, z);
        glVertex3f(x1, -1.f, z);
        glVertex3f(x1, 1.f, z);
        glVertex3f(x0, 1.f, z);
        glEnd();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        if (!depth) glDisable(GL_DEPTH_TEST);
    }

    int width() const { return _width; }
    int height() const { return _height; }

private:
    int _width, _height;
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
