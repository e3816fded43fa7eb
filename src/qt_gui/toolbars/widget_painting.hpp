#pragma once

#include "ui_painting_floats.h"

#include <QWidget>

/// Brush size, softness and strength of the painting tool bar.
class Widget_painting : public QWidget, public Ui::Painting_floats
{
    Q_OBJECT

public:
    explicit Widget_painting(QWidget* parent) : QWidget(parent) { setupUi(this); }
};
