// The 100 ms poll: finds a keypad by its USB ids and opens it, watches that
// it stays plugged in, runs the first-connect work and applies model changes.
#include "core/widget.h"
#include "core/logging.h"
#include "core/reports.h"
#include "core/store.h"
#include "dialogs/dialog1.h"
#include "editor/pages.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <hidapi/hidapi.h>

#include <QCoreApplication>
#include <QDebug>
#include <QPushButton>

#include <cstring>
#include <vector>

// hid_info only tells whether a keypad was found; it points here once the
// enumeration it came from has been freed.
static hid_device_info Found_Marker;

static const quint16 Vendor_Ids[2] = {0x1189, 0x9A27};

// Whether the opened keypad is still plugged in: its own path, not merely
// some keypad of the same ids, must still be enumerated.
static bool Path_Enumerated(const hid_device_info *list, const QByteArray &path)
{
    for (const hid_device_info *e = list; e; e = e->next) {
        if (e->path && path == e->path)
            return true;
    }
    return false;
}

// A keypad unplugged and plugged back in between two ticks may enumerate at
// the same path again, while the handle opened before stays dead. A read
// that does not wait fails on a dead handle only. What it finds between two
// transfers is accounted for: a reply still owed is read off, a whole report
// that nobody owes is a reply too many, which the next request hears of.
bool Widget::Handle_Alive()
{
    uchar report[REPLY_SIZE];
    for (int i = 0; i < 256; ++i) {
        const int result = hid_read_timeout(Hid_Dev_Handle, report, REPLY_SIZE, 0);
        if (result < 0)
            return false;
        if (result == 0)
            break;
        if (result == REPLY_SIZE) {
            if (Owed_Replies > 0)
                --Owed_Replies;
            else
                Stray_Reply = true;
        }
    }
    return true;
}

void Widget::timeoutSlot()
{
    Model_Query_Unanswered = false;
    if (!hid_info) {
        Search_Keypad();
        return;
    }

    hid_device_info *list = hid_enumerate(0, 0);
    const bool present = Path_Enumerated(list, Opened_Path) && Handle_Alive();
    hid_free_enumeration(list);
    if (present) {
        Display_Dev_Connect();
        // The first connection's replies, LED read included, share one bound.
        Transfer_Bound bound(*this);
        const bool firstConnect = KeyBoard_Connect_Sta == 0;
        if (firstConnect)
            First_Connect();
        KeyBoard_Connect_Sta = 1;
        // The RGB page was open while the keypad connected: it shows the
        // keypad's own LED settings as soon as they can be asked for.
        if (firstConnect && Model_Read_Result == Read_Result::Done && Is_New_Generation() && Select_PHY_Key_Mode == 8)
            Read_RgbLed_DataDsp();
    } else {
        hid_info = nullptr;
        hid_close(Hid_Dev_Handle);
        Hid_Dev_Handle = nullptr;
        Opened_Path.clear();
        // The next keypad owes nothing.
        Owed_Replies = 0;
        Stray_Reply = false;
        hid_exit();
        KeyBoard_Connect_Sta = 0;
        ui->KB_6ADD2_QR_CODE->hide();
    }
    Model_Check();
}

// One enumeration of every HID device, searched in memory in the order of
// the ids: vendor 0x1189 before 0x9A27, each with the product ids in the
// order of PID_GRU. The first id pair that is plugged in names the keypad
// sought; then every interface-0 entry, in that order, is tried until one
// opens, so a keypad that cannot be opened does not hide another.
void Widget::Search_Keypad()
{
    VID = Vendor_Ids[0];
    hid_device_info *list = hid_enumerate(0, 0);
    std::vector<const hid_device_info *> candidates;
    bool answered = false;
    for (quint16 vendor : Vendor_Ids) {
        for (quint16 product : PID_GRU) {
            for (const hid_device_info *e = list; e; e = e->next) {
                if (e->vendor_id != vendor || e->product_id != product)
                    continue;
                if (!answered) {
                    VID = vendor;
                    PID = product;
                    answered = true;
                }
                if (e->interface_number == 0 && e->path)
                    candidates.push_back(e);
            }
        }
    }

    // A keypad that cannot be opened is tried again every tick; its failure
    // is logged only the first time after it was plugged in.
    QSet<QByteArray> unopened;
    for (const hid_device_info *entry : candidates) {
        const QByteArray path(entry->path);
        const bool known = Unopened_Paths.contains(path);
        if (!known)
            qCDebug(Quillbox_Log, "interface_number:%s", entry->path);
        Hid_Dev_Handle = hid_open_path(entry->path);
        if (Hid_Dev_Handle) {
            VID = entry->vendor_id;
            PID = entry->product_id;
            Opened_Path = path;
            break;
        }
        if (!known)
            Log_Hid_Error(nullptr);
        unopened.insert(path);
    }
    hid_free_enumeration(list);
    Unopened_Paths = unopened;

    // A keypad that cannot be opened counts as none: nothing may be sent to
    // a null handle, and the next tick searches again.
    if (!Hid_Dev_Handle) {
        if (candidates.empty())
            Display_Dev_Disconnect();
        else
            Display_Access_Denied();
        KeyBoard_Connect_Sta = 0;
        return;
    }
    hid_info = &Found_Marker;
}

void Widget::First_Connect()
{
    Led_Layers_Forget(); // LED settings in memory are not this keypad's
    // Nor are the older keypads' LED settings, kept in record 0 of each
    // layer, which no read fills: what this keypad is sent must depend only
    // on what the user does from now on.
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        Record_Start_Value(Key_Record_At(PHY_KEY_Value, layer, 0));
    Read_KeyBoard_KeyNum();
    Await_Late_Model();
    // What is not read from this keypad must not stay from the last one.
    Empty_Keypad_Records();
    if (Model_Read_Result != Read_Result::Done) {
        // Its model is unknown: read with the last keypad's, its records
        // would be taken for another generation's. View waits for the next
        // connection, as after a query without a reply.
        ui->Read_Configuration->setEnabled(false);
        Layer_Read_Result = Model_Read_Result;
        Traversal_Key_Txt(Select_PHY_Key_Layer);
    } else if (Cur_KeyBoard_KeyNum[2] >= 10) {
        First_Connect_Newer();
    } else {
        First_Connect_Older();
    }
    // The keypad may be of the other generation than the open RGB page was
    // prepared for.
    Rgb_Page_Keypad_Changed();

    // The store now holds what this keypad holds: nothing flagged for an
    // earlier keypad may be written into this one.
    Clean_Modify_KeyVale_flag();
    RgbLED_Change_Flag = 0;
    Show_Read_Failure(Layer_Read_Result);
}

// The records the full read of this keypad's generation fills: empty, so
// that a reply that never comes leaves no assignment behind.
void Widget::Empty_Keypad_Records()
{
    const bool newer = Is_New_Generation();
    uchar *table = Active_Key_Table();
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer))
            Record_Empty(Key_Record_At(table, layer, key), uchar(key), uchar(layer));
    }
}

void Widget::Show_Named_Widgets(const char *pattern, int first, int last, bool visible)
{
    for (int i = first; i <= last; ++i) {
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(pattern).arg(i)))
            w->setVisible(visible);
    }
}

// Newer keypads: 56 colour swatches without names and a delay per entry of
// a key; older ones: 7 named swatches and one delay per key on a slider and
// a spin box.
void Widget::Show_Generation_Controls(bool newer)
{
    for (int i = 1; i <= 7; ++i) {
        if (auto *swatch = findChild<QPushButton *>(QStringLiteral("LED_color_%1").arg(i)))
            swatch->setText(newer ? QString() : Lang_Mode == 1 ? Color_Name_EN[i - 1] : Color_Name_CN[i - 1]);
    }
    ui->horizontalSlider->setVisible(!newer);
    ui->label->setVisible(!newer);
    ui->label_2->setVisible(!newer);
    ui->spinBox->setVisible(!newer);
    Show_Named_Widgets("LED_color_%1", 8, 56, newer);
    Show_Named_Widgets("delay_spinBox_%1", 1, DELAY_ENTRY_COUNT, newer);
    Show_Named_Widgets("pushButton_delay_%1", 1, DELAY_ENTRY_COUNT, newer);
}

void Widget::First_Connect_Newer()
{
    qCDebug(Quillbox_Log, "Cur_KeyBoard_KeyNum[2] == 1.0");
    Mouse_Page();
    Procreate_Page();
    Read_CurKeyBoard_Data();
    Show_Generation_Controls(true);
}

void Widget::First_Connect_Older()
{
    qCDebug(Quillbox_Log, "Cur_KeyBoard_KeyNum[2] == ooooooold");
    Read_CurKeyBoard_Data();
    Clear_All_Key_Bkcolor();
    ui->tabWidget->setTabText(4, Lang_Mode == 1 ? QCoreApplication::translate("Widget", "Mouse")
                                                : QCoreApplication::translate("Widget", "鼠标"));
    ui->Like->hide();
    ui->LeftSwipe->hide();
    ui->RightSwipe->hide();
    ui->UpSwipe->hide();
    ui->DownSwipe->hide();
    Show_Generation_Controls(false);

    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->tabText(i) == QLatin1String("Procreate")) {
            QWidget *page = ui->tabWidget->widget(i);
            ui->tabWidget->removeTab(i);
            delete page;
            qCDebug(Quillbox_Log, "Procreate tab removed.");
            break;
        }
    }
}

// Lays out a model that was reported or chosen and differs from the one
// shown. The chooser stays open when this very tick's model query went
// unanswered: the user has not chosen yet.
void Widget::Model_Check()
{
    if (Cur_KeyBoard_KeyNum[0] == KeyBoard_KeyNum[0] && Cur_KeyBoard_KeyNum[1] == KeyBoard_KeyNum[1])
        return;
    memcpy(KeyBoard_KeyNum, Cur_KeyBoard_KeyNum, 3);
    Identify_KeyBoard_style();
    if (!Model_Query_Unanswered)
        Model_Dialog->hide();
}
