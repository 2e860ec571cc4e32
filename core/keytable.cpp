#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::Fill_Key_Tables() {}
void Widget::InitBasic() {}
void Widget::InitBasicEn() {}
