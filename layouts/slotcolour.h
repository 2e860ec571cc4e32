// Slot buttons are flat, so that the native style paints no opaque panel
// over their pictures. A style sheet that gives a background but no border
// of its own leaves that background to the native panel, though: on a flat
// button its colour would never show. Slot_Colour paints it, and gives the
// caption over it white or black, whichever stands out more.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QPushButton;

// The colour a button's own style sheet gives it that only the native panel
// would paint; invalid when the sheet paints its background itself (it has
// a border of its own) or gives no colour that can be read.
QColor Panel_Colour(const QString &styleSheet);

class Slot_Colour : public QObject
{
public:
    explicit Slot_Colour(QObject *parent) : QObject(parent) {}
    void watch(QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
