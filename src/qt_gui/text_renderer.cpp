#include "qt_gui/text_renderer.hpp"

#include <QGLWidget>
#include <QString>

// No OpenGL error is queried here: the text is drawn last in a frame, and an error raised by
// the caller's drawing must not be blamed on it.

void TextRenderer::setup(const QGLWidget* widget, const QFont& font)
{
    if (_widget) return;
    _widget = widget;
    _font = font;
}

void TextRenderer::begin()
{
    if (!_widget || _in_begin) return;
    _in_begin = true;
    begin_step();
}

void TextRenderer::end()
{
    if (!_in_begin) return;
    end_step();
    _in_begin = false;
}

void TextRenderer::begin_step()
{
    _was_lighting = glIsEnabled(GL_LIGHTING);
    _was_fog = glIsEnabled(GL_FOG);
    _was_texture_2d = glIsEnabled(GL_TEXTURE_2D);
    _was_blend = glIsEnabled(GL_BLEND);
    _was_depth_test = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_BLEND_SRC, &_blend_src);
    glGetIntegerv(GL_BLEND_DST, &_blend_dst);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    // One unit per pixel, origin at the bottom-left corner.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0., double(_widget->width()), 0., double(_widget->height()), -1., 1.);
    glMatrixMode(GL_MODELVIEW);
}

void TextRenderer::end_step()
{
    if (!_was_texture_2d) glDisable(GL_TEXTURE_2D);
    if (!_was_blend) glDisable(GL_BLEND);
    if (_was_depth_test) glEnable(GL_DEPTH_TEST);
    if (_was_lighting) glEnable(GL_LIGHTING);
    if (_was_fog) glEnable(GL_FOG);
    glBlendFunc(GLenum(_blend_src), GLenum(_blend_dst));
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void TextRenderer::print(int x, int y, const QString& text)
{
    if (!_widget || text.isEmpty()) return;
    if (!_in_begin) begin_step();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(float(x), float(y), 0.f);

    for (const QChar c : text) {
        auto it = _glyphs.find(c);
        if (it == _glyphs.end()) {
            std::unique_ptr<CharRenderer> glyph(new CharRenderer());
            // A failed glyph is dropped with its texture and list, and tried again next time.
            if (!glyph->initialize(c, _font)) continue;
            it = _glyphs.emplace(c, std::move(glyph)).first;
        }
        glCallList(it->second->_list);
    }

    glPopMatrix();
    if (!_in_begin) end_step();
}
