/*
 * Fills the main tool bar from left to right with the layout buttons, the gizmo buttons and the
 * orientation box. It connects no signals itself; users reach the widgets through the public
 * pointers.
 */
#include "qt_gui/toolbars/toolbar.hpp"

#include "qt_gui/eio_selection.hpp"
#include "qt_gui/toolbars/widget_gizmo.hpp"
#include "qt_gui/toolbars/widget_viewports.hpp"

#include <QComboBox>

Toolbar::Toolbar(QWidget* parent)
    : QToolBar(parent), _wgt_selection(nullptr), _wgt_viewports(nullptr), _wgt_gizmo(nullptr),
      _pivot_comboBox(nullptr), _gizmo_pivot_comboBox(nullptr), _gizmo_dir_comboBox(nullptr)
{
    _wgt_viewports = new Widget_viewports(this);
    addWidget(_wgt_viewports);
    addSeparator();

    _wgt_gizmo = new Widget_gizmo(this);
    addWidget(_wgt_gizmo);
    addSeparator();

    _gizmo_dir_comboBox = new QComboBox(this);
    _gizmo_dir_comboBox->setObjectName("pivot_comboBox");
    // The enum value travels as item data, so a reader of the data does not depend on entry order
    // or label.
    _gizmo_dir_comboBox->addItem(QIcon(), "Local", int(EIO_Selection::LOCAL));
    _gizmo_dir_comboBox->addItem(QIcon(), "Global", int(EIO_Selection::GLOBAL));
    _gizmo_dir_comboBox->addItem(QIcon(), "Normal", int(EIO_Selection::NORMAL));
    _gizmo_dir_comboBox->addItem(QIcon(), "View", int(EIO_Selection::VIEW));
    addWidget(_gizmo_dir_comboBox);
}
