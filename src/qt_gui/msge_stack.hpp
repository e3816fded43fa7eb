#pragma once

#include "qt_gui/text_renderer.hpp"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QGLWidget;

/// The short list of text lines a viewport shows over its scene (view names, the state of a
/// keyboard transform). The oldest line goes three seconds after the last push, then one more
/// every three seconds; every change asks the viewport to redraw through updateGL().
class Msge_stack : public QObject
{
    Q_OBJECT

public:
    /// Binds the text renderer to the viewport widget with a 17-pixel typewriter font.
    explicit Msge_stack(const QGLWidget* widget);

    /// Appends a line, after "[hh:mm:ss] " of the local time when time_stamp is set, and restarts
    /// the three-second countdown.
    void push(const QString& text, bool time_stamp);

    /// Empties the list; the timer stops and one updateGL() is emitted.
    void clear();

    /// Draws the list in opaque light grey, the oldest line at the top: its glyph cells' bottom 35
    /// pixels below the top edge of a viewport `height` pixels high, then one line every 18
    /// pixels downwards. Needs the viewport's context current.
    void draw(int height);

    TextRenderer _text;
    /// Oldest at the front.
    std::deque<QString> _msge;
    /// Repeating once started; every push restarts it.
    QTimer _timer;

signals:
    void updateGL();

private slots:
    /// Drops the oldest line, or stops the timer when there is none left.
    void time_out();
};
