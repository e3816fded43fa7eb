#pragma once

#include <QToolBar>

class QComboBox;
class Widget_gizmo;
class Widget_selection;
class Widget_viewports;

/// The main tool bar: the layout buttons, the gizmo buttons and the gizmo orientation box.
class Toolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit Toolbar(QWidget* parent);

    /// Selection-shape buttons; not created, stays null.
    Widget_selection* _wgt_selection;
    Widget_viewports* _wgt_viewports;
    Widget_gizmo* _wgt_gizmo;
    /// Camera-pivot choice; not created, stays null.
    QComboBox* _pivot_comboBox;
    /// Gizmo-pivot choice; not created, stays null.
    QComboBox* _gizmo_pivot_comboBox;
    /// Orientation of the gizmo (object name "pivot_comboBox"); each entry's data is its
    /// EIO_Selection::Dir_t.
    QComboBox* _gizmo_dir_comboBox;
};
