#pragma once

#include <QFrame>
#include <QMouseEvent>

/// A frame that reports left clicks; nothing creates it.
class Clickable_frame : public QFrame
{
    Q_OBJECT

public:
    explicit Clickable_frame(QWidget* parent = nullptr) : QFrame(parent) {}

signals:
    void leftclick_on();

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) emit leftclick_on();
    }
};
