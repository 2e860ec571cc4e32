// The status strip across the top of the window: link state and the outcome
// of a save or a read.
#include "core/banner.h"
#include "core/widget.h"
#include "core/store.h"
#include "ui_widget.h"

#include <QStringList>

#include <iterator>

// English and Chinese, in the order of the enumerations.
static const char *const Trouble_Texts[][2] = {
    {"Keypad did not answer in time", "设备未及时应答"},
    {"Keypad replies out of step", "设备应答错乱"},
    {"Reading from the keypad failed", "读取设备失败"},
    {"Writing to the keypad failed", "写入设备失败"},
    {"Keypad busy", "设备忙"},
};
static const char *const Loss_Texts[][2] = {
    {"nothing was read", "未读取任何设置"},
    {"not every layer was read", "部分层未读取"},
    {"LED settings not read", "未读取LED设置"},
    {"nothing was saved, try again", "未保存任何设置，请重试"},
    {"some settings not saved, try again", "部分设置未保存，请重试"},
};

// English and Chinese, in the order of Model_Change.
static const char *const Changes_Dropped_Texts[][2] = {
    {"Unsaved changes dropped: another keypad model was connected", "未保存的更改已丢弃：连接了其他型号的设备"},
    {"Unsaved changes dropped: another keypad model was chosen", "未保存的更改已丢弃：选择了其他型号的设备"},
    {"Unsaved changes dropped: keys this keypad does not have", "未保存的更改已丢弃：此设备没有这些按键"},
};

static_assert(std::size(Trouble_Texts) == size_t(Link_Trouble::Busy) + 1, "a text for every trouble");
static_assert(std::size(Loss_Texts) == size_t(Link_Loss::Some_Not_Saved) + 1, "a text for every loss");
static_assert(std::size(Changes_Dropped_Texts) == size_t(Model_Change::Keys_Missing) + 1, "a text for every cause");

QString Failure_Text(Link_Trouble trouble, Link_Loss loss, bool english)
{
    const int language = english ? 0 : 1;
    return QString::fromUtf8(Trouble_Texts[int(trouble)][language])
           + QString::fromUtf8(english ? ": " : "：")
           + QString::fromUtf8(Loss_Texts[int(loss)][language]);
}

QString Changes_Dropped_Text(Model_Change cause, bool english)
{
    return QString::fromUtf8(Changes_Dropped_Texts[int(cause)][english ? 0 : 1]);
}

QString Led_Unsaved_Text(const std::vector<int> &layers, bool english)
{
    QStringList numbers;
    for (int layer : layers)
        numbers << QString::number(layer + 1);
    if (!english)
        return QStringLiteral("第%1层LED颜色未保存：尚未从设备读取").arg(numbers.join(QStringLiteral("、")));
    QString list = numbers.value(0);
    if (numbers.size() > 1)
        list = numbers.mid(0, numbers.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + numbers.last();
    return QStringLiteral("LED colours of %1 %2 not saved: never read from the keypad")
        .arg(numbers.size() > 1 ? QStringLiteral("layers") : QStringLiteral("layer"), list);
}

QString Not_Read_Text(bool viewReads, bool english)
{
    if (english)
        return viewReads ? QStringLiteral("Keypad connected but not read: View settings reads it")
                         : QStringLiteral("Keypad connected but not read");
    return viewReads ? QStringLiteral("设备已连接但未读取：点击“查看配置”读取") : QStringLiteral("设备已连接但未读取");
}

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
    // "Connected" alone would say that the keys show what the keypad holds.
    if (hid_info && !Keypad_Read_Whole()) {
        Display_Not_Read();
        return;
    }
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

// A keypad is open and the window does not hold all of it (nothing read
// yet, or a read that missed some of it). View reads it, once the keypad is
// linked and its model known.
void Widget::Display_Not_Read()
{
    if (Dev_Sta_Ds_Flag == 1)
        return;
    const bool viewReads = KeyBoard_Connect_Sta == 1 && ui->Read_Configuration->isEnabled();
    Set_Banner(Not_Read_Text(viewReads, Lang_Mode == 1), QStringLiteral("color: rgb(255, 190, 0);"));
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
    Show_Queued_Notice();
}

// A save or read that failed with the keypad gone: the disconnect text,
// held like the saved banner so that the poll's connect text does not cover
// it at once. It replaces an earlier saved banner.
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

// A read or a write the library failed on may mean the keypad is gone; only
// then is it called disconnected.
void Widget::Display_Link_Failure(Link_Trouble trouble, Link_Loss loss)
{
    const bool libraryFailed = trouble == Link_Trouble::Read_Failed || trouble == Link_Trouble::Write_Failed;
    if (libraryFailed && !Keypad_Plugged_In())
        Display_Failure();
    else
        Display_Held_Failure(Failure_Text(trouble, loss, true), Failure_Text(trouble, loss, false));
}

// A save that found the keypad still sending replies of an earlier read.
void Widget::Display_Keypad_Busy()
{
    Display_Link_Failure(Link_Trouble::Busy, Link_Loss::Nothing_Saved);
}

// A save while the open keypad's model is still being asked: its records
// have not been read, and which layout they take is not known.
void Widget::Display_Model_Unknown()
{
    Display_Held_Failure(QStringLiteral("Keypad model not known yet: nothing was saved"),
                         QStringLiteral("尚未识别设备型号：未保存任何设置"));
}

// A save that held back LED colours the user changed on layers never read
// from this keypad; whatever else it wrote went through.
void Widget::Display_Led_Unsaved(const std::vector<int> &layers)
{
    Display_Held_Failure(Led_Unsaved_Text(layers, true), Led_Unsaved_Text(layers, false));
}

// The changes not saved yet were made for another model than the one now
// shown, and were dropped. A failure held on the banner is not covered: the
// drop is told once it ends, so that the user reads both.
void Widget::Display_Changes_Dropped(Model_Change cause)
{
    if (Dev_Sta_Ds_Flag == 1 && Banner_Failure) {
        Queued_Drop = cause;
        return;
    }
    Queued_Drop.reset();
    Display_Held_Failure(Changes_Dropped_Text(cause, true), Changes_Dropped_Text(cause, false));
}

void Widget::Show_Queued_Notice()
{
    if (Queued_Drop)
        Display_Changes_Dropped(*Queued_Drop);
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
    Show_Queued_Notice();
}
