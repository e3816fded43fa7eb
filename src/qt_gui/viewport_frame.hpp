#pragma once

#include <QFrame>

/// The thin frame around one viewport; its border colour marks the current viewport.
class Viewport_frame : public QFrame
{
    Q_OBJECT

public:
    Viewport_frame(QWidget* parent, int id) : QFrame(parent), _id(id) {}

    /// The index of its viewport in the container's lists.
    int _id;

signals:
    void active(int id);

private slots:
    void activate() { emit active(_id); }
};
