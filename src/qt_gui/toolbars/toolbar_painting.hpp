#pragma once

#include <QToolBar>

class QCheckBox;
class QComboBox;
class Widget_painting;

/// A tool bar for painting on meshes; nothing creates it.
class Toolbar_painting : public QToolBar
{
public:
    explicit Toolbar_painting(QWidget* parent);

    QCheckBox* _enable_paint;
    Widget_painting* _wgt_paint;
    QComboBox* _paint_mode;
};
