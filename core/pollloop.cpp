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
#include <utility>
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

bool Widget::Keypad_Plugged_In() const
{
    if (Opened_Path.isEmpty())
        return false;
    hid_device_info *list = hid_enumerate(0, 0);
    const bool plugged = Path_Enumerated(list, Opened_Path);
    hid_free_enumeration(list);
    return plugged;
}

void Widget::timeoutSlot()
{
    Model_Query_Unanswered = false;
    if (!hid_info) {
        Search_Keypad();
        return;
    }

    // A keypad unplugged and plugged back in between two ticks may enumerate
    // at the same path again, while the handle opened before stays dead: the
    // poll's read, which does not wait, fails on a dead handle only. It also
    // reads off what the keypad still owes.
    hid_device_info *list = hid_enumerate(0, 0);
    const bool present = Path_Enumerated(list, Opened_Path) && Link.Poll();
    hid_free_enumeration(list);
    if (present) {
        if (KeyBoard_Connect_Sta == 0) {
            // The first connection's replies, LED read included, share one bound.
            Keypad_Link::Operation operation(Link);
            const std::optional<Keypad_Link::Outcome> read = First_Connect();
            if (read) {
                KeyBoard_Connect_Sta = 1;
                // The RGB page was open while the keypad connected: it shows
                // the keypad's own LED settings as soon as they can be asked for.
                if (*read == Keypad_Link::Outcome::Done && Is_New_Generation() && Select_PHY_Key_Mode == 8)
                    Read_RgbLed_DataDsp();
                // Said once the reads are over, so that none of them ends it.
                if (Changes_Dropped) {
                    Changes_Dropped = false;
                    Display_Changes_Dropped(Model_Change::Connected);
                }
            }
        }
        Read_Again_If_Due();
        // Said once this tick's reads are over: what the window holds now.
        Display_Dev_Connect();
    } else {
        hid_info = nullptr;
        hid_close(Hid_Dev_Handle);
        Hid_Dev_Handle = nullptr;
        Opened_Path.clear();
        Link.Reset(); // the next keypad owes nothing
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
            Keypad_Link::Log_Hid_Error(nullptr);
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
    Link.Reset();
    Layers_Read = 0;
    Reads_Again = 0;
    Read_Again_At = QDeadlineTimer(QDeadlineTimer::Forever);
    Model_Query_Due = true;
    Model_Queries_Unanswered = 0;
    Led_Layers_Unmark(); // LED settings in memory are not this keypad's
    // A record flagged only because a View read it holds the last keypad's
    // own assignment: it must not reach this one. The user's changes stay,
    // and so do the writes this keypad may still hold: a keypad can miss an
    // enumeration, or a poll's read, and keep its power. Save sends those
    // records once this keypad's own have been read.
    for (int i = 0; i < LAYER_COUNT * RECORDS_PER_LAYER; ++i) {
        if (!Unsaved_Record[i] && !Write_Owed[i])
            KeyVale_ModifyFlag[i] = 0;
    }
    // Nor are the older keypads' LED settings, kept in record 0 of each
    // layer, which no read fills: what this keypad is sent must depend only
    // on what the user does, and an LED record the user changed and did not
    // save yet waits for the keypad's model.
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        Record_Start_Value(Key_Record_At(Held_Records[0], layer, 0));
        Forget_Held_Record(0, layer, 0);
        if (!Unsaved_Record[layer * RECORDS_PER_LAYER])
            Record_Start_Value(Key_Record_At(PHY_KEY_Value, layer, 0));
    }
    // Nothing the window showed of the LED settings is known of this keypad.
    Show_Tables();
}

// The first-connect sequence, run by the ticks that find the keypad opened
// but not linked. Its result is that of the full read once the sequence has
// run to its end; none while the keypad's model is still to come.
//
// A model reply that missed its 10 ms is awaited in the ticks that follow,
// and nothing is read meanwhile: when it comes it is the model, as a reply
// in time would have been. Once it is forgotten the model is asked once
// more, so that a reply lost on the way does not make a keypad of the newer
// generation pass for one that never answers; a keypad that answers neither
// is an older one, whatever keypad came before it, read with the model
// shown. A model reply that fails or comes twice leaves the model unknown:
// nothing is read, and the model is asked again on a later tick.
std::optional<Keypad_Link::Outcome> Widget::First_Connect()
{
    if (Link.Awaiting_Late_Reply())
        return std::nullopt;
    Reply late;
    if (Link.Take_Late_Reply(late)) {
        const Keypad_Link::Outcome settled = Link.Settle();
        if (settled != Keypad_Link::Outcome::Done) {
            Model_Unknown(settled);
            return std::nullopt;
        }
        qCDebug(Quillbox_Log, "model reply came late");
        Take_Model_Reply(late);
    } else {
        if (!Model_Query_Due && Model_Queries_Unanswered < 2)
            Model_Query_Due = true;
        if (Model_Query_Due) {
            // Replies of an earlier query still on their way are read off by
            // the ticks, not here in one long wait.
            if (Link.Owed_Replies() > 0)
                return std::nullopt;
            const Keypad_Link::Outcome model = Read_KeyBoard_KeyNum();
            if (model == Keypad_Link::Outcome::Unanswered) {
                Link.Keep_Late_Reply();
                Model_Query_Due = false;
                // Nothing of the last keypad stays on show meanwhile.
                if (Model_Queries_Unanswered++ == 0) {
                    Empty_Keypad_Records();
                    Show_Tables();
                }
                return std::nullopt;
            }
            if (model != Keypad_Link::Outcome::Done) {
                Model_Unknown(model);
                return std::nullopt;
            }
        } else {
            Take_Older_Generation();
        }
    }
    Model_Query_Due = true;
    Model_Queries_Unanswered = 0;

    // Changes the user made for another model must not be written into this
    // keypad; those made for its model wait for the next save. The read
    // below gives what goes out over a write the keypad may still hold.
    Changes_Dropped = Unsaved_Model_Check(true);

    // What is not read from this keypad must not stay from the last one.
    Empty_Keypad_Records();
    const std::vector<uchar> before(Active_Key_Table(), Active_Key_Table() + TABLE_SIZE);
    const Keypad_Link::Outcome read = Cur_KeyBoard_KeyNum[2] >= 10 ? First_Connect_Newer() : First_Connect_Older();
    // The keypad may be of the other generation than the open RGB page was
    // prepared for.
    Rgb_Page_Keypad_Changed();

    // The records the user changed go back over what the keypad holds.
    Lay_Back_Unsaved_Records(before.data());
    Show_Tables();
    // LED settings the user changed stay pending; a layer's are sent once
    // the layer has been read from this keypad.
    RgbLED_Change_Flag = 0;
    for (int layer = 0; layer < LAYER_COUNT && Is_New_Generation(); ++layer) {
        if (Led_Layer_Changed(layer))
            RgbLED_Change_Flag = 1;
    }
    Show_Read_Outcome(read, Records_Loss(read, Layers_Stored));
    return read;
}

// Whether the window holds all of the linked keypad that it shows: the
// records of every layer, and on a newer keypad's RGB page the LED settings
// of the layer shown.
bool Widget::Keypad_Read_Whole() const
{
    return KeyBoard_Connect_Sta == 1 && Layers_Read == (1 << LAYER_COUNT) - 1 && !Led_Page_Unread();
}

// A first read, or an LED read, that missed something is made again
// without the user, for the model the window has: no model query, no
// chooser. Never while the chooser waits for the user or the keypad still
// owes replies; View and Save cannot run meanwhile, as they block the
// window. A keypad that stays silent is asked READ_AGAIN_TIMES more times,
// each a freeze no longer than the first read's.
void Widget::Read_Again_If_Due()
{
    if (Keypad_Read_Whole() || KeyBoard_Connect_Sta != 1) {
        Reads_Again = 0;
        Read_Again_At = QDeadlineTimer(QDeadlineTimer::Forever);
        return;
    }
    if (Read_Again_At.isForever()) {
        Read_Again_At = QDeadlineTimer(READ_AGAIN_MS);
        return;
    }
    if (!Read_Again_At.hasExpired() || Reads_Again >= READ_AGAIN_TIMES || Link.Owed_Replies() > 0
        || !Model_Dialog->isHidden())
        return;
    ++Reads_Again;
    Read_Again_At = QDeadlineTimer(READ_AGAIN_MS);
    Read_Again();
}

// Reads what the window does not hold of the linked keypad: every layer's
// records while any is missing, with the user's changes not saved yet laid
// back over them as at the first read, then the LED settings the RGB page
// shows.
void Widget::Read_Again()
{
    qCDebug(Quillbox_Log, "keypad not read whole: reading it again (%d)", Reads_Again);
    Keypad_Link::Operation operation(Link);
    Keypad_Link::Outcome result = Keypad_Link::Outcome::Done;
    if (Layers_Read != (1 << LAYER_COUNT) - 1) {
        const std::vector<uchar> before(Active_Key_Table(), Active_Key_Table() + TABLE_SIZE);
        result = Is_New_Generation() ? read_Hidkey_Data(3, 25, 0) : read_Hidkey_Data(3, 15, 3);
        Lay_Back_Unsaved_Records(before.data());
        Show_Tables();
        Show_Read_Outcome(result, Records_Loss(result, Layers_Stored));
    }
    if (result == Keypad_Link::Outcome::Done && Led_Page_Unread())
        Read_RgbLed_DataDsp();
}

// The model shown has changed: the user's changes stay only when they were
// made for it, or must go out over a write the keypad may still hold (see
// Drop_Record); with `dropAll` (the keypad is read next, or the records
// emptied) not even those. True when some were dropped.
bool Widget::Unsaved_Model_Check(bool dropAll)
{
    const bool dropped =
        memcmp(Model_Shown(), Unsaved_Model, sizeof Unsaved_Model) != 0 && Drop_Unsaved_Changes(dropAll);
    memcpy(Unsaved_Model, Model_Shown(), sizeof Unsaved_Model);
    return dropped;
}

// A keypad that never answered the model query is driven as an older one:
// the chooser offers only older models, and the keypad before it says
// nothing of this one.
void Widget::Take_Older_Generation()
{
    qCDebug(Quillbox_Log, "model query never answered: an older keypad");
    if (Cur_KeyBoard_KeyNum[2] == 0 && KeyBoard_KeyNum[2] == 0)
        return;
    Cur_KeyBoard_KeyNum[2] = 0;
    KeyBoard_KeyNum[2] = 0;
    Identify_KeyBoard_style();
}

// A model was picked in the chooser, with a keypad linked or not. The
// picture follows at once, so that what the user edits next is made on the
// model it is kept for; the chooser goes at the next tick with a keypad.
void Widget::Model_Chosen()
{
    if (memcmp(Cur_KeyBoard_KeyNum, KeyBoard_KeyNum, 3) == 0)
        return;
    // A choice is always an older keypad's: the generation changes only
    // when a newer one was drawn.
    const bool generationChanged = KeyBoard_KeyNum[2] >= 10;
    memcpy(KeyBoard_KeyNum, Cur_KeyBoard_KeyNum, 3);
    Identify_KeyBoard_style();
    Model_Choice_Made = true;
    // A turn of the generation empties the records below: a change kept
    // for a pending write would be the other generation's.
    const bool dropped = Unsaved_Model_Check(generationChanged);
    if (generationChanged) {
        // The keypad chosen for has not been read: nothing of a keypad of
        // this generation linked before may show, nor be saved with an edit.
        Empty_Keypad_Records();
        // An open RGB page edits other things on the other generation.
        Rgb_Page_Keypad_Changed();
    }
    Show_Tables();
    if (dropped)
        Display_Changes_Dropped(Model_Change::Chosen);
}

// Forgets every change not saved yet, as the model shown changes to another:
// each record and LED layer the user changed shows again what it showed
// before, and is not saved; without `dropAll`, but for a record that must
// go out over a write the keypad may hold (see Drop_Record). True when any
// was dropped. What the open keypad holds stays as it was: records a
// View flagged, LED layers read from it.
bool Widget::Drop_Unsaved_Changes(bool dropAll)
{
    bool any = false;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (int r = 0; r < RECORDS_PER_LAYER; ++r) {
            const int index = layer * RECORDS_PER_LAYER + r;
            if (Unsaved_Record[index])
                any = Drop_Record(index, !dropAll) || any;
        }
        if (Led_Layer_Changed(layer)) {
            any = true;
            memcpy(KeyBoard_KeyLed + layer * 48, Held_Led + layer * 48, 48);
            RGB_LED_Md[layer] = Held_Led_Mode[layer];
        }
    }
    RgbLED_Change_Flag = 0;
    Led_Changes_Forget();
    if (any)
        qCDebug(Quillbox_Log, "unsaved changes dropped: another keypad model");
    return any;
}

// Puts the records of `table`, a copy of the active table, that the user
// changed back into it.
void Widget::Lay_Back_Unsaved_Records(const uchar *table)
{
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (int r = 0; r < RECORDS_PER_LAYER; ++r) {
            if (Unsaved_Record[layer * RECORDS_PER_LAYER + r])
                memcpy(Key_Record_At(Active_Key_Table(), layer, r), table + layer * LAYER_STRIDE + r * RECORD_SIZE, RECORD_SIZE);
        }
    }
}

// The model query failed or its reply came twice: read with the last
// keypad's model, this keypad's records would be taken for another
// generation's. Nothing of the last keypad stays, View waits, and the model
// is asked again.
void Widget::Model_Unknown(Keypad_Link::Outcome why)
{
    Model_Query_Due = true;
    Empty_Keypad_Records();
    Show_Tables();
    ui->Read_Configuration->setEnabled(false);
    Show_Read_Outcome(why, Link_Loss::Nothing_Read);
}

// The records the full read of this keypad's generation fills: empty, so
// that a reply that never comes leaves no assignment behind. The user's
// changes not saved yet stay.
void Widget::Empty_Keypad_Records()
{
    const bool newer = Is_New_Generation();
    uchar *table = Active_Key_Table();
    Layers_Read = 0;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer)) {
            // Nothing is known of this keypad's record yet.
            Record_Empty(Key_Record_At(Held_Records[newer ? 1 : 0], layer, key), uchar(key), uchar(layer));
            Forget_Held_Record(newer ? 1 : 0, layer, key);
            if (!Unsaved_Record[layer * RECORDS_PER_LAYER + key])
                Record_Empty(Key_Record_At(table, layer, key), uchar(key), uchar(layer));
        }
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

Keypad_Link::Outcome Widget::First_Connect_Newer()
{
    qCDebug(Quillbox_Log, "Cur_KeyBoard_KeyNum[2] == 1.0");
    Mouse_Page();
    Procreate_Page();
    const Keypad_Link::Outcome read = Read_CurKeyBoard_Data();
    Show_Generation_Controls(true);
    return read;
}

Keypad_Link::Outcome Widget::First_Connect_Older()
{
    qCDebug(Quillbox_Log, "Cur_KeyBoard_KeyNum[2] == ooooooold");
    const Keypad_Link::Outcome read = Read_CurKeyBoard_Data();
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
    return read;
}

// Lays out a model that differs from the one shown, and hides the chooser
// once a model was chosen or laid out. It stays open when this very tick's
// model query went unanswered and showed it: the user has not chosen yet.
void Widget::Model_Check()
{
    bool settled = std::exchange(Model_Choice_Made, false);
    if (Cur_KeyBoard_KeyNum[0] != KeyBoard_KeyNum[0] || Cur_KeyBoard_KeyNum[1] != KeyBoard_KeyNum[1]) {
        memcpy(KeyBoard_KeyNum, Cur_KeyBoard_KeyNum, 3);
        Identify_KeyBoard_style();
        settled = true;
    }
    if (settled && !Model_Query_Unanswered)
        Model_Dialog->hide();
}
