/*
 * Keeps a queue of text lines that a repeating timer empties from the front, and draws them over
 * the viewport. Each change emits updateGL(), and the lines appear when draw() is next called.
 */
#include "qt_gui/msge_stack.hpp"

#include "utils/gl_utils/gl_includes.hpp"

#include <QFont>
#include <QGLWidget>
#include <QTime>

namespace {

const int g_expiry_ms = 3000;

// Light grey: the viewport clears to (0.1, 0.1, 0.1), over which black text cannot be read.
const float g_text_grey = 0.9f;

} // namespace

Msge_stack::Msge_stack(const QGLWidget* widget) : QObject(nullptr)
{
    QFont font;
    font.setStyleHint(QFont::TypeWriter, QFont::PreferAntialias);
    font.setPixelSize(17);
    _text.setup(widget, font);
    connect(&_timer, SIGNAL(timeout()), this, SLOT(time_out()));
}

void Msge_stack::push(const QString& text, bool time_stamp)
{
    // Starting a running timer restarts it: with pushes at 0 and 2 seconds, the first line goes at
    // 5 and the second at 8.
    _timer.start(g_expiry_ms);
    const QString line =
        time_stamp ? "[" + QTime::currentTime().toString("hh:mm:ss") + "] " + text : text;
    _msge.push_back(line);
    emit updateGL();
}

void Msge_stack::clear()
{
    _msge.clear();
    time_out();
}

void Msge_stack::time_out()
{
    // The timer outlives the last line by one period and stops at the following timeout.
    if (_msge.empty())
        _timer.stop();
    else
        _msge.pop_front();
    emit updateGL();
}

void Msge_stack::draw(int height)
{
    glColor4f(g_text_grey, g_text_grey, g_text_grey, 1.f);
    _text.begin();
    // y counts from the bottom: a height of 600 puts lines at 565, 547, 529.
    int y = height - 35;
    for (const QString& line : _msge) {
        _text.print(5, y, line);
        y -= 18;
    }
    _text.end();
}
