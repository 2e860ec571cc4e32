#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::Traversal_Key_Txt(uchar) {}
void Widget::Dsp_Select_PHY_KeValue() {}
void Widget::Dsp_Select_PHY2_KeValue() {}
