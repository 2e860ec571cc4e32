// The status strip across the top of the window: link state and the outcome
// of a save or a read.
#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

// The poll writes the banner ten times a second; a text or style sheet the
// banner already has is not set again, so it is not re-polished each time.
void Widget::Set_Banner(const QString &text, const QString &style)
{
    if (ui->Dev_Sta_Dsp->text() != text)
        ui->Dev_Sta_Dsp->setText(text);
    if (ui->Dev_Sta_Dsp->styleSheet() != style)
        ui->Dev_Sta_Dsp->setStyleSheet(style);
}

void Widget::Display_Dev_Connect()
{
    if (Dev_Sta_Ds_Flag == 1)
        return;
    Set_Banner(Lang_Mode == 1 ? QStringLiteral("Device Connect") : QStringLiteral("设备已连接"),
               QStringLiteral("color: rgb(255, 255, 255);"));
}

void Widget::Display_Dev_Disconnect()
{
    if (Dev_Sta_Ds_Flag == 1)
        return;
    Set_Banner(Lang_Mode == 1 ? QStringLiteral("Device Disconnect USB") : QStringLiteral("——请用数据线连接设备——"),
               QStringLiteral("color: rgb(220, 0, 0);"));
}

// A keypad is plugged in but none of its entries would open: almost always
// the device node's permissions. Shown like the disconnect text, and
// replaced by the usual texts once it opens or is unplugged.
void Widget::Display_Access_Denied()
{
    if (Dev_Sta_Ds_Flag == 1)
        return;
    Set_Banner(Lang_Mode == 1 ? QStringLiteral("Keypad access denied: install the udev rule (README), then plug it in again")
                              : QStringLiteral("无权访问设备：请安装 udev 规则（见 README），然后重新插入设备"),
               QStringLiteral("color: rgb(220, 0, 0);"));
}

// Keeps the banner for 1.5 s against the poll loop's texts. One timer serves
// every banner, so a later one gets its full 1.5 s.
void Widget::Hold_Banner()
{
    Dev_Sta_Ds_Flag = 1;
    if (!Banner_Timer) {
        Banner_Timer = new QTimer(this);
        Banner_Timer->setObjectName(QStringLiteral("Banner_Timer"));
        Banner_Timer->setSingleShot(true);
        connect(Banner_Timer, SIGNAL(timeout()), this, SLOT(onTimeupDestroy()));
    }
    Banner_Timer->start(1500);
}

void Widget::Display_Opt_Inf()
{
    Banner_Failure = false;
    Set_Banner(Lang_Mode == 1 ? QStringLiteral("Saved successfully") : QStringLiteral("保存成功"),
               QStringLiteral("background-color: rgb(0,225,40);border:0px;"));
    Hold_Banner();
}

void Widget::onTimeupDestroy()
{
    Dev_Sta_Ds_Flag = 0;
    Set_Banner(ui->Dev_Sta_Dsp->text(), QStringLiteral("background-color: rgb(60,60,60);border:0px;color:#FFFFFF;"));
}

// A save or read that failed: the disconnect text, held like the saved
// banner so that the poll's connect text does not cover it at once. It
// replaces an earlier saved banner.
void Widget::Display_Failure()
{
    Dev_Sta_Ds_Flag = 0;
    Display_Dev_Disconnect();
    Banner_Failure = true;
    Hold_Banner();
}

// A failure with the keypad still plugged in, where the disconnect text
// would mislead: red, and held like the others.
void Widget::Display_Held_Failure(const QString &english, const QString &chinese)
{
    Set_Banner(Lang_Mode == 1 ? english : chinese, QStringLiteral("color: rgb(220, 0, 0);"));
    Banner_Failure = true;
    Hold_Banner();
}

// A read that gave up waiting for the keypad: nothing of it was stored.
void Widget::Display_No_Answer()
{
    Display_Held_Failure(QStringLiteral("Keypad did not answer: nothing was read"),
                         QStringLiteral("设备未应答：未读取任何设置"));
}

// A read that got more replies than it asked for, or found replies of an
// earlier request still coming: nothing of it was stored.
void Widget::Display_Out_Of_Step()
{
    Display_Held_Failure(QStringLiteral("Keypad replies out of step: nothing was read"),
                         QStringLiteral("设备应答错乱：未读取任何设置"));
}

// A save that found the keypad still sending replies of an earlier read.
void Widget::Display_Keypad_Busy()
{
    Display_Held_Failure(QStringLiteral("Keypad busy: nothing was saved, try again"),
                         QStringLiteral("设备忙：未保存任何设置，请重试"));
}

// A save while the open keypad's model is still being asked: its records
// have not been read, and which layout they take is not known.
void Widget::Display_Model_Unknown()
{
    Display_Held_Failure(QStringLiteral("Keypad model not known yet: nothing was saved"),
                         QStringLiteral("尚未识别设备型号：未保存任何设置"));
}

// A read has just succeeded: a failure still held on the banner is over.
// A saved banner keeps its time.
void Widget::End_Failure_Banner()
{
    if (Dev_Sta_Ds_Flag != 1 || !Banner_Failure)
        return;
    Banner_Timer->stop();
    Banner_Failure = false;
    Dev_Sta_Ds_Flag = 0;
    Display_Dev_Connect();
}
