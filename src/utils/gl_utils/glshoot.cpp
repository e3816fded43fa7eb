#include "utils/gl_utils/glshoot.hpp"

#include "utils/gl_utils/glassert.hpp"

#include <QImage>
#include <QString>

#include <cassert>
#include <cstdio>
#include <cstring>

GlShoot::GlShoot(int size_x, int size_y, const std::string& dir, const std::string& name)
    : _size_x(size_x), _size_y(size_y), _prefix(dir + "/" + name + "_"), _frame_nb(0)
{
    assert(_size_x >= 0);
    assert(_size_y >= 0);
    _buffer.resize((size_t)_size_x * _size_y * 3);
}

void GlShoot::set_img_size(int size_x, int size_y)
{
    assert(size_x >= 0);
    assert(size_y >= 0);
    _size_x = size_x;
    _size_y = size_y;
    _buffer.assign((size_t)_size_x * _size_y * 3, 0);
}

void GlShoot::gl_shoot()
{
    // The back buffer holds the finished frame; on Mesa under Xvfb the front buffer
    // reads back black after a swap. A single-buffered context only has the front.
    GLboolean double_buffered = GL_FALSE;
    glAssert(glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered));
    if (double_buffered)
        glAssert(glReadBuffer(GL_BACK));
    else
        glAssert(glReadBuffer(GL_FRONT));
    glAssert(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    glAssert(glReadPixels(0, 0, _size_x, _size_y, GL_RGB, GL_UNSIGNED_BYTE, _buffer.data()));
    ++_frame_nb;
}

void GlShoot::shoot()
{
    assert(_size_x >= 0);
    assert(_size_y >= 0);
    gl_shoot();

    QImage img(_size_x, _size_y, QImage::Format_RGB888);
    const size_t row_bytes = (size_t)_size_x * 3;
    // Buffer rows run from the bottom of the screen up, image rows from the top down.
    for (int i = 0; i < _size_y && !img.isNull(); ++i)
        std::memcpy(img.scanLine(i), _buffer.data() + (size_t)(_size_y - 1 - i) * row_bytes,
                    row_bytes);

    const std::string file = get_file_name("bmp");
    if (!img.save(QString::fromStdString(file))) {
        std::printf("WARNING: Was not able to write '%s'\n", file.c_str());
        std::fflush(stdout);
    }
}

std::string GlShoot::get_file_name(const std::string& ext) const
{
    char num[16];
    std::snprintf(num, sizeof(num), "%04d", _frame_nb - 1);
    return _prefix + num + "." + ext;
}
