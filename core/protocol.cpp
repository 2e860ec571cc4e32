#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// Placeholder until its issue builds it.
void Widget::Read_KeyBoard_KeyNum() {}
void Widget::read_Hidkey_Data(uchar, uchar, uchar) {}
void Widget::Read_CurKeyBoard_Data() {}
void Widget::Read_RgbLed_DataDsp() {}
void Widget::HID_write() {}
void Widget::on_confirmButton_clicked() {}
void Widget::Read_configuration_clicked() {}
void Widget::KB_UpData_SoftWare() {}
