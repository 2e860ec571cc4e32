// Setting a style sheet re-polishes the widget and its children even when it
// is the sheet the widget already has; the layouts set theirs on every resize.
#pragma once

#include <QString>
#include <QWidget>

inline void Set_Style_Sheet_If_Changed(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}
