#pragma once

#include "utils/gl_utils/gl_includes.hpp"

#include <QChar>

class QFont;

/// One cached glyph: the character rasterised by Qt into an alpha texture, and a display list
/// that draws its cell at the current origin and then moves the origin to the next cell.
class CharRenderer
{
public:
    CharRenderer() : _texture(0), _list(0), _width(0), _height(0) {}
    ~CharRenderer();

    CharRenderer(const CharRenderer&) = delete;
    CharRenderer& operator=(const CharRenderer&) = delete;

    /// Rasterises c in font and builds the texture and list, in the current context; true when
    /// the glyph is ready (also when it already was). Leaves the texture bound and
    /// GL_UNPACK_ALIGNMENT at 1.
    bool initialize(QChar c, const QFont& font);

    GLuint _texture; ///< 0: none
    GLuint _list;    ///< 0: none
    int _width;      ///< glyph cell, pixels
    int _height;
};
