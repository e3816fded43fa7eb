/*
 * Lays out the painting controls in one row: an enabling check box, a mode box left without
 * entries here, and the painting widget.
 */
#include "qt_gui/toolbars/toolbar_painting.hpp"

#include "qt_gui/toolbars/widget_painting.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>

Toolbar_painting::Toolbar_painting(QWidget* parent) : QToolBar(parent)
{
    layout()->setSpacing(6);
    layout()->setObjectName("_hLayout");
    _enable_paint = new QCheckBox("Enable painting", this);
    addWidget(_enable_paint);
    _paint_mode = new QComboBox(this);
    addWidget(_paint_mode);
    _wgt_paint = new Widget_painting(this);
    addWidget(_wgt_paint);
}
