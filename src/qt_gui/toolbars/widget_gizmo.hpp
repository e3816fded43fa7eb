#pragma once

#include "ui_gizmo_toolbuttons.h"

#include <QWidget>

/// The show-gizmo button and the four gizmo-kind buttons of the tool bar.
class Widget_gizmo : public QWidget, public Ui::Gizmo_toolbuttons
{
public:
    explicit Widget_gizmo(QWidget* parent) : QWidget(parent) { setupUi(this); }
};
