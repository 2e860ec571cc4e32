// Transfers between the window and the keypad: model query, layer and LED
// reads, Save, View and the upgrade request, all through the link. All of
// them block the GUI thread until their last report is out and their last
// reply is in.
#include "core/widget.h"
#include "core/logging.h"
#include "core/platform.h"
#include "core/reports.h"
#include "core/store.h"
#include "dialogs/dialog1.h"
#include "editor/pages.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <QDebug>
#include <QPushButton>

#include <cstring>
#include <vector>

// A read that succeeded ends a failure still held on the banner; one that
// failed says why, and what it left unread.
void Widget::Show_Read_Outcome(Keypad_Link::Outcome result, Link_Loss loss)
{
    // The keypad is read again without the user only a while after it last
    // missed a read, never at once.
    if (result != Keypad_Link::Outcome::Done)
        Read_Again_At = QDeadlineTimer(READ_AGAIN_MS);
    switch (result) {
    case Keypad_Link::Outcome::Done:
        End_Failure_Banner();
        // The banner says at once what the window now holds.
        if (hid_info)
            Display_Dev_Connect();
        break;
    case Keypad_Link::Outcome::Not_Sent:
        Display_Link_Failure(Link_Trouble::Write_Failed, loss);
        break;
    case Keypad_Link::Outcome::Failed:
        Display_Link_Failure(Link_Trouble::Read_Failed, loss);
        break;
    case Keypad_Link::Outcome::Unanswered:
        Display_Link_Failure(Link_Trouble::No_Answer, loss);
        break;
    case Keypad_Link::Outcome::Out_Of_Step:
        Display_Link_Failure(Link_Trouble::Out_Of_Step, loss);
        break;
    case Keypad_Link::Outcome::Busy:
        Display_Link_Failure(Link_Trouble::Busy, loss);
        break;
    }
}

// What a layer read that ended so, having stored the layers of
// `layersStored`, left unread: a layer whose request did not go out is only
// skipped; any other failure stores nothing.
Link_Loss Widget::Records_Loss(Keypad_Link::Outcome result, int layersStored)
{
    return result == Keypad_Link::Outcome::Not_Sent && layersStored != 0 ? Link_Loss::Not_Every_Layer_Read
                                                                         : Link_Loss::Nothing_Read;
}

void Widget::Take_Model_Reply(const Reply &reply)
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

// A model reply is taken only once no second one follows it: a keypad that
// sent it twice would have every reply after it taken for the one before.
Keypad_Link::Outcome Widget::Read_KeyBoard_KeyNum()
{
    Keypad_Link::Operation operation(Link);
    std::vector<Reply> replies;
    Keypad_Link::Outcome result = Link.Exchange(Model_Query_Report(), 1, replies, MODEL_REPLY_WAIT_MS);
    if (result == Keypad_Link::Outcome::Unanswered) {
        // The query asked again of a keypad that did not answer leaves the
        // chooser as the user has it: shown, or gone with a choice.
        if (Model_Queries_Unanswered == 0) {
            Model_Dialog->show();
            Model_Query_Unanswered = true;
        }
        ui->Read_Configuration->setEnabled(false);
        return result;
    }
    if (result == Keypad_Link::Outcome::Done)
        result = Link.Settle();
    if (result == Keypad_Link::Outcome::Done)
        Take_Model_Reply(replies[0]);
    return result;
}

Keypad_Link::Outcome Widget::read_Hidkey_Data(uchar layers, uchar keyNum, uchar knobNum)
{
    const bool newer = Is_New_Generation();
    uchar *table = newer ? PHY2_KEY_Value : PHY_KEY_Value;
    const std::vector<int> order = Layer_Read_Order(keyNum, newer ? 0 : knobNum, newer);
    Keypad_Link::Operation operation(Link);

    // Replies go to a copy of the table until the read is over. A read that
    // gave up on a reply, or got one too many, may have taken replies for
    // the wrong records, so none of it is stored. A layer whose request could
    // not be sent is owed nothing and only skipped.
    std::vector<uchar> read(table, table + TABLE_SIZE);
    Keypad_Link::Outcome result = Keypad_Link::Outcome::Done;
    bool whole = true;
    int answered = 0; // layers whose replies all came: bit L-1 for layer L
    std::vector<Reply> replies;
    for (int layer = 1; layer <= layers && whole; ++layer) {
        replies.clear();
        const Report request = Layer_Read_Report(keyNum, newer ? 0 : knobNum, uchar(layer));
        const Keypad_Link::Outcome got = Link.Exchange(request, int(order.size()), replies);
        if (got != Keypad_Link::Outcome::Done) {
            result = got;
            whole = got == Keypad_Link::Outcome::Not_Sent;
            continue;
        }
        answered |= 1 << (layer - 1);
        for (size_t i = 0; i < order.size(); ++i) {
            const int key = order[i];
            uchar *record = Key_Record_At(read.data(), layer - 1, key);
            Store_Layer_Reply(record, replies[i].data(), newer);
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
    if (whole) {
        const Keypad_Link::Outcome settled = Link.Settle();
        if (settled != Keypad_Link::Outcome::Done) {
            result = settled;
            whole = false;
        }
    }
    if (whole) {
        memcpy(table, read.data(), TABLE_SIZE);
        for (int layer = 0; layer < layers; ++layer) {
            if (answered & (1 << layer)) {
                for (int key : order)
                    Hold_Record(table, layer, key);
            }
        }
    }
    Layers_Stored = whole ? answered : 0;
    Layers_Read |= Layers_Stored;
    Show_Tables();
    return result;
}

Keypad_Link::Outcome Widget::Read_CurKeyBoard_Data()
{
    if (!Is_New_Generation())
        return read_Hidkey_Data(3, 15, 3);
    const Keypad_Link::Outcome layers = read_Hidkey_Data(3, 25, 0);
    if (Select_PHY_Key_Mode != 8)
        return layers;
    const Keypad_Link::Outcome led = Read_RgbLed_DataDsp();
    return layers != Keypad_Link::Outcome::Done ? layers : led;
}

bool Widget::Led_Page_Unread() const
{
    return Is_New_Generation() && Select_PHY_Key_Mode == 8 && !Led_Layer_Marked(Select_PHY_Key_Layer);
}

Keypad_Link::Outcome Widget::Read_RgbLed_DataDsp()
{
    const uchar layer = Select_PHY_Key_Layer;
    Keypad_Link::Outcome result = Keypad_Link::Outcome::Done;
    if (KeyBoard_Connect_Sta == 1) {
        Keypad_Link::Operation operation(Link);
        std::vector<Reply> replies;
        result = Link.Exchange(Led_Read_Report(layer), 1, replies);
        if (result == Keypad_Link::Outcome::Done)
            result = Link.Settle();
        // A reply that does not come whole, or is followed by one too many,
        // leaves the layer as it was, and the page shows what memory holds,
        // not the keypad's settings: the user is told.
        if (result == Keypad_Link::Outcome::Done) {
            Led_Store_Reply(layer, replies[0].data(), RGB_LED_Md, KeyBoard_KeyLed);
            Store_Led_Reply(layer, replies[0].data(), Held_Led_Mode, Held_Led);
        }
        Show_Read_Outcome(result, Link_Loss::Led_Not_Read);
    }
    Show_Rgb_Page();
    return result;
}

// Save. A record stays flagged until the keypad has taken it and the save
// command that commits it; LED settings stay flagged until their LED reports
// went out. Only layers whose LED settings were read from this keypad are
// sent, so no layer is overwritten with defaults or another keypad's colours.
// The saved banner needs every write of the save to succeed and nothing to
// be held back.
void Widget::HID_write()
{
    const bool newer = Is_New_Generation();
    uchar *table = newer ? PHY2_KEY_Value : PHY_KEY_Value;
    Keypad_Link::Operation operation(Link);
    // Nothing goes out while the keypad still owes replies: it may not take
    // a record in the middle of sending them.
    const Keypad_Link::Outcome ready = Link.Prepare();
    if (ready != Keypad_Link::Outcome::Done) {
        if (ready == Keypad_Link::Outcome::Failed)
            Display_Link_Failure(Link_Trouble::Read_Failed, Link_Loss::Nothing_Saved);
        else
            Display_Keypad_Busy();
        return;
    }
    const bool dropped = Drop_Records_Off_Picture();
    bool writeFailed = false;
    bool anythingSaved = false;
    std::vector<int> ledUnread; // layers whose changed LED colours were held back
    std::vector<int> written;   // flag indices of records sent since the last save command

    auto commit = [&]() {
        const Report save = Save_Report();
        const bool saved = Link.Send(save) == Keypad_Link::Outcome::Done;
        writeFailed = writeFailed || !saved;
        anythingSaved = anythingSaved || saved;
        Blocking_Wait_Ms(Save_Wait_Ms);
        for (int index : written) {
            Write_Owed[index] = !saved;
            if (saved) {
                KeyVale_ModifyFlag[index] = 0;
                Unsaved_Record[index] = false;
                Hold_Record(table, index / RECORDS_PER_LAYER, index % RECORDS_PER_LAYER);
            }
        }
        written.clear();
    };

    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (int r = 0; r < RECORDS_PER_LAYER; ++r) {
            const int index = layer * RECORDS_PER_LAYER + r;
            if (!Record_Due(index))
                continue;
            const Report report = Key_Write_Report(Key_Record_At(table, layer, r), newer);
            if (Link.Send(report) == Keypad_Link::Outcome::Done) {
                qCDebug(Quillbox_Log, "Witer OKOK Key Num = %d", r);
                written.push_back(index);
            } else {
                writeFailed = true;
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
                        ledUnread.push_back(i);
                        RgbLED_Change_Flag = 1;
                    }
                    continue;
                }
                const Report led = Led_Write_Report(i, RGB_LED_Md[i], KeyBoard_KeyLed + i * 48);
                if (Link.Send(led, false) != Keypad_Link::Outcome::Done) {
                    writeFailed = true;
                    RgbLED_Change_Flag = 1;
                } else {
                    anythingSaved = true;
                    Led_Layer_Saved(i);
                    Hold_Led_Layer(i);
                }
            }
        }
        if (!written.empty())
            commit();
    }

    if (writeFailed) {
        Keypad_Link::Log_Hid_Error(Hid_Dev_Handle);
        Display_Link_Failure(Link_Trouble::Write_Failed, anythingSaved ? Link_Loss::Some_Not_Saved : Link_Loss::Nothing_Saved);
    } else if (!ledUnread.empty()) {
        Display_Led_Unsaved(ledUnread);
    } else if (!dropped) {
        Display_Opt_Inf();
        qCDebug(Quillbox_Log, "download ok....\n");
    } else {
        Banner_Failure = false; // this save went through: a failure held from before is over
    }
    // Told after this save's failure, or instead of the saved text.
    if (dropped)
        Display_Changes_Dropped(Model_Change::Keys_Missing);
}

// A flagged record of a slot the picture does not have was made for another
// model, whatever flagged it: it is not sent (unless the keypad may hold a
// write of it still), and the window shows again what it showed before the
// change (unless that is none of the keypad's: see Drop_Record). An older
// keypad's LED record 0 is no slot. True when any of the changes dropped
// was the user's; one the window only loaded into a control goes unsaid.
bool Widget::Drop_Records_Off_Picture()
{
    bool users = false;
    bool any = false;
    for (int index = 0; index < LAYER_COUNT * RECORDS_PER_LAYER; ++index) {
        const int r = index % RECORDS_PER_LAYER;
        if (KeyVale_ModifyFlag[index] != 1 || (r == 0 && !Is_New_Generation()) || Slot_On_Picture(r))
            continue;
        const bool usersChange = Unsaved_Record[index];
        const bool dropped = Drop_Record(index, true);
        // A record still owed goes out over the pending write: as the keypad
        // gave it, or as the user's change kept; or it waits for a read.
        const char *fate = !Write_Owed[index] ? "not sent"
                           : !Record_Due(index) ? "held back until the keypad is read, a write of it pending"
                           : dropped ? "sent as the keypad gave it, over a pending write"
                                     : "the change sent over a pending write";
        qCDebug(Quillbox_Log, "record %d of layer %d: no such key on this keypad, %s", r, index / RECORDS_PER_LAYER, fate);
        if (!dropped)
            continue;
        users = users || usersChange;
        any = true;
    }
    if (any)
        Show_Tables();
    return users;
}

void Widget::on_confirmButton_clicked()
{
    if (KeyBoard_Connect_Sta == 1)
        HID_write();
    else if (hid_info)
        Display_Model_Unknown(); // a keypad is open, but what it is is not known yet
}

void Widget::Read_configuration_clicked()
{
    if (KeyBoard_Connect_Sta != 1)
        return;
    const bool newer = Is_New_Generation();
    Keypad_Link::Operation operation(Link); // the records and the LED settings within one bound
    const Keypad_Link::Outcome result = newer ? read_Hidkey_Data(3, 25, 0) : read_Hidkey_Data(3, 15, 3);
    // The window shows the keypad's own records again: what the user had
    // changed in them is over. Their flags stay, so that the next save
    // sends them again, over any write the keypad still holds uncommitted.
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (Layers_Stored & (1 << layer)) {
            for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer))
                Unsaved_Record[layer * RECORDS_PER_LAYER + key] = false;
        }
    }
    Show_Read_Outcome(result, Records_Loss(result, Layers_Stored));
    // The RGB page shows LED settings that were never read from this
    // keypad: View reads them too.
    if (result == Keypad_Link::Outcome::Done && Led_Page_Unread())
        Read_RgbLed_DataDsp();
}

void Widget::KB_UpData_SoftWare()
{
    if (KeyBoard_Connect_Sta != 1)
        return;
    if (Link.Send(Upgrade_Report()) == Keypad_Link::Outcome::Done)
        qCDebug(Quillbox_Log, "Witer OKOK Key Num = ");
}
