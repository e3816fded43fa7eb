#include "qt_gui/text_renderer.hpp"

#include "support/gl_offscreen.hpp"
#include "support/gl_test_env.hpp"

#include <QFontMetrics>
#include <QGLWidget>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

/// The state the text's begin and end steps touch.
struct Text_state
{
    std::array<GLboolean, 5> enabled;
    GLint src, dst, mode, texture;
    std::array<GLfloat, 16> projection, modelview;

    static Text_state now()
    {
        Text_state s;
        const GLenum caps[5] = {GL_LIGHTING, GL_FOG, GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST};
        for (int i = 0; i < 5; ++i)
            s.enabled[size_t(i)] = glIsEnabled(caps[i]);
        glGetIntegerv(GL_BLEND_SRC, &s.src);
        glGetIntegerv(GL_BLEND_DST, &s.dst);
        glGetIntegerv(GL_MATRIX_MODE, &s.mode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
        return s;
    }
};

void expect_same_but_texture(const Text_state& a, const Text_state& b)
{
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.src, b.src);
    EXPECT_EQ(a.dst, b.dst);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.projection, b.projection);
    EXPECT_EQ(a.modelview, b.modelview);
}

/// The pixels of the target from column x0 on, to compare two drawings.
std::vector<QRgb> pixels(const Gl_offscreen& target, int x0 = 0)
{
    const QImage img = target.image();
    std::vector<QRgb> v;
    for (int y = 0; y < img.height(); ++y)
        for (int x = x0; x < img.width(); ++x)
            v.push_back(img.pixel(x, y));
    return v;
}

/// What black text on white drawn at window pixel (x, y) of a width x height target must look like,
/// top row first: every character rasterised by Qt alone in its cell of one advance by the font
/// height, bottom-aligned, and its coverage taken from white.
QImage expected_text(int width, int height, int x, int y, const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter to_out(&out);
    for (const QChar c : text) {
        const int w = metrics.horizontalAdvance(c), h = metrics.height();
        QImage cell(w, h, QImage::Format_RGB32);
        cell.fill(Qt::black);
        {
            QPainter p(&cell);
            p.setFont(font);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setPen(Qt::blue);
            p.drawText(QRect(0, 0, w, h), Qt::AlignBottom, QString(c));
        }
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const int v = 255 - qBlue(cell.pixel(col, row));
                cell.setPixel(col, row, qRgb(v, v, v));
            }
        to_out.drawImage(x, height - y - h, cell);
        x += w;
    }
    return out;
}

class TextRenderer_test : public testing::Test
{
protected:
    TextRenderer_test() : _target(200, 60)
    {
        Gl_test_env::widget()->resize(200, 60);
        QFont font;
        font.setPixelSize(17);
        _text.setup(Gl_test_env::widget(), font);
        _target.clear(1.f, 1.f, 1.f, 1.f);
        glColor4f(0.f, 0.f, 0.f, 1.f);
    }
    ~TextRenderer_test() override
    {
        Gl_test_env::widget()->resize(64, 64);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    /// Some state the text must not leave changed: lighting, fog and depth on, texturing and
    /// blending off, other blend factors, a rotated projection and a translated view.
    static void set_caller_state()
    {
        glEnable(GL_LIGHTING);
        glEnable(GL_FOG);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glRotatef(30.f, 0.f, 0.f, 1.f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.5f, 0.f, 0.f);
    }
    static void reset_caller_state()
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_FOG);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ZERO);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    Gl_offscreen _target;
    TextRenderer _text;
};

} // namespace

TEST_F(TextRenderer_test, print_outside_a_bracket_puts_the_state_back)
{
    set_caller_state();
    const Text_state before = Text_state::now();
    _text.print(5, 20, "Ab");
    const Text_state after = Text_state::now();
    expect_same_but_texture(before, after);
    // The last glyph's texture stays bound.
    ASSERT_EQ(_text._glyphs.count(QChar('b')), 1u);
    EXPECT_EQ(GLuint(after.texture), _text._glyphs[QChar('b')]->_texture);

    // end() without begin(), an empty string and a bracket change nothing either.
    _text.end();
    _text.print(5, 20, "");
    _text.begin();
    _text.print(5, 20, "c");
    _text.print(5, 40, "d");
    _text.end();
    expect_same_but_texture(before, Text_state::now());
    reset_caller_state();
}

TEST_F(TextRenderer_test, inside_a_bracket_text_blends_over_the_scene)
{
    _text.begin();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    _text.print(5, 20, "Quorval [12:00:00] front");
    _text.end();
    _target.shoot("text");
    const QImage img = _target.image();
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qRed(img.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 100);
}

TEST_F(TextRenderer_test, glyphs_keep_their_shapes)
{
    // Glyphs with holes, open sides and a descender: a block or a smear differs from them all.
    const QString text = "Hg#@8e";
    _text.print(5, 20, text);
    _target.shoot("text_shapes", 1);
    const QImage drawn = _target.image();
    const QImage want = expected_text(200, 60, 5, 20, text, _text._font);
    int wrong = 0, ink = 0, background_in_cells = 0;
    const QFontMetrics metrics(_text._font);
    const int cells_right = 5 + metrics.horizontalAdvance(text);
    for (int row = 0; row < 60; ++row)
        for (int x = 0; x < 200; ++x) {
            const int got = qRed(drawn.pixel(x, row)), exp = qRed(want.pixel(x, row));
            wrong += std::abs(got - exp) > 2 ? 1 : 0;
            const bool in_cells =
                x >= 5 && x < cells_right && row >= 60 - 20 - metrics.height() && row < 60 - 20;
            if (in_cells) {
                ink += got < 64 ? 1 : 0;
                background_in_cells += got == 255 ? 1 : 0;
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels unlike Qt's own raster of the glyphs";
    // Inside the glyph cells: strokes, and more untouched background than ink.
    EXPECT_GT(ink, 50);
    EXPECT_GT(background_in_cells, ink);
}

TEST_F(TextRenderer_test, glyphs_are_made_once_and_follow_each_other)
{
    _text.print(5, 20, "abba");
    EXPECT_EQ(_text._glyphs.size(), 2u);
    const GLuint list = _text._glyphs[QChar('a')]->_list;
    EXPECT_NE(list, 0u);
    _text.print(5, 20, "ab");
    EXPECT_EQ(_text._glyphs.size(), 2u);
    EXPECT_EQ(_text._glyphs[QChar('a')]->_list, list);
    const QFontMetrics metrics(_text._font);
    EXPECT_EQ(_text._glyphs[QChar('a')]->_width, metrics.horizontalAdvance(QChar('a')));
    EXPECT_EQ(_text._glyphs[QChar('a')]->_height, metrics.height());

    // The b of "ab" stands one advance of a further: where "b" alone drawn there stands.
    const int b_x = 50 + metrics.horizontalAdvance(QChar('a'));
    _target.clear(1.f, 1.f, 1.f, 1.f);
    _text.print(b_x, 20, "b");
    const std::vector<QRgb> alone = pixels(_target, b_x);
    _target.clear(1.f, 1.f, 1.f, 1.f);
    _text.print(50, 20, "ab");
    EXPECT_EQ(pixels(_target, b_x), alone);
}

TEST_F(TextRenderer_test, a_character_without_a_glyph_leaves_no_gap)
{
    // A zero-width character the font does not rasterise.
    const QFontMetrics metrics(_text._font);
    QChar blank;
    for (const ushort code : {0x200b, 0x200c, 0x200d, 0xfeff, 0x0301})
        if (metrics.horizontalAdvance(QChar(code)) == 0) {
            blank = QChar(code);
            break;
        }
    ASSERT_FALSE(blank.isNull()) << "the font gives every candidate a width";

    _text.print(5, 20, "ab");
    const std::vector<QRgb> plain = pixels(_target);
    _target.clear(1.f, 1.f, 1.f, 1.f);
    _text.print(5, 20, QString("a") + blank + "b");
    EXPECT_EQ(pixels(_target), plain);
    EXPECT_EQ(_text._glyphs.count(blank), 0u);
}

TEST_F(TextRenderer_test, setup_binds_once_and_nothing_is_drawn_without_a_widget)
{
    TextRenderer unbound;
    unbound.print(5, 20, "x");
    unbound.begin();
    EXPECT_FALSE(unbound._in_begin);
    EXPECT_TRUE(unbound._glyphs.empty());
    EXPECT_EQ(pixels(_target), std::vector<QRgb>(200 * 60, qRgb(255, 255, 255)));

    QFont other;
    other.setPixelSize(40);
    _text.setup(nullptr, other);
    EXPECT_EQ(_text._widget, Gl_test_env::widget());
    EXPECT_EQ(_text._font.pixelSize(), 17);
}
