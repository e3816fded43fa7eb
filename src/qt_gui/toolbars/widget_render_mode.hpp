/*
 * Lays out the generated form's buttons on a plain widget as soon as it is constructed.
 */
#pragma once

#include "ui_render_mode_toolbuttons.h"

#include <QWidget>

/// Render-mode buttons; nothing creates them.
class Widget_render_mode : public QWidget, public Ui::Render_mode_toolbuttons
{
    Q_OBJECT

public:
    explicit Widget_render_mode(QWidget* parent) : QWidget(parent) { setupUi(this); }
};
