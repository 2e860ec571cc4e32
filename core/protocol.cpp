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

// Reads one whole reply by `deadline`. Shorter reports are the keypad's own
// (a key pressed or a knob turned while the window talks to it): they are
// skipped and the wait goes on; once the deadline has passed, only what has
// already arrived is looked at. Returns REPLY_SIZE, 0 when none came, or the
// failed read's negative result.
int Widget::Read_Whole_Report(uchar *reply, QDeadlineTimer deadline)
{
    uchar report[REPLY_SIZE];
    for (int late = 0; late < 256;) {
        const int wait = int(qMax<qint64>(deadline.remainingTime(), 0));
        late += wait == 0;
        const int result = hid_read_timeout(Hid_Dev_Handle, report, REPLY_SIZE, wait);
        if (result < 0) {
            Log_Hid_Error(Hid_Dev_Handle);
            return result;
        }
        if (result == 0)
            return 0;
        if (result == REPLY_SIZE) {
            memcpy(reply, report, REPLY_SIZE);
            return result;
        }
        qCDebug(Quillbox_Log, "input report of %d bytes skipped", result);
    }
    return 0;
}

// A reply awaited up to boundMs, and no longer than the operation's bound.
int Widget::Await_Reply(uchar *reply, int boundMs)
{
    return Read_Whole_Report(reply, Within_Transfer(QDeadlineTimer(boundMs, Qt::PreciseTimer)));
}

// Replies that an operation stopped waiting for are still on their way:
// they are read off before the next request, so that none is taken for its
// answer. What has not come within the bounds is forgotten.
void Widget::Read_Off_Owed()
{
    if (Owed_Replies <= 0)
        return;
    const QDeadlineTimer all(OWED_WAIT_MS, Qt::PreciseTimer);
    uchar reply[REPLY_SIZE];
    while (Owed_Replies > 0) {
        const QDeadlineTimer each(REPLY_WAIT_MS, Qt::PreciseTimer);
        if (Read_Whole_Report(reply, qMin(each, all)) != REPLY_SIZE)
            break;
        --Owed_Replies;
        qCDebug(Quillbox_Log, "owed reply read off");
    }
    if (Owed_Replies > 0)
        qCDebug(Quillbox_Log, "%d owed replies forgotten", Owed_Replies);
    Owed_Replies = 0;
}

// Whole reports waiting when no reply is due are replies too many: the
// replies taken before them may have answered other requests. Reads them
// all off; true when there was one (or the poll found one meanwhile).
bool Widget::Replies_Too_Many()
{
    bool extra = Stray_Reply;
    Stray_Reply = false;
    uchar reply[REPLY_SIZE];
    for (int i = 0; i < 256 && Read_Whole_Report(reply, QDeadlineTimer(0)) == REPLY_SIZE; ++i)
        extra = true;
    if (extra)
        qCDebug(Quillbox_Log, "reply too many");
    return extra;
}

// A request that awaits replies. It goes out only once nothing is waiting
// that could be taken for its answers.
Widget::Read_Result Widget::Send_Request(const uchar *report)
{
    Read_Off_Owed();
    if (Replies_Too_Many())
        return Read_Result::Unanswered;
    return Send_Report(report) < 0 ? Read_Result::Failed : Read_Result::Done;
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

void Widget::Show_Read_Failure(Read_Result result)
{
    if (result == Read_Result::Failed)
        Display_Failure();
    else if (result == Read_Result::Unanswered)
        Display_No_Answer();
}

void Widget::Take_Model_Reply(const uchar *reply)
{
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

void Widget::Read_KeyBoard_KeyNum()
{
    Transfer_Bound bound(*this);
    Model_Read_Result = Read_Result::Failed;
    // Nothing has been asked of this keypad yet: what it sent so far answers
    // nothing.
    Owed_Replies = 0;
    Replies_Too_Many();
    const Report request = Model_Query_Report();
    if (Send_Report(request.data()) < 0)
        return;

    uchar reply[REPLY_SIZE] = {};
    const int result = Await_Reply(reply, MODEL_REPLY_WAIT_MS);
    if (result < 0)
        return;
    if (result == 0) {
        qCDebug(Quillbox_Log, "hid_read_timeout = %s\n", "timeout");
        Model_Dialog->show();
        ui->Read_Configuration->setEnabled(false);
        // The reply may still come: it is awaited before the layers are read.
        Model_Query_Unanswered = true;
        Model_Read_Result = Read_Result::Done;
        return;
    }
    if (Replies_Too_Many()) {
        Model_Read_Result = Read_Result::Unanswered;
        return;
    }
    Take_Model_Reply(reply);
    Model_Read_Result = Read_Result::Done;
}

// A model reply that comes after the query's 10 ms is still the model: it
// is taken as an answer in time would have been, and the layers are read
// with the generation it names. Only a keypad that did not answer in time
// pays the wait, once per connection; a model reply later still is
// forgotten.
void Widget::Await_Late_Model()
{
    if (!Model_Query_Unanswered)
        return;
    uchar reply[REPLY_SIZE] = {};
    const int result = Read_Whole_Report(reply, QDeadlineTimer(LATE_MODEL_WAIT_MS, Qt::PreciseTimer));
    if (result < 0) {
        Model_Read_Result = Read_Result::Failed;
    } else if (result == 0) {
        qCDebug(Quillbox_Log, "model reply: none");
    } else if (Replies_Too_Many()) {
        Model_Read_Result = Read_Result::Unanswered;
    } else {
        qCDebug(Quillbox_Log, "model reply came late");
        Model_Query_Unanswered = false;
        Take_Model_Reply(reply);
    }
}

void Widget::read_Hidkey_Data(uchar layers, uchar keyNum, uchar knobNum)
{
    const bool newer = Is_New_Generation();
    uchar *table = newer ? PHY2_KEY_Value : PHY_KEY_Value;
    const std::vector<int> order = Layer_Read_Order(keyNum, knobNum, newer);
    uchar reply[REPLY_SIZE];
    Transfer_Bound bound(*this);

    // Replies go to a copy of the table until the read is over. A read that
    // gave up on a reply, or got one too many, may have taken replies for
    // the wrong records, so none of it is stored. A layer whose request could
    // not be sent is owed nothing and only skipped.
    std::vector<uchar> read(table, table + TABLE_SIZE);
    Read_Result result = Read_Result::Done;
    bool whole = true;
    for (int layer = 1; layer <= layers && whole; ++layer) {
        const Report request = Layer_Read_Report(keyNum, newer ? 0 : knobNum, uchar(layer));
        const Read_Result sent = Send_Request(request.data());
        if (sent != Read_Result::Done) {
            result = sent;
            whole = sent == Read_Result::Failed;
            continue;
        }
        for (size_t i = 0; i < order.size(); ++i) {
            memset(reply, 0, sizeof reply);
            const int got = Read_Reply(reply);
            if (got != REPLY_SIZE) {
                // The keypad may still send the rest of this layer.
                Owed_Replies += int(order.size() - i);
                result = got < 0 ? Read_Result::Failed : Read_Result::Unanswered;
                whole = false;
                break;
            }
            const int key = order[i];
            uchar *record = Key_Record_At(read.data(), layer - 1, key);
            Store_Layer_Reply(record, reply, newer);
            // The record keeps its own address whatever the reply carries: a
            // flagged record goes out to the key and layer its header names.
            Record_Address(record, uchar(key), uchar(layer - 1));
            if (newer) {
                for (int b = 0; b <= 58; ++b)
                    qCDebug(Quillbox_Log, "PHY2_KEY_Value====[%d]:%02x", b, record[b]);
            } else {
                for (int b = 0; b <= 48; ++b)
                    qCDebug(Quillbox_Log, "PHY_KEY_Value[%d]:%02x", b, record[b]);
            }
        }
    }
    if (whole && Replies_Too_Many()) {
        result = Read_Result::Unanswered;
        whole = false;
    }
    if (whole)
        memcpy(table, read.data(), TABLE_SIZE);
    Layer_Read_Result = result;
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
        Read_Result result = Send_Request(request.data());
        if (result == Read_Result::Done) {
            // A reply that does not come whole, or is followed by one too
            // many, leaves the layer as it was.
            uchar reply[REPLY_SIZE] = {};
            const int got = Read_Reply(reply);
            if (got != REPLY_SIZE) {
                Owed_Replies += 1;
                result = got < 0 ? Read_Result::Failed : Read_Result::Unanswered;
            } else if (Replies_Too_Many()) {
                result = Read_Result::Unanswered;
            } else {
                Led_Store_Reply(layer, reply, RGB_LED_Md, KeyBoard_KeyLed);
            }
        }
        // The page then shows what memory holds, not the keypad's settings:
        // the user is told, as after any read that failed.
        Show_Read_Failure(result);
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
    Show_Read_Failure(Layer_Read_Result);
}

void Widget::KB_UpData_SoftWare()
{
    if (KeyBoard_Connect_Sta != 1)
        return;
    const Report request = Upgrade_Report();
    if (Send_Report(request.data()) >= 0)
        qCDebug(Quillbox_Log, "Witer OKOK Key Num = ");
}
