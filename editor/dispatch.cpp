#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
bool Widget::eventFilter(QObject *watched, QEvent *event) { return QWidget::eventFilter(watched, event); }
void Widget::Set_SeleKeyValue(QString) {}
