#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::on_tabWidget_currentChanged(int) {}
void Widget::Mouse_Page() {}
void Widget::on_change_clicked() {}
