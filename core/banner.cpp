#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::Display_Opt_Inf() {}
void Widget::onTimeupDestroy() {}
void Widget::Display_Dev_Connect() {}
void Widget::Display_Dev_Disconnect() {}
