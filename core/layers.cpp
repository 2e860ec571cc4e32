#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::SendLayer(int) {}
void Widget::on_CleanButton_clicked() {}
void Widget::on_CleanALLButton_clicked() {}
