#pragma once

#include "qt_gui/char_renderer.hpp"
#include "utils/gl_utils/gl_includes.hpp"

#include <QChar>
#include <QFont>

#include <map>
#include <memory>

class QGLWidget;
class QString;

/// Draws strings in window pixels over an OpenGL widget: every character is rasterised once into
/// a glyph (CharRenderer) of this renderer's cache, then drawn by calling its display list.
/// Glyph alphas are modulated by the current colour and blended over what is drawn.
///
///     text.begin();
///     text.print(5, y, "line");  // y = 0 at the bottom of the widget
///     text.end();
///
/// print() outside a begin/end bracket sets the state up and puts it back around the one string.
class TextRenderer
{
public:
    TextRenderer() : _widget(nullptr), _in_begin(false) {}

    /// Binds the renderer to a widget, whose size defines the window coordinates, and a font.
    /// Only the first call counts.
    void setup(const QGLWidget* widget, const QFont& font);

    void begin();
    void end();

    /// Draws text with the bottom-left corner of its first glyph cell at window pixel (x, y).
    /// A character that cannot be rasterised is skipped, leaving no gap.
    void print(int x, int y, const QString& text);

    QFont _font;
    /// Glyph cache; grows with every new character, never shrinks.
    std::map<QChar, std::unique_ptr<CharRenderer>> _glyphs;
    const QGLWidget* _widget;
    bool _in_begin;
    // State saved by the begin step.
    bool _was_lighting = false;
    bool _was_texture_2d = false;
    bool _was_fog = false;
    bool _was_blend = false;
    bool _was_depth_test = false;
    GLint _blend_src = GL_ONE;
    GLint _blend_dst = GL_ZERO;

private:
    void begin_step();
    void end_step();
};
