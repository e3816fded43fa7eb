#pragma once

// A hidden viewport-like GL widget for frame tests: its own context with depth and stencil
// buffers, sharing objects with the test environment's context, drawn into its back buffer and
// read back from there. Set QV_FRAME_DIR to a folder to have save() write PNG files there, to look
// at what a test drew.

#include "support/gl_test_env.hpp"

#include <QGLWidget>
#include <QImage>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

class Gl_frame_widget : public QGLWidget
{
public:
    typedef std::array<int, 3> Rgb;

    Gl_frame_widget(int width, int height)
        : QGLWidget(
              QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::Rgba),
              nullptr, Gl_test_env::widget())
    {
        resize(width, height);
        glInit();
        makeCurrent();
        // glewInit in the first context may leave an error; guarded calls must not see it.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    ~Gl_frame_widget() override { Gl_test_env::make_current(); }

    Gl_frame_widget(const Gl_frame_widget&) = delete;
    Gl_frame_widget& operator=(const Gl_frame_widget&) = delete;

    /// The colour of one pixel of the back buffer, y counted from the bottom row.
    Rgb pixel(int x, int y) const
    {
        unsigned char px[4] = {0, 0, 0, 0};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return Rgb{px[0], px[1], px[2]};
    }

    /// The back buffer as an image (top row first).
    QImage image() const
    {
        std::vector<unsigned char> px(size_t(width()) * height() * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        QImage img(width(), height(), QImage::Format_RGBA8888);
        for (int y = 0; y < height(); ++y)
            memcpy(img.scanLine(height() - 1 - y), px.data() + size_t(y) * width() * 4,
                   size_t(width()) * 4);
        return img;
    }

    /// Writes the back buffer as QV_FRAME_DIR/name.png when QV_FRAME_DIR is set.
    void save(const std::string& name) const
    {
        const char* dir = std::getenv("QV_FRAME_DIR");
        if (dir == nullptr || *dir == '\0') return;
        image().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }

protected:
    void initializeGL() override {}
    void paintGL() override {}
    void resizeGL(int, int) override {}
};
