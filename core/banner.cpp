// The status strip across the top of the window: link state and the outcome
// of a save.
#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

void Widget::Display_Dev_Connect()
{
    if (Dev_Sta_Ds_Flag == 1)
        return;
    ui->Dev_Sta_Dsp->setText(Lang_Mode == 1 ? QStringLiteral("Device Connect") : QStringLiteral("设备已连接"));
    ui->Dev_Sta_Dsp->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
}

void Widget::Display_Dev_Disconnect()
{
    if (Dev_Sta_Ds_Flag == 1)
        return;
    ui->Dev_Sta_Dsp->setText(Lang_Mode == 1 ? QStringLiteral("Device Disconnect USB")
                                            : QStringLiteral("——请用数据线连接设备——"));
    ui->Dev_Sta_Dsp->setStyleSheet(QStringLiteral("color: rgb(220, 0, 0);"));
}

// The saved banner holds for 1.5 s against the poll loop's texts. One timer
// serves every save, so a later save gets its full 1.5 s.
void Widget::Display_Opt_Inf()
{
    Dev_Sta_Ds_Flag = 1;
    ui->Dev_Sta_Dsp->setStyleSheet(QStringLiteral("background-color: rgb(0,225,40);border:0px;"));
    ui->Dev_Sta_Dsp->setText(Lang_Mode == 1 ? QStringLiteral("Saved successfully") : QStringLiteral("保存成功"));
    if (!Banner_Timer) {
        Banner_Timer = new QTimer(this);
        Banner_Timer->setObjectName(QStringLiteral("Banner_Timer"));
        Banner_Timer->setSingleShot(true);
        connect(Banner_Timer, SIGNAL(timeout()), this, SLOT(onTimeupDestroy()));
    }
    Banner_Timer->start(1500);
}

void Widget::onTimeupDestroy()
{
    Dev_Sta_Ds_Flag = 0;
    ui->Dev_Sta_Dsp->setStyleSheet(QStringLiteral("background-color: rgb(60,60,60);border:0px;color:#FFFFFF;"));
}

// A failed save must not hide behind the banner of an earlier good one.
void Widget::Display_Save_Failed()
{
    if (Banner_Timer)
        Banner_Timer->stop();
    Dev_Sta_Ds_Flag = 0;
    Display_Dev_Disconnect();
}
