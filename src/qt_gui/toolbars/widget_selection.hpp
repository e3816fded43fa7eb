#pragma once

#include "ui_selection_toolbuttons.h"

#include <QWidget>

/// Selection-shape buttons (point, circle, square); the tool bar does not create them.
class Widget_selection : public QWidget, public Ui::Selection_toolbuttons
{
    Q_OBJECT

public:
    explicit Widget_selection(QWidget* parent) : QWidget(parent) { setupUi(this); }
};
