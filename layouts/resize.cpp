#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
