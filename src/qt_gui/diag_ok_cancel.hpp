#pragma once

#include <QDialog>

/// An Ok / Cancel dialog; nothing creates it.
class Diag_ok_cancel : public QDialog
{
    Q_OBJECT

public:
    explicit Diag_ok_cancel(QWidget* parent = nullptr) : QDialog(parent) {}
};
