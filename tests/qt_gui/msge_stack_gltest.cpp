#include "qt_gui/msge_stack.hpp"

#include "support/contrast_ratio.hpp"
#include "support/gl_offscreen.hpp"
#include "support/gl_test_env.hpp"

#include <QGLWidget>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTime>

#include <gtest/gtest.h>

#include <climits>

namespace {

/// A list bound to the test widget, counting its redraw requests. The expiry is driven by
/// calling the time-out directly, never by waiting.
class Msge_stack_test : public testing::Test
{
protected:
    Msge_stack_test() : _stack(Gl_test_env::widget())
    {
        QObject::connect(&_stack, &Msge_stack::updateGL, [this] { ++_redraws; });
    }

    void time_out() { ASSERT_TRUE(QMetaObject::invokeMethod(&_stack, "time_out")); }

    std::vector<QString> lines() const { return {_stack._msge.begin(), _stack._msge.end()}; }

    Msge_stack _stack;
    int _redraws = 0;
};

/// The viewport's clear colour, which the text is drawn over.
const float g_background = 0.1f;

/// Rows and columns, y from the bottom, that hold light pixels: the ink of the text over the
/// viewport's dark background.
struct Ink
{
    int left = INT_MAX, right = -1, bottom = INT_MAX, top = -1;
    QRgb lightest = qRgb(0, 0, 0);
};

Ink ink_of(const Gl_offscreen& target)
{
    Ink ink;
    const QImage img = target.image(); // top row first
    for (int row = 0; row < img.height(); ++row)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, row);
            if (qRed(px) > qRed(ink.lightest)) ink.lightest = px;
            if (qRed(px) >= 128) {
                const int y = img.height() - 1 - row;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
        }
    return ink;
}

} // namespace

TEST_F(Msge_stack_test, lines_expire_oldest_first_and_the_timer_stops_when_empty)
{
    EXPECT_FALSE(_stack._timer.isActive());
    _stack.push("one", false);
    _stack.push("two", false);
    _stack.push("three", false);
    EXPECT_EQ(lines(), (std::vector<QString>{"one", "two", "three"}));
    EXPECT_EQ(_redraws, 3);
    EXPECT_TRUE(_stack._timer.isActive());
    EXPECT_EQ(_stack._timer.interval(), 3000);
    EXPECT_FALSE(_stack._timer.isSingleShot());

    time_out();
    EXPECT_EQ(lines(), (std::vector<QString>{"two", "three"}));
    EXPECT_EQ(_redraws, 4);

    // Every push starts the countdown again.
    _stack._timer.stop();
    _stack.push("four", false);
    EXPECT_TRUE(_stack._timer.isActive());

    for (int i = 0; i < 3; ++i)
        time_out();
    EXPECT_TRUE(_stack._msge.empty());
    EXPECT_TRUE(_stack._timer.isActive());
    EXPECT_EQ(_redraws, 8);
    // The first time-out that finds nothing stops the timer, and still asks for a redraw.
    time_out();
    EXPECT_FALSE(_stack._timer.isActive());
    EXPECT_EQ(_redraws, 9);
}

TEST_F(Msge_stack_test, clear_empties_stops_and_redraws_once)
{
    _stack.push("a", false);
    _stack.push("b", false);
    _redraws = 0;
    _stack.clear();
    EXPECT_TRUE(_stack._msge.empty());
    EXPECT_FALSE(_stack._timer.isActive());
    EXPECT_EQ(_redraws, 1);
}

TEST_F(Msge_stack_test, a_time_stamp_prefixes_the_local_time)
{
    const QString before = QTime::currentTime().toString("hh:mm:ss");
    _stack.push("front", true);
    const QString after = QTime::currentTime().toString("hh:mm:ss");
    _stack.push("front", false);
    ASSERT_EQ(_stack._msge.size(), 2u);
    const QString& line = _stack._msge.front();
    EXPECT_TRUE(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\] front$").match(line).hasMatch())
        << line.toStdString();
    EXPECT_TRUE(line == "[" + before + "] front" || line == "[" + after + "] front");
    EXPECT_EQ(_stack._msge.back(), "front");
}

TEST_F(Msge_stack_test, lines_are_drawn_readable_over_the_viewport_from_the_top_down)
{
    QGLWidget* w = Gl_test_env::widget();
    w->resize(300, 200);
    {
        Gl_offscreen target(300, 200);
        target.clear(g_background, g_background, g_background, 1.f);
        const QRgb background = target.image().pixel(0, 0);
        _stack.push("Hg", false);
        _stack.draw(200);
        const Ink one = ink_of(target);
        target.shoot("msge_one_line");

        // Inside the first glyph cells: from x = 5, bottom 35 pixels below the top edge.
        const QFontMetrics metrics(_stack._text._font);
        EXPECT_GE(one.left, 5);
        EXPECT_LT(one.right, 5 + metrics.horizontalAdvance("Hg"));
        EXPECT_GE(one.bottom, 200 - 35);
        EXPECT_LT(one.top, 200 - 35 + metrics.height());
        // Where a glyph covers its pixel, the text's own colour: a light grey that reads well
        // over the background.
        EXPECT_EQ(qRed(one.lightest), qGreen(one.lightest));
        EXPECT_EQ(qRed(one.lightest), qBlue(one.lightest));
        EXPECT_GE(contrast_ratio(one.lightest, background), g_readable_contrast)
            << "text " << qRed(one.lightest) << " over " << qRed(background);
        const QImage img = target.image();
        int full = 0;
        for (int row = 0; row < img.height(); ++row)
            for (int x = 0; x < img.width(); ++x)
                full += img.pixel(x, row) == one.lightest ? 1 : 0;
        EXPECT_GT(full, 10);

        // A newer line goes 18 pixels lower.
        target.clear(g_background, g_background, g_background, 1.f);
        _stack.push("Hg", false);
        _stack.draw(200);
        const Ink two = ink_of(target);
        target.shoot("msge_two_lines");
        EXPECT_EQ(two.top, one.top);
        EXPECT_EQ(two.bottom, one.bottom - 18);
        EXPECT_EQ(two.left, one.left);
    }
    w->resize(64, 64);
    Gl_test_env::make_current();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
