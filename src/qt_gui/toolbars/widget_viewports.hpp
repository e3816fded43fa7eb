#pragma once

#include "ui_viewports_toolbuttons.h"

#include <QWidget>

/// The four layout buttons of the tool bar.
class Widget_viewports : public QWidget, public Ui::Viewports_toolbuttons
{
public:
    explicit Widget_viewports(QWidget* parent) : QWidget(parent) { setupUi(this); }
};
