#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::SetBasicKey(int) {}
void Widget::SetFunKey(int) {}
void Widget::SetMulKey(int) {}
void Widget::SetMousePage(int) {}
