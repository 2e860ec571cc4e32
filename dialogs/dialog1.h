#pragma once
#include <QDialog>

// Placeholder until the model chooser is built.
class Dialog1 : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog1(QWidget *parent = nullptr) : QDialog(parent) {}
};
