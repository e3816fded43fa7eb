#pragma once

#include "ui_object_settings.h"

#include <QWidget>

/// Settings of one scene object; nothing creates it.
class Object_settings : public QWidget, public Ui_Object_settings
{
    Q_OBJECT

public:
    explicit Object_settings(QWidget* parent = nullptr) : QWidget(parent) { setupUi(this); }
};
