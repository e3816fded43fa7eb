#pragma once

#include "ui_fitting_toolbuttons.h"

#include <QWidget>

/// The fitting button; nothing creates it.
class Widget_fitting : public QWidget, public Ui::Fitting_toolbuttons
{
    Q_OBJECT

public:
    explicit Widget_fitting(QWidget* parent) : QWidget(parent) { setupUi(this); }
};
