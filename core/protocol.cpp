// Transfers between the window and the keypad: model query, layer and LED
// reads, Save, View and the upgrade request. All of them block the GUI
// thread until their last report is out and their last reply is in.
#include "core/widget.h"
#include "core/logging.h"
#include "core/platform.h"
#include "core/reports.h"
#include "core/store.h"
#include "dialogs/dialog1.h"
#include "editor/pages.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <hidapi/hidapi.h>

#include <QDebug>
#include <QPushButton>

#include <cstring>
#include <vector>

// hidapi's error texts are wchar_t strings, 32 bits wide here: convert them
// whole instead of printing them with "%ls".
void Widget::Log_Hid_Error(hid_device *dev)
{
    const wchar_t *text = hid_error(dev);
    const QString err = text ? QString::fromWCharArray(text) : QString();
    qCDebug(Quillbox_Log, "err_string = %s\n", qUtf8Printable(err));
}

int Widget::Send_Report(const uchar *report)
{
    const int result = hid_write(Hid_Dev_Handle, report, REPORT_SIZE);
    if (result < 0)
        Log_Hid_Error(Hid_Dev_Handle);
    return result;
}

Widget::Transfer_Bound::Transfer_Bound(Widget &w) : w(w), outer(!w.Transfer_Bounded)
{
    if (outer) {
        w.Transfer_Deadline = QDeadlineTimer(TRANSFER_WAIT_MS, Qt::PreciseTimer);
        w.Transfer_Bounded = true;
    }
}

Widget::Transfer_Bound::~Transfer_Bound()
{
    if (outer)
        w.Transfer_Bounded = false;
}

// The earlier of a deadline and the bound of the operation under way.
QDeadlineTimer Widget::Within_Transfer(QDeadlineTimer deadline) const
{
    return Transfer_Bounded && Transfer_Deadline < deadline ? Transfer_Deadline : deadline;
}

// Replies the keypad still sends after a wait for them ran out: read off
// until they can no longer be expected, within the operation's bound.
void Widget::Absorb_Late_Replies()
{
    const QDeadlineTimer until = Within_Transfer(Late_Replies_Until);
    uchar late[REPLY_SIZE];
    while (!until.hasExpired()
           && hid_read_timeout(Hid_Dev_Handle, late, REPLY_SIZE, int(until.remainingTime())) > 0)
        qCDebug(Quillbox_Log, "late reply read off");
    Late_Replies_Until = QDeadlineTimer();
}

// A request that awaits replies. Replies still queued from an earlier
// operation that stopped waiting for them would be taken for this request's
// answers, so they are read off first.
int Widget::Send_Request(const uchar *report)
{
    Absorb_Late_Replies();
    uchar stale[REPLY_SIZE];
    for (int i = 0; i < 256 && hid_read_timeout(Hid_Dev_Handle, stale, REPLY_SIZE, 0) > 0; ++i) {
    }
    return Send_Report(report);
}

// Waits up to boundMs, and no longer than the operation's bound, for one
// whole reply and copies it to `reply`. Shorter reports are the keypad's own
// (a key pressed or a knob turned while the window talks to it): they are
// skipped and the wait goes on. Returns REPLY_SIZE, 0 when the wait ran out,
// or the failed read's negative result.
int Widget::Await_Reply(uchar *reply, int boundMs)
{
    const QDeadlineTimer deadline = Within_Transfer(QDeadlineTimer(boundMs, Qt::PreciseTimer));
    uchar report[REPLY_SIZE];
    for (;;) {
        const int wait = int(qMax<qint64>(deadline.remainingTime(), 0));
        const int result = hid_read_timeout(Hid_Dev_Handle, report, REPLY_SIZE, wait);
        if (result < 0) {
            Log_Hid_Error(Hid_Dev_Handle);
            return result;
        }
        if (result == REPLY_SIZE) {
            memcpy(reply, report, REPLY_SIZE);
            return result;
        }
        if (result > 0)
            qCDebug(Quillbox_Log, "input report of %d bytes skipped", result);
        if (result == 0 || deadline.hasExpired()) {
            // The reply may still come: the next request reads it off first.
            Late_Replies_Until = QDeadlineTimer(LATE_REPLY_WAIT_MS, Qt::PreciseTimer);
            return 0;
        }
    }
}

// One reply other than the model reply. A reply that does not come in time
// is treated like a failed read: logged, and the buffer left as it was.
int Widget::Read_Reply(uchar *reply)
{
    const int result = Await_Reply(reply, REPLY_WAIT_MS);
    if (result == 0)
        qCDebug(Quillbox_Log, "hid_read_timeout = %s\n", "timeout");
    hid_set_nonblocking(Hid_Dev_Handle, 0);
    return result;
}

void Widget::Read_KeyBoard_KeyNum()
{
    Transfer_Bound bound(*this);
    const Report request = Model_Query_Report();
    if (Send_Request(request.data()) < 0)
        return;

    uchar reply[REPLY_SIZE] = {};
    const int result = Await_Reply(reply, MODEL_REPLY_WAIT_MS);
    if (result < 0)
        return;
    if (result == 0) {
        qCDebug(Quillbox_Log, "hid_read_timeout = %s\n", "timeout");
        Model_Dialog->show();
        ui->Read_Configuration->setEnabled(false);
        Model_Query_Unanswered = true;
        return;
    }
    qCDebug(Quillbox_Log, "hid_read_timeout = %s\n", "read ok");
    qCDebug(Quillbox_Log, "hid_read_timeout = %d %d\n", reply[2], reply[3]);
    for (int i = 0; i < 3; ++i) {
        KeyBoard_KeyNum[i] = reply[2 + i];
        Cur_KeyBoard_KeyNum[i] = reply[2 + i];
    }
    Identify_KeyBoard_style();
    Model_Dialog->hide();
    ui->Read_Configuration->setEnabled(true);
}

void Widget::read_Hidkey_Data(uchar layers, uchar keyNum, uchar knobNum)
{
    const bool newer = Is_New_Generation();
    uchar *table = newer ? PHY2_KEY_Value : PHY_KEY_Value;
    const std::vector<int> order = Layer_Read_Order(keyNum, knobNum, newer);
    uchar reply[REPLY_SIZE];
    Transfer_Bound bound(*this);

    // A reply that fails or does not come whole in time is stored nowhere,
    // and it ends the read: a keypad that has stopped answering would
    // otherwise hold the window up once per missing reply, and a later reply
    // could no longer be told apart from an earlier one's.
    Layer_Read_Complete = true;
    bool answering = true;
    for (int layer = 1; layer <= layers && answering; ++layer) {
        const Report request = Layer_Read_Report(keyNum, newer ? 0 : knobNum, uchar(layer));
        if (Send_Request(request.data()) < 0) {
            Layer_Read_Complete = false;
            continue;
        }
        for (int key : order) {
            memset(reply, 0, sizeof reply);
            if (Read_Reply(reply) != REPLY_SIZE) {
                answering = false;
                Layer_Read_Complete = false;
                break;
            }
            uchar *record = Key_Record_At(table, layer - 1, key);
            Store_Layer_Reply(record, reply, newer);
            // The record keeps its own address whatever the reply carries: a
            // flagged record goes out to the key and layer its header names.
            Record_Address(record, uchar(key), uchar(layer - 1));
            if (newer) {
                for (int i = 0; i <= 58; ++i)
                    qCDebug(Quillbox_Log, "PHY2_KEY_Value====[%d]:%02x", i, record[i]);
            } else {
                for (int i = 0; i <= 48; ++i)
                    qCDebug(Quillbox_Log, "PHY_KEY_Value[%d]:%02x", i, record[i]);
            }
        }
    }
    Traversal_Key_Txt(Select_PHY_Key_Layer);
}

void Widget::Read_CurKeyBoard_Data()
{
    if (!Is_New_Generation()) {
        read_Hidkey_Data(3, 15, 3);
        return;
    }
    read_Hidkey_Data(3, 25, 0);
    if (Select_PHY_Key_Mode == 8)
        Read_RgbLed_DataDsp();
}

void Widget::Read_RgbLed_DataDsp()
{
    const uchar layer = Select_PHY_Key_Layer;
    if (KeyBoard_Connect_Sta == 1) {
        Transfer_Bound bound(*this);
        const Report request = Led_Read_Report(layer);
        bool stored = false;
        if (Send_Request(request.data()) >= 0) {
            // A reply that does not come whole leaves the layer as it was.
            uchar reply[REPLY_SIZE] = {};
            if (Read_Reply(reply) == REPLY_SIZE) {
                Led_Store_Reply(layer, reply, RGB_LED_Md, KeyBoard_KeyLed);
                stored = true;
            }
        }
        // The page then shows what memory holds, not the keypad's settings:
        // the user is told, as after any read that failed.
        if (!stored)
            Display_Failure();
    }

    const uchar mode = RGB_LED_Md[layer];
    if (mode <= 5)
        Show_Led_Mode(mode);
    const int keys = qMin<int>(KeyBoard_KeyNum[0], 16);
    for (int j = 1; j <= keys; ++j) {
        const uchar *rgb = KeyBoard_KeyLed + layer * 48 + 3 * (j - 1);
        if (auto *key = Key_Slot_Button(j))
            key->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]));
    }
}

// Save. A record stays flagged until the keypad has taken it and the save
// command that commits it; LED settings stay flagged until their LED reports
// went out. Only layers whose LED settings were read from this keypad are
// sent, so no layer is overwritten with defaults or another keypad's colours.
// The saved banner needs every write of the save to succeed.
void Widget::HID_write()
{
    const bool newer = Is_New_Generation();
    uchar *table = newer ? PHY2_KEY_Value : PHY_KEY_Value;
    bool allWritesOk = true;
    std::vector<int> written; // flag indices of records sent since the last save command

    auto commit = [&]() {
        const Report save = Save_Report();
        const bool saved = Send_Report(save.data()) >= 0;
        allWritesOk = allWritesOk && saved;
        Blocking_Wait_Ms(Save_Wait_Ms);
        if (saved) {
            for (int index : written)
                KeyVale_ModifyFlag[index] = 0;
        }
        written.clear();
    };

    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (int r = 0; r < RECORDS_PER_LAYER; ++r) {
            const int index = layer * RECORDS_PER_LAYER + r;
            if (KeyVale_ModifyFlag[index] != 1)
                continue;
            const Report report = Key_Write_Report(Key_Record_At(table, layer, r), newer);
            if (Send_Report(report.data()) >= 0) {
                qCDebug(Quillbox_Log, "Witer OKOK Key Num = %d", r);
                written.push_back(index);
            } else {
                allWritesOk = false;
            }
        }
        // Older keypads store each layer with its own save command.
        if (!newer && !written.empty())
            commit();
    }

    if (newer) {
        if (RgbLED_Change_Flag == 1) {
            RgbLED_Change_Flag = 0;
            for (uchar i = 0; i < LAYER_COUNT; ++i) {
                if (!Led_Layer_Marked(i)) {
                    // Its other keys would get colours this keypad never had:
                    // the user's change waits until the layer has been read.
                    if (Led_Layer_Changed(i)) {
                        qCDebug(Quillbox_Log, "LED layer %d not read from the keypad: not sent", i);
                        allWritesOk = false;
                        RgbLED_Change_Flag = 1;
                    }
                    continue;
                }
                const Report led = Led_Write_Report(i, RGB_LED_Md[i], KeyBoard_KeyLed + i * 48);
                if (hid_write(Hid_Dev_Handle, led.data(), REPORT_SIZE) < 0) {
                    allWritesOk = false;
                    RgbLED_Change_Flag = 1;
                } else {
                    Led_Layer_Saved(i);
                }
            }
        }
        if (!written.empty())
            commit();
    }

    if (allWritesOk) {
        Display_Opt_Inf();
        qCDebug(Quillbox_Log, "download ok....\n");
    } else {
        Log_Hid_Error(Hid_Dev_Handle);
        Display_Failure();
    }
}

void Widget::on_confirmButton_clicked()
{
    if (KeyBoard_Connect_Sta == 1)
        HID_write();
}

void Widget::Read_configuration_clicked()
{
    if (KeyBoard_Connect_Sta != 1)
        return;
    if (Is_New_Generation())
        read_Hidkey_Data(3, 25, 0);
    else
        read_Hidkey_Data(3, 15, 3);
    if (!Layer_Read_Complete)
        Display_Failure();
}

void Widget::KB_UpData_SoftWare()
{
    if (KeyBoard_Connect_Sta != 1)
        return;
    const Report request = Upgrade_Report();
    if (Send_Report(request.data()) >= 0)
        qCDebug(Quillbox_Log, "Witer OKOK Key Num = ");
}
