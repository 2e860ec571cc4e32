#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::on_changeButtonGroup(int) {}
void Widget::PHY_KEY_Sele_Frame(uchar) {}
void Widget::Clear_All_Key_Bkcolor() {}
void Widget::Dsp_Cur_PHY_Key_Biankuan() {}
