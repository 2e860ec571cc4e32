#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::Delay_Page_Init() {}
void Widget::onSpinBoxValueChanged(int) {}
void Widget::Dsp_keyVal_To_DelayKey() {}
void Widget::Key_Delay_Page_Opt() {}
void Widget::slotSpinbox_slider() {}
void Widget::slotslider_Spinbox() {}
