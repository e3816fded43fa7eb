/*
 * Turns one character into an alpha texture and a display list that draws it. Qt paints the glyph
 * into an image, whose blue channel is copied, uploaded and wrapped in the list. The OpenGL
 * context must be current both to build the glyph and to destroy it.
 */
#include "qt_gui/char_renderer.hpp"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <vector>

CharRenderer::~CharRenderer()
{
    if (_texture != 0) glDeleteTextures(1, &_texture);
    if (_list != 0) glDeleteLists(_list, 1);
}

bool CharRenderer::initialize(QChar c, const QFont& font)
{
    // The list is created last, so a non-zero one means the glyph is complete; c and font are then
    // ignored.
    if (_list != 0) return true;

    const QFontMetrics metrics(font);
    _width = metrics.horizontalAdvance(c);
    _height = metrics.height();
    // A negative advance would make a null image below; treated like an empty glyph.
    if (_width <= 0 || _height <= 0) return false;

    // The blue glyph on black: its blue channel is the coverage.
    QImage image(_width, _height, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setBackground(QBrush(Qt::black, Qt::SolidPattern));
        painter.eraseRect(image.rect());
        painter.setPen(Qt::blue);
        painter.drawText(QRect(0, 0, _width, _height), Qt::AlignBottom, QString(c));
    }

    // OpenGL rows go upwards: bottom row first.
    std::vector<unsigned char> alpha(size_t(_width) * size_t(_height));
    size_t k = 0;
    for (int row = _height - 1; row >= 0; --row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int col = 0; col < _width; ++col)
            alpha[k++] = (unsigned char)(line[col] & 0xff);
    }

    glGenTextures(1, &_texture);
    if (_texture == 0) return false;
    glBindTexture(GL_TEXTURE_2D, _texture);
    // Rows are packed: at width 7 the default alignment of 4 would step 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, _width, _height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 alpha.data());
    // No mipmaps are uploaded, and the default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    _list = glGenLists(1);
    if (_list == 0) return false;
    glNewList(_list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.f, 0.f);
    glVertex2f(0.f, 0.f);
    glTexCoord2f(1.f, 0.f);
    glVertex2f(float(_width), 0.f);
    glTexCoord2f(1.f, 1.f);
    glVertex2f(float(_width), float(_height));
    glTexCoord2f(0.f, 1.f);
    glVertex2f(0.f, float(_height));
    glEnd();
    // Stays in effect after the list, so a cell 9 wide puts the next glyph at x = 9.
    glTranslatef(float(_width), 0.f, 0.f);
    glEndList();
    return true;
}
