// A seeded random sequence of what a user and the cable do to the window:
// letters, clears, LED colours and modes, delays, keys and pages only looked
// at, the language switched, Save, View, keypads
// unplugged and plugged back (now and then keeping their power, and the
// writes they hold, through a missed enumeration), another unit of the same model, a keypad of
// another model, an older keypad that does not answer the model query, a
// model reply lost on the way, the chooser while searching, waiting or
// linked, writes that fail, save commands refused, a keypad restarting
// during a Save, replies sent twice or lost. After every step the window and
// the keypads are held against a model the test keeps itself, from what the
// user did and what each Save was told: what every keypad stores, which
// requests each read and Save sends, what the window shows, and what the
// banner says. What the window shows of its records (the captions, the
// selected key's text and delays, the delay labels, the RGB page's mode and
// key colours) is what the records the test computes give, wherever a path
// left them: only a caption the user's clicks grew since is shown as grown.
//
// A first read may miss part of the keypad (a reply lost or sent twice, the
// keypad silent for the read, the LED reply of a newer keypad's RGB page
// lost). The model keeps what the window holds of the open keypad (the
// layers read since it was opened or its records emptied, the LED layers
// read) and when it is due to read it again by itself; every poll's
// requests are taken from the wire, so a read again that a poll made is
// checked and followed wherever it falls, and one that is due and does not
// come is a fault. Besides the seed's own steps, some let time pass with
// the poll ticking until it comes (or, with the chooser open, past the
// moment it would), and some View the keypad before it; they draw from a
// stream of their own. The banner, once a poll or a read has written it and
// no failure or saved banner is held, says the open keypad is not read as
// long as the model says the window does not hold all of it, and "Device
// Connect" once it does.
//
// The model follows the user's changes (U: what the user did to a record
// since it was last read whole or saved) and Save's list (F: what the next
// Save writes), which differ: a View ends U and keeps F, so that a keypad
// still holding writes of a refused save command is sent what the window
// shows; opening a keypad ends F where there is neither U nor O. A record
// written before a save command that failed is owed (O) until a save
// command after its write goes through, across keypads opened again: a drop
// of the user's change (another model chosen, a key off the picture at
// Save) ends U and keeps F while it is owed. Where the window holds nothing
// of a keypad's own for an owed record (K: read or saved since its records
// were last emptied), such a drop keeps the change instead, unless a read
// of the keypad or an emptying follows; and Save sends a flagged record
// only while it is U or K. Looking sets none:
// keys selected, pages opened (the delay page showing a key's delays as
// near as its boxes can), the language switched twice leave every record as
// it was, so a Save after only looking sends no record.
//
// A fixed set of seeds runs by default; QUILLBOX_SEQUENCE_SEEDS=<n> runs n
// seeds from QUILLBOX_SEQUENCE_FIRST_SEED (1), QUILLBOX_SEQUENCE_STEPS steps
// each.
#include "core/banner.h"
#include "core/reports.h"
#include "core/store.h"
#include "dialogs/dialog1.h"
#include "editor/captions.h"
#include "layouts/layoutmath.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

const QString Connected = QStringLiteral("Device Connect");
const QString Disconnected = QStringLiteral("Device Disconnect USB");
const QString Saved = QStringLiteral("Saved successfully");
const QString DroppedConnected = QStringLiteral("Unsaved changes dropped: another keypad model was connected");
const QString DroppedChosen = QStringLiteral("Unsaved changes dropped: another keypad model was chosen");
const QString DroppedOffPicture = QStringLiteral("Unsaved changes dropped: keys this keypad does not have");
const QString NothingSaved = QStringLiteral("Writing to the keypad failed: nothing was saved, try again");
const QString SomeNotSaved = QStringLiteral("Writing to the keypad failed: some settings not saved, try again");
const QString White = QStringLiteral("color: rgb(255, 255, 255);");
const QString Amber = QStringLiteral("color: rgb(255, 190, 0);");
// A held banner whose time ran out keeps its text in this style until the
// next poll writes the banner.
const QString Hold_Ended = QStringLiteral("background-color: rgb(60,60,60);border:0px;color:#FFFFFF;");

using Rec = std::array<uchar, 64>;
using Bytes = std::vector<uchar>;

struct Model
{
    uchar keys, knobs, variant;
    bool newer() const { return variant >= 10; }
    bool operator==(const Model &o) const { return keys == o.keys && knobs == o.knobs && variant == o.variant; }
    bool operator!=(const Model &o) const { return !(*this == o); }
    QString name() const { return QStringLiteral("%1/%2/%3").arg(keys).arg(knobs).arg(variant); }
};

const Model Default_Model{15, 3, 0};
// Keys and knobs of the chooser's buttons 1..6.
const Model Chooser_Models[6] = {{12, 2, 0}, {5, 0, 0}, {3, 1, 0}, {6, 2, 0}, {6, 0, 0}, {9, 3, 0}};
// The swatches' colours, as the form paints them.
const uchar Swatch_Rgb[8][3] = {{255, 0, 0}, {255, 128, 60}, {255, 255, 60}, {0, 255, 0},
                                {0, 255, 255}, {0, 0, 255}, {128, 0, 128}, {139, 0, 0}};
const char *const Colour_Names[7] = {"Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Purple"};

// The key slots the picture of a model has: its row of the drawing table,
// as laid out for the emulated keypads' product id.
std::set<int> slotsOf(const Model &m)
{
    std::set<int> onPicture;
    for (const Kb_Step &s : Layout_Spec(Choose_Keyboard_Layout(m.keys, m.knobs, m.variant, m.variant, 0x8840, 0)).steps)
        onPicture.insert(s.slot);
    return onPicture;
}

// Besides its pattern, every unit holds on the keys its picture shows, in
// its own layout: keyboard records whose entry delays lie below, at and above
// the delay boxes' floor of 50 ms (and above their top of 60000), mouse
// records (left button) and multimedia records (volume up). Looking at them
// must leave them as they are.
void seedRecords(fakehid::Keypad &kp, const Model &m)
{
    static const int Delays[] = {0, 20, 49, 50, 51, 300, 65000};
    const bool newer = m.newer();
    int i = 0;
    for (int k : slotsOf(m)) {
        for (int l = 0; k > 0 && l < 3; ++l) {
            uchar *r = kp.records[l][k];
            const int kind = (i + l) % 4; // 0: the pattern stays
            if (kind == 0)
                continue;
            std::fill(r + 3, r + 64, uchar(0));
            if (kind == 1) {
                r[3] = 1;
                for (int e = 0; e < 3; ++e)
                    r[newer ? 8 + 3 * e : 11 + 2 * e] = uchar(0x04 + e);
                r[newer ? 5 : 9] = 3;
                for (int e = 0; newer && e < 18; ++e) {
                    const int ms = Delays[(e + k + l) % 7];
                    r[6 + 3 * e] = uchar(ms >> 8);
                    r[7 + 3 * e] = uchar(ms);
                }
            } else if (kind == 2) {
                r[3] = 3;
                r[11] = 1;
                if (newer) {
                    r[4] = 1;
                    r[5] = 4;
                } else {
                    r[9] = 1;
                }
            } else {
                r[3] = 2;
                r[newer ? 8 : 10] = 0xE9;
                r[newer ? 5 : 9] = 2;
            }
        }
        ++i;
    }
}

Rec startRecord()
{
    Rec r{};
    r[0] = 0xFD;
    r[2] = 1;
    r[3] = 1;
    return r;
}

void address(Rec &r, int key, int layer)
{
    r[0] = 0xFD;
    r[1] = uchar(key);
    r[2] = uchar(layer + 1);
}

Rec emptyRecord(int key, int layer)
{
    Rec r{};
    address(r, key, layer);
    r[3] = 1;
    return r;
}

// The records a whole read fills: keys 1..25 on newer keypads, keys 1..15
// and three actions for each of three knobs (16..24) on older ones.
std::vector<int> readOrder(bool newer)
{
    std::vector<int> keys;
    for (int k = 1; k <= (newer ? 25 : 24); ++k)
        keys.push_back(k);
    return keys;
}

Bytes report(std::initializer_list<uchar> head)
{
    Bytes r(65, 0);
    r[0] = 0x03;
    int i = 1;
    for (uchar b : head)
        r[size_t(i++)] = b;
    return r;
}

Bytes recordReport(const Rec &rec, bool newer)
{
    Bytes r(65, 0);
    r[0] = 0x03;
    std::copy(rec.begin(), rec.begin() + (newer ? 64 : 50), r.begin() + 1);
    return r;
}

bool isSaveCommand(const Bytes &b) { return b[1] == 0xFD && b[2] == 0xFE && b[3] == 0xFF; }

QString hex(const uchar *b, int n) { return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(b), n).toHex(' ')); }

// The requests of a model query and of reads, as their first five bytes.
QString requestText(std::initializer_list<uchar> head) { return hex(report(head).data(), 5); }
const QString Model_Query = requestText({0xFB, 0xFB, 0xFB});
// A whole read of a keypad of that generation: its three layers, then the
// LED layer `ledLayer` (0..2) if any.
QStringList wholeRead(bool newer, int ledLayer = -1)
{
    QStringList r;
    for (uchar l = 1; l <= 3; ++l)
        r << requestText({0xFA, uchar(newer ? 25 : 15), uchar(newer ? 0 : 3), l});
    if (ledLayer >= 0)
        r << requestText({0xFA, 0xB0, uchar(ledLayer)});
    return r;
}

// One keypad of the pool: what it stores, as the test expects it.
struct Unit
{
    const char *name = "";
    fakehid::Keypad *kp = nullptr;
    Model model{0, 0, 0};
    Rec mem[3][60];
    uchar ledMode[3];
    uchar led[3][48];
    struct Write
    {
        int layer, key;
        Rec bytes;
    };
    std::vector<Write> uncommitted;
    bool silent = false; // answers no layer or LED read while set

    bool newer() const { return model.newer(); }
    void take()
    {
        for (int l = 0; l < 3; ++l) {
            for (int k = 0; k < 60; ++k)
                std::copy(kp->records[l][k], kp->records[l][k] + 64, mem[l][k].begin());
            ledMode[l] = kp->ledMode[l];
            std::copy(kp->ledColors[l], kp->ledColors[l] + 48, led[l]);
        }
    }
    // What the keypad does with an output report that reached it (see fakehid.h).
    void receive(const Bytes &m)
    {
        if (isSaveCommand(m)) {
            for (const Write &w : uncommitted)
                mem[w.layer][w.key] = w.bytes;
            uncommitted.clear();
        } else if (m[1] == 0xFE && m[2] == 0xB0 && newer()) {
            if (m[3] < 3) {
                ledMode[m[3]] = m[4];
                std::copy(m.begin() + 5, m.begin() + 53, led[m[3]]);
            }
        } else if (m[1] == 0xFD || (m[1] == 0xFE && m[2] == 0xB0)) {
            const int key = m[1] == 0xFD ? m[2] : 0, layer = m[3] - 1;
            if (layer >= 0 && layer < 3 && key < 60) {
                Rec bytes;
                std::copy(m.begin() + 1, m.end(), bytes.begin());
                uncommitted.push_back({layer, key, bytes});
            }
        }
    }
    // Record bytes 1..count as a layer read of this keypad stores them.
    uchar readByte(int layer, int key, int i) const { return i <= (newer() ? 59 : 49) ? mem[layer][key][size_t(i)] : 0; }
};

// Which of a Save's writes fail, counted from its first: the keypad
// restarting at one of them (that write and every later one fail, and what
// it had not committed is lost), single writes, or every save command.
struct Save_Plan
{
    std::set<int> failing;
    bool refuseSaveCommands = false;
    int restartAt = -1;
    bool fails(int ordinal, const Bytes &b) const
    {
        return failing.count(ordinal) || (refuseSaveCommands && isSaveCommand(b));
    }
};

// The window as the test expects it.
struct Window
{
    Rec table[2][3][60]; // older, newer
    Rec held[2][3][60];  // what a record shows again when a change to it is dropped
    bool user[180] = {}, flag[180] = {};
    bool owed[180] = {}; // written before a save command that failed: the keypad may hold the write
    bool known[180] = {}; // held is the open keypad's record, as read or saved since it was opened
    bool fromKeypad[2][180] = {}; // held is a keypad's record, as read or saved since the records were emptied
    int keptChanges = 0, owedAtOpen = 0; // changes a drop kept; keypads opened with writes owed
    Model shown = Default_Model;
    Model changesModel{0, 0, 0}; // the model shown as the pending changes were made
    uchar led[3][48] = {}, ledMode[3] = {}, heldLed[3][48] = {}, heldMode[3] = {};
    quint16 coloured[3] = {};
    bool modeSet[3] = {}, ledRead[3] = {};
    // Save sends the LED layers read: set by an LED change, and kept by an
    // LED write that failed or was held back, whether its layer changed or not.
    bool ledFlag = false;
    bool ranged = false; // the delay page was entered: entries 2..18 start at 50, all end at 60000
    // What the window shows: each record as its captions, the selected key's
    // text and its delays, except captions the user's clicks grew since the
    // window last drew them all (and the selected key's text, grown with its
    // caption until the key, the page or the tables are shown again).
    Caption_Table captions{};
    const QString *colourNames = nullptr, *modeNames = nullptr;
    std::map<int, QString> grown;
    bool textGrown = false;
    int layer = 0, key = 0, tab = 0;
    Unit *open = nullptr;
    bool linked = false;
    bool chooser = false;    // on screen
    bool choiceMade = false; // since the last poll that had a keypad open
    bool viewEnabled = true;
    // What the window holds of the open keypad besides the LED layers read:
    // the layers read since it was opened or its records were emptied.
    int layersRead = 0; // bit per layer
    // The read again: due READ_AGAIN_MS after a moment between againFrom and
    // againTo (ns of fakehid::nowNs()), never while not armed; made
    // readsAgain times since the window last held the keypad whole.
    bool againArmed = false;
    long long againFrom = 0, againTo = 0;
    int readsAgain = 0;

    Window()
    {
        for (auto &g : table)
            for (auto &l : g)
                for (Rec &r : l)
                    r = startRecord();
        memcpy(held, table, sizeof held);
    }
    int gen() const { return shown.newer() ? 1 : 0; }
    bool ledPageUnread() const { return shown.newer() && tab == 3 && !ledRead[layer]; }
    bool whole() const { return linked && layersRead == 7 && !ledPageUnread(); }
    void armAgain(long long from, long long to)
    {
        againArmed = true;
        againFrom = from;
        againTo = to;
    }
    void disarmAgain()
    {
        againArmed = false;
        readsAgain = 0;
    }
    Rec &rec(int l, int k) { return table[gen()][l][k]; }
    bool ledChanged(int l) const { return coloured[l] || modeSet[l]; }
    bool pending() const
    {
        for (bool u : user)
            if (u)
                return true;
        return ledChanged(0) || ledChanged(1) || ledChanged(2);
    }
    void note()
    {
        if (!pending())
            changesModel = shown;
    }
    void change(int l, int k)
    {
        note();
        user[l * 60 + k] = flag[l * 60 + k] = true;
    }

    // A poll of the window. One with a keypad open ends the chooser a
    // choice was made in, unless its own model query has just shown it.
    void polled(bool keypadOpen, bool queryShowsChooser = false)
    {
        if (!keypadOpen)
            return;
        if (queryShowsChooser)
            chooser = true;
        else if (choiceMade)
            chooser = false;
        choiceMade = false;
    }

    // ---- what the window shows ----

    // Everything is drawn again from the tables: the captions, the selected
    // key's editors.
    void redraw()
    {
        grown.clear();
        textGrown = false;
    }
    QString caption(int k) const
    {
        const auto g = grown.find(k);
        return g != grown.end() ? g->second : Key_Slot_Caption(captions, table[gen()][layer][k].data(), shown.newer());
    }
    // The selected key's text; with none, the older RGB page's LED record's.
    QString selectedText() const
    {
        if (textGrown)
            return grown.at(key);
        if (key)
            return Selected_Key_Text(captions, table[gen()][layer][key].data(), shown.newer());
        const Rec &led = table[0][layer][0];
        if (!shown.newer() && tab == 3 && led[0] == 0xFE)
            return Led_Byte_Text(led[11], colourNames, modeNames, true);
        return QString();
    }

    // ---- delays (entry delays live in the newer layout) ----

    int entryDelay(int box) const
    {
        const Rec &r = table[1][layer][key];
        return r[size_t(6 + 3 * box)] << 8 | r[size_t(7 + 3 * box)];
    }
    int boxLow(int box) const { return ranged && box > 0 ? 50 : 0; }
    // What a box shows for a stored delay: entries 2..18 never less than 50.
    int boxFor(int box, int stored) const
    {
        return qBound(boxLow(box), box == 0 || stored > 50 ? stored : 50, ranged ? 60000 : 6000);
    }
    // The boxes show the selected key's delays (with none, the defaults).
    int boxShown(int box) const { return boxFor(box, key ? entryDelay(box) : 0); }
    // A delay the user set for the selected key: that one entry only.
    void storeDelay(int box, int ms)
    {
        Rec &r = table[1][layer][key];
        r[size_t(6 + 3 * box)] = uchar(ms >> 8);
        r[size_t(7 + 3 * box)] = uchar(ms);
        address(rec(layer, key), key, layer);
        change(layer, key);
    }
    // A delay box the user sets, with a key selected: a delay of that key.
    void setBox(int box, int value)
    {
        if (boxShown(box) != value && key != 0)
            storeDelay(box, value);
    }
    // The new ranges; the boxes show the selected key's delays, storing nothing.
    void enterDelayPage() { ranged = true; }

    void selectKey(int k)
    {
        key = k;
        address(rec(layer, k), k, layer);
        textGrown = false;
    }
    // The clear button sets the boxes as a user would, from what they showed
    // of the key: each that was not at 50 stores 50, then the first 0.
    void clearKey()
    {
        int before[18];
        for (int b = 0; b < 18; ++b)
            before[b] = boxShown(b);
        if (key != 0) {
            for (auto &g : table)
                std::fill(g[layer][key].begin() + 4, g[layer][key].end(), 0);
            for (int b = 0; b < 18; ++b)
                if (before[b] != 50)
                    storeDelay(b, 50);
            storeDelay(0, 0);
        }
        redraw();
    }
    // A letter of the basic page, named `name`: its caption grows by it.
    void letter(uchar usage, const QString &name)
    {
        if (rec(layer, key)[3] != 1)
            clearKey();
        Rec &r = rec(layer, key);
        const bool newer = shown.newer();
        const int count = r[newer ? 5 : 9];
        if (count >= (newer ? 18 : 20))
            return; // full: nothing taken
        const QString before = caption(key);
        r[size_t(newer ? 8 + 3 * count : 11 + 2 * count)] = usage;
        r[newer ? 5 : 9] = uchar(count + 1);
        address(r, key, layer);
        r[3] = 1;
        change(layer, key);
        grown[key] = (before == QLatin1String("NULL") ? QString() : before + QLatin1Char(' ')) + name;
        textGrown = true;
    }
    // The layer's key was let go first: the boxes the clear sets store nothing.
    void clearAll()
    {
        const std::set<int> onPicture = slotsOf(shown);
        for (int k = 1; k <= 25; ++k) {
            for (auto &g : table) {
                std::fill(g[layer][k].begin() + 4, g[layer][k].end(), 0);
                address(g[layer][k], k, layer);
            }
            if (onPicture.count(k))
                change(layer, k);
        }
        redraw();
    }
    // Older keypads: the layer's LED record, record 0.
    void olderLed(uchar code)
    {
        Rec &r = table[0][layer][0];
        r[0] = 0xFE;
        r[1] = 0xB0;
        r[2] = uchar(layer + 1);
        r[3] = 8;
        uchar v = code >= 0x10 ? uchar((r[11] & 0x0F) | code) : uchar((r[11] & 0xF0) | code);
        if (v < 0x10)
            v |= 0x50; // a mode without a colour: cyan
        r[11] = v;
        r[9] = 1;
        change(layer, 0);
        ledFlag = true;
    }
    void ledColour(int k, int swatch)
    {
        std::copy(Swatch_Rgb[swatch - 1], Swatch_Rgb[swatch - 1] + 3, led[layer] + 3 * (k - 1));
        note();
        coloured[layer] |= quint16(1u << (k - 1));
        ledFlag = true;
    }
    void ledModeClick(int m)
    {
        ledMode[layer] = uchar(m);
        note();
        modeSet[layer] = true;
        ledFlag = true;
    }
    // An LED read of layer l from the open keypad: what the user changed in
    // it and has not saved stays.
    void readLed(int l)
    {
        if (!linked)
            return;
        for (int k = 1; k <= 16; ++k) {
            if (!(coloured[l] & (1u << (k - 1))))
                std::copy(open->led[l] + 3 * (k - 1), open->led[l] + 3 * k, led[l] + 3 * (k - 1));
        }
        if (!modeSet[l])
            ledMode[l] = open->ledMode[l];
        std::copy(open->led[l], open->led[l] + 48, heldLed[l]);
        heldMode[l] = open->ledMode[l];
        ledRead[l] = true;
    }
    void layerClick(int l)
    {
        layer = l;
        key = 0;
        redraw();
        if (shown.newer() && tab == 3)
            readLed(l);
    }
    void openTab(int t)
    {
        tab = t;
        textGrown = false;
        if (t == 5)
            enterDelayPage();
        if (t != 3)
            return;
        if (shown.newer())
            readLed(layer);
        else
            key = 0;
    }

    // An older keypad linked: its RGB page edits no key, and it has no
    // Procreate page, which the window leaves for the page before it.
    void olderLinked()
    {
        if (tab == 3)
            key = 0;
        if (tab == 6) {
            tab = 5;
            enterDelayPage();
        }
    }

    // Whether Save sends flagged record i.
    bool due(int i) const { return flag[i] && (user[i] || fromKeypad[gen()][i]); }
    // The user's change to record i is dropped, unless it must go out over
    // a write the keypad may hold and the window has none of the keypad's
    // own to put back (with keepUnheld). True when dropped.
    bool drop(int i, bool keepUnheld)
    {
        if (keepUnheld && owed[i] && !fromKeypad[gen()][i]) {
            ++keptChanges;
            return false;
        }
        for (int g = 0; g < 2; ++g)
            table[g][i / 60][i % 60] = held[g][i / 60][i % 60];
        user[i] = false;
        flag[i] = owed[i];
        return true;
    }
    // The model shown is now m: a key its picture lacks is no longer
    // selected, and changes made for another model are dropped (with
    // dropAll, when a read or an emptying follows, even those drop() would
    // keep). True when any was dropped.
    bool modelShown(const Model &m, bool dropAll)
    {
        shown = m;
        if (key && !slotsOf(m).count(key))
            key = 0;
        if (m == changesModel)
            return false;
        bool any = ledChanged(0) || ledChanged(1) || ledChanged(2);
        ledFlag = false;
        for (int i = 0; i < 180; ++i) {
            if (user[i])
                any = drop(i, !dropAll) || any;
        }
        // What the open keypad holds stays: a View's flags, the LED layers
        // read from it.
        for (int l = 0; l < 3; ++l) {
            if (ledChanged(l)) {
                std::copy(heldLed[l], heldLed[l] + 48, led[l]);
                ledMode[l] = heldMode[l];
            }
            coloured[l] = 0;
            modeSet[l] = false;
        }
        changesModel = m;
        return any;
    }

    // A keypad was opened: nothing the window showed of the LED settings is
    // known of it.
    void opened(Unit *u)
    {
        open = u;
        owedAtOpen += std::count(std::begin(owed), std::end(owed), true) > 0;
        linked = false;
        redraw();
        for (int i = 0; i < 180; ++i)
            flag[i] = flag[i] && (user[i] || owed[i]);
        for (int l = 0; l < 3; ++l) {
            held[0][l][0] = startRecord();
            fromKeypad[0][l * 60] = false;
            if (!user[l * 60])
                table[0][l][0] = startRecord();
            ledRead[l] = false;
        }
        memset(known, 0, sizeof known);
        layersRead = 0;
        disarmAgain();
    }
    // Nothing of a keypad is known before it is read: the records a read of
    // the generation shown fills are emptied, except those the user changed.
    void emptyRecords()
    {
        const int g = gen();
        layersRead = 0;
        for (int l = 0; l < 3; ++l) {
            for (int k : readOrder(shown.newer())) {
                held[g][l][k] = emptyRecord(k, l);
                if (!user[l * 60 + k])
                    table[g][l][k] = emptyRecord(k, l);
                known[l * 60 + k] = false;
                fromKeypad[g][l * 60 + k] = false;
            }
        }
    }
    // The open keypad's records come in its own layout.
    Rec readInto(Rec r, int l, int k) const
    {
        for (int i = 1; i <= (open->newer() ? 59 : 49); ++i)
            r[size_t(i)] = open->readByte(l, k, i);
        address(r, k, l);
        return r;
    }
    // A whole layer read of the open keypad. A View ends the user's changes
    // of what it read; a first connection lays them back over it.
    void readAll(bool view)
    {
        const bool newer = open->newer();
        const int g = newer ? 1 : 0;
        for (int l = 0; l < 3; ++l) {
            for (int k : readOrder(newer)) {
                const int i = l * 60 + k;
                const Rec r = readInto(table[g][l][k], l, k);
                held[g][l][k] = r;
                known[i] = true;
                fromKeypad[g][i] = true;
                if (view || !user[i])
                    table[g][l][k] = r;
                if (view)
                    user[i] = false;
            }
        }
        layersRead = 7;
    }
};

struct Fault
{
    enum Kind { None, Twice, Lost, Model_Lost, Silent } kind = None;
    int reply = 0; // counted from the operation's first reply
};

// What the seeds did, for the summary lines.
struct Counts
{
    int steps = 0, saves = 0, views = 0, connections = 0, drops = 0;
    int silent = 0, silentAfterNewer = 0, newerAfterSilent = 0, modelLost = 0;
    int choices[3] = {}; // searching, waiting, linked
    int delaysSet = 0, offPicture = 0;
    int looks = 0, olderChosen = 0, olderChosenOnRgb = 0;
    int firstReadsMissed = 0, ledMissed = 0, readsAgain = 0, readsAgainMissed = 0, waits = 0, chooserWaits = 0;
    int viewsBefore = 0;
    int keptPower = 0, owedAtOpen = 0, keptChanges = 0, heldBack = 0;

    void add(const Counts &c)
    {
        keptPower += c.keptPower, owedAtOpen += c.owedAtOpen, keptChanges += c.keptChanges, heldBack += c.heldBack;
        firstReadsMissed += c.firstReadsMissed, ledMissed += c.ledMissed, readsAgain += c.readsAgain;
        readsAgainMissed += c.readsAgainMissed, waits += c.waits, chooserWaits += c.chooserWaits;
        viewsBefore += c.viewsBefore;
        steps += c.steps, saves += c.saves, views += c.views, connections += c.connections, drops += c.drops;
        silent += c.silent, silentAfterNewer += c.silentAfterNewer, newerAfterSilent += c.newerAfterSilent;
        modelLost += c.modelLost, delaysSet += c.delaysSet, offPicture += c.offPicture;
        looks += c.looks, olderChosen += c.olderChosen, olderChosenOnRgb += c.olderChosenOnRgb;
        for (int i = 0; i < 3; ++i)
            choices[i] += c.choices[i];
    }
    QString text() const
    {
        return QStringLiteral("%1 steps, %2 saves, %3 views, %4 connections, %5 drops; older silent %6 (%7 after a newer,"
                              " %8 newer after one), model replies lost %9, choices %10/%11/%12 (searching/waiting/linked),"
                              " delays set %13, Saves that dropped keys off the picture %14, looks %15,"
                              " choices that turned newer to older %16 (%17 on the RGB page)")
            .arg(steps).arg(saves).arg(views).arg(connections).arg(drops).arg(silent).arg(silentAfterNewer)
            .arg(newerAfterSilent).arg(modelLost).arg(choices[0]).arg(choices[1]).arg(choices[2]).arg(delaysSet)
            .arg(offPicture).arg(looks).arg(olderChosen).arg(olderChosenOnRgb)
            + QStringLiteral("; first reads that missed something %1 (the LED settings %2), reads again %3 (%4 missed"
                             " something), waits for one %5 (%6 with the chooser open), Views while one was due %7")
                  .arg(firstReadsMissed).arg(ledMissed).arg(readsAgain).arg(readsAgainMissed).arg(waits)
                  .arg(chooserWaits).arg(viewsBefore)
            + QStringLiteral("; replugs that kept the power %1, keypads opened with writes owed %2, changes kept over"
                             " them %3, owed records held back unread %4")
                  .arg(keptPower).arg(owedAtOpen).arg(keptChanges).arg(heldBack);
    }
};

} // namespace

class TestSequence : public QObject
{
    Q_OBJECT

    QtMessageHandler previous = nullptr;
    std::mt19937 rng;
    // The read again's steps and the faults added for it draw from a stream
    // of their own, so that a seed's other steps stay as they were before.
    std::mt19937 sideRng;
    std::mt19937 *draws = &rng;
    std::unique_ptr<Widget> w;
    Window o;
    std::vector<std::unique_ptr<Unit>> units;
    Unit *plugged = nullptr; // the unit on the cable, if any
    QString failure;         // the first check that failed in this step
    QString doing;           // what this step does, for the failure message
    Counts n;
    Counts total;
    bool lastLinkSilent = false; // the keypad linked last was taken for older, not having answered
    // What the window holds changed since the banner was last written, by
    // something that writes no banner (a page left, a choice), or the
    // language switch put the form's text back on it: the next poll says it.
    bool bannerDue = false;
    Fault againFault;                   // armed for the next read again
    long long linkFrom = 0, linkTo = 0; // the poll that linked the keypad last, in ns
    long long lastPollFrom = 0;         // a moment no later than the last poll followed began, in ns
    std::vector<QSpinBox *> delayBoxes;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(*draws); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(*draws) < p; }
    // Draws come from the side stream while one lives.
    struct Side_Draws
    {
        TestSequence &t;
        std::mt19937 *was;
        explicit Side_Draws(TestSequence &t) : t(t), was(t.draws) { t.draws = &t.sideRng; }
        ~Side_Draws() { t.draws = was; }
    };

    bool expect(bool ok, const QString &what)
    {
        if (!ok && failure.isEmpty())
            failure = what;
        return ok;
    }
    QString banner() const { return w->ui->Dev_Sta_Dsp->text(); }
    bool expectBanner(const QString &text)
    {
        return expect(banner() == text, QStringLiteral("banner \"%1\", expected \"%2\"").arg(banner(), text));
    }
    // Ends a banner held on its timer, as 1.5 s would.
    void endHold() { QMetaObject::invokeMethod(w.get(), "onTimeupDestroy"); }

    // Polls as the 100 ms timer would.
    void poll(int count = 1, bool queryShowsChooser = false)
    {
        for (int i = 0; i < count; ++i) {
            const Before_Tick b = mark();
            const bool open = o.open != nullptr;
            support::tick(*w);
            o.polled(open, queryShowsChooser);
            ticked(b, false);
        }
    }

    // Polls with real pauses (support::tickUntil) until `done`, each poll
    // followed as poll() follows it; false when `done` never held.
    bool pollUntil(const std::function<bool()> &done, int ms)
    {
        Before_Tick b = mark();
        return support::tickUntil(*w, [&] {
            o.polled(true);
            ticked(b, true);
            b = mark();
            return done() || !failure.isEmpty();
        }, ms) >= 0 && failure.isEmpty();
    }

    // ---- the read again ---------------------------------------------------

    // What the test knows as a poll begins: where the wire log stood, a
    // moment no later than the poll's start, and what decides whether the
    // poll may or must read the keypad again.
    struct Before_Tick
    {
        size_t wire;
        long long ns;
        bool linked, whole, chooser, owed;
    };
    Before_Tick mark() const
    {
        const bool linked = o.linked && o.open && o.open == plugged;
        return {fakehid::writes().size(), fakehid::nowNs(), linked, o.whole(), o.chooser, w->Link.Owed_Replies() > 0};
    }

    // Whether the window will read the open keypad again by itself.
    bool readAgainDue() const
    {
        return o.linked && o.open && o.open == plugged && !o.whole() && !o.chooser && o.readsAgain < READ_AGAIN_TIMES;
    }

    // A poll ended: what it sent the open keypad by itself is taken from the
    // wire. A poll of a linked keypad sends nothing but a read again, and
    // only one that is due; one that is due it does not leave out, as long
    // as nothing is owed.
    void ticked(const Before_Tick &b, bool checkBannerNow)
    {
        const long long now = fakehid::nowNs();
        lastPollFrom = b.ns;
        const bool present = o.open && o.open == plugged;
        if (present)
            bannerDue = false;
        if (!b.linked) {
            if (present && !o.linked)
                o.disarmAgain(); // not linked: nothing is read again, nothing counted
            if (present && checkBannerNow)
                checkBanner(true);
            return;
        }
        Unit *u = o.open;
        const std::vector<fakehid::Report> &wire = fakehid::writes();
        long long firstAt = -1;
        QStringList other;
        for (size_t i = b.wire; i < wire.size(); ++i) {
            if (wire[i].keypadId != u->kp->id)
                continue;
            if (firstAt < 0)
                firstAt = wire[i].atNs;
            if (wire[i].bytes[1] != 0xFA)
                other << hex(wire[i].bytes.data(), 5);
        }
        expect(other.isEmpty(), QStringLiteral("a poll of the linked %1 sent %2").arg(QLatin1String(u->name), other.join(", ")));
        if (firstAt >= 0) {
            readAgain(b, firstAt, now);
        } else {
            const long long dueNs = o.againTo + READ_AGAIN_MS * 1000000LL;
            expect(b.whole || !o.againArmed || b.chooser || o.readsAgain >= READ_AGAIN_TIMES || b.owed || b.ns < dueNs,
                   QStringLiteral("%1 was not read again %2 ms after the read that missed part of it (read again %3 times)")
                       .arg(QLatin1String(u->name)).arg((b.ns - o.againTo) / 1000000).arg(o.readsAgain));
            if (b.whole)
                o.disarmAgain();
            else if (!o.againArmed)
                o.armAgain(b.ns, now); // the first poll to find it not read whole
        }
        if (checkBannerNow)
            checkBanner(true);
    }

    // A poll read the open keypad again: only when due, never behind the
    // chooser, every layer while any is missing (the user's changes laid
    // back over them), then the LED layer the RGB page shows, never read.
    void readAgain(const Before_Tick &b, long long firstAt, long long now)
    {
        ++n.readsAgain;
        Unit *u = o.open;
        const Fault fault = std::exchange(againFault, Fault());
        doing += QStringLiteral(" [read again%1]").arg(faultText(fault));
        if (!expect(!b.whole && !b.chooser && o.againArmed && o.readsAgain < READ_AGAIN_TIMES,
                    QStringLiteral("a poll read %1 again: %2, the chooser %3, read again %4 times")
                        .arg(QLatin1String(u->name), b.whole ? "read whole" : o.againArmed ? "due" : "not due yet",
                             b.chooser ? "shown" : "hidden").arg(o.readsAgain)))
            return;
        const long long dueNs = o.againFrom + READ_AGAIN_MS * 1000000LL;
        expect(firstAt >= dueNs, QStringLiteral("%1 was read again %2 ms before it was due")
                                     .arg(QLatin1String(u->name)).arg((dueNs - firstAt) / 1000000.0));
        ++o.readsAgain;
        o.armAgain(b.ns, now);
        const bool layers = o.layersRead != 7;
        const int records = layers ? 3 * int(readOrder(o.shown.newer()).size()) : 0;
        const bool missed = fault.kind != Fault::None;
        const bool layersFail = missed && fault.reply < records;
        QStringList want = layers ? wholeRead(o.shown.newer()) : QStringList();
        if (layers) {
            if (!layersFail)
                o.readAll(false);
            o.redraw();
        }
        const bool led = !layersFail && o.ledPageUnread();
        const bool ledFails = led && missed && fault.reply == records;
        if (led) {
            want << requestText({0xFA, 0xB0, uchar(o.layer)});
            if (!ledFails)
                o.readLed(o.layer);
        }
        const QStringList got = requestsTo(u, b.wire);
        // A read cut short by a fault stops after the request it failed in.
        expect(missed ? !got.isEmpty() && want.mid(0, got.size()) == got : got == want,
               QStringLiteral("the read again sent %1\n  %2\nexpected\n  %3")
                   .arg(QLatin1String(u->name), got.join("\n  "), want.join("\n  ")));
        if (layersFail || ledFails) {
            ++n.readsAgainMissed;
            expectBanner(readFailureText(fault.kind, ledFails));
        }
    }

    // The banner's word on the open keypad as the last poll or read wrote
    // it, held banners aside: not read (naming View when View reads it)
    // while the window does not hold all of it, "Device Connect" once it
    // does; never "not read" with no keypad open. Between polls, a page
    // left or a hold that ran out leaves the banner to the next poll.
    void checkBanner(bool afterTick)
    {
        const QString text = banner(), style = w->ui->Dev_Sta_Dsp->styleSheet();
        const bool notRead = text == Not_Read_Text(true, true) || text == Not_Read_Text(false, true);
        if (Dev_Sta_Ds_Flag == 1) {
            expect(!notRead, QStringLiteral("\"%1\" held on the banner").arg(text));
            return;
        }
        if (!afterTick && (bannerDue || style == Hold_Ended))
            return;
        if (!o.open) {
            expect(!notRead, QStringLiteral("no keypad is open, and the banner says \"%1\"").arg(text));
            return;
        }
        const bool whole = o.whole();
        const QString want = whole ? Connected : Not_Read_Text(o.linked && o.viewEnabled, true);
        expect(text == want && style == (whole ? White : Amber),
               QStringLiteral("banner \"%1\" (%2), expected \"%3\" (%4 %5, layers read %6, page %7, LED layer %8 %9)")
                   .arg(text, style, want, QLatin1String(o.open->name), o.linked ? "linked" : "not linked",
                        QString::number(o.layersRead), QString::number(o.tab), QString::number(o.layer + 1),
                        o.ledRead[o.layer] ? "read" : "not read"));
    }

    // The key slots the window shows.
    std::set<int> slotsShown() const
    {
        std::set<int> keys;
        for (int k = 1; k <= 25; ++k) {
            QPushButton *slot = w->Key_Slot_Button(k);
            if (slot && !slot->isHidden())
                keys.insert(k);
        }
        return keys;
    }
    static QString slotList(const std::set<int> &keys)
    {
        QStringList l;
        for (int k : keys)
            l << QString::number(k);
        return l.join(',');
    }

    // ---- the wire ----------------------------------------------------------

    // The model queries and reads sent to `u` since write `base`.
    QStringList requestsTo(const Unit *u, size_t base) const
    {
        QStringList out;
        const std::vector<fakehid::Report> &wire = fakehid::writes();
        for (size_t i = base; i < wire.size(); ++i) {
            if (wire[i].keypadId == u->kp->id && (wire[i].bytes[1] == 0xFB || wire[i].bytes[1] == 0xFA))
                out << hex(wire[i].bytes.data(), 5);
        }
        return out;
    }
    void expectRequests(const Unit *u, size_t base, const QStringList &want)
    {
        const QStringList got = requestsTo(u, base);
        expect(got == want, QStringLiteral("%1 was sent\n  %2\nexpected\n  %3")
                                .arg(QLatin1String(u->name), got.join("\n  "), want.join("\n  ")));
    }
    // Whatever faults cut a read short, every layer read asks for the
    // records of the keypad's own generation.
    void expectOwnGeneration(const Unit *u, size_t base)
    {
        const QStringList layers = wholeRead(u->newer());
        for (const QString &r : requestsTo(u, base)) {
            if (r.startsWith(QLatin1String("03 fa")) && !r.startsWith(QLatin1String("03 fa b0")))
                expect(layers.contains(r), QStringLiteral("%1 was sent the layer read %2").arg(QLatin1String(u->name), r));
        }
    }
    // The model is asked again only once the line has been quiet QUIET_MS
    // after the first query; a keypad that answered neither is read only once
    // it has been quiet as long after the second. Lower bounds: a busy host
    // only makes the gaps longer.
    void expectQuietWaits(const Unit *u, size_t base, bool readAfterSecondWait)
    {
        std::vector<long long> at; // the two queries, then the first read
        const std::vector<fakehid::Report> &wire = fakehid::writes();
        for (size_t i = base; i < wire.size() && at.size() < 3; ++i) {
            if (wire[i].keypadId == u->kp->id && (wire[i].bytes[1] == 0xFB || (wire[i].bytes[1] == 0xFA && at.size() == 2)))
                at.push_back(wire[i].atNs);
        }
        const long long quiet = QUIET_MS * 1000000LL;
        if (!expect(at.size() == 3, QStringLiteral("%1 was not asked its model twice, then read").arg(QLatin1String(u->name))))
            return;
        expect(at[1] - at[0] >= quiet, QStringLiteral("the model was asked again %1 ms after the first query")
                                           .arg((at[1] - at[0]) / 1000000));
        if (readAfterSecondWait)
            expect(at[2] - at[1] >= quiet, QStringLiteral("the keypad was read %1 ms after the second model query")
                                               .arg((at[2] - at[1]) / 1000000));
    }

    // ---- checks after every step ----------------------------------------

    void checkUnits()
    {
        for (const auto &u : units) {
            fakehid::Keypad &kp = *u->kp;
            for (int l = 0; l < 3; ++l) {
                for (int k = 0; k < 60; ++k) {
                    if (!expect(memcmp(kp.records[l][k], u->mem[l][k].data(), 64) == 0,
                                QStringLiteral("%1 stores record %2 of layer %3 as %4, expected %5")
                                    .arg(QLatin1String(u->name)).arg(k).arg(l + 1).arg(hex(kp.records[l][k], 64))
                                    .arg(hex(u->mem[l][k].data(), 64))))
                        return;
                }
                expect(kp.ledMode[l] == u->ledMode[l] && memcmp(kp.ledColors[l], u->led[l], 48) == 0,
                       QStringLiteral("%1 holds other LED settings on layer %2").arg(QLatin1String(u->name)).arg(l + 1));
            }
            bool same = kp.uncommitted.size() == u->uncommitted.size();
            for (size_t i = 0; same && i < kp.uncommitted.size(); ++i) {
                const auto &a = kp.uncommitted[i];
                const auto &b = u->uncommitted[i];
                same = a.layer == b.layer && a.key == b.key && memcmp(a.bytes.data(), b.bytes.data(), 64) == 0;
            }
            expect(same, QStringLiteral("%1 holds other uncommitted writes").arg(QLatin1String(u->name)));
        }
    }

    // What the window shows of its tables, against the records the test
    // computes: the captions of the shown layer, the selected key's text and
    // delays, the delay page's labels, the RGB page's mode and key colours.
    void checkShown()
    {
        for (int b = 0; b < 18; ++b) {
            expect(delayBoxes[size_t(b)]->value() == o.boxShown(b), QStringLiteral("delay box %1 shows %2, expected %3")
                                                                        .arg(b + 1).arg(delayBoxes[size_t(b)]->value()).arg(o.boxShown(b)));
        }
        for (int k = 1; k <= 25; ++k) {
            const QString got = w->Key_Slot_Button(k)->text(), want = o.caption(k);
            expect(got == want, QStringLiteral("key %1 is captioned \"%2\", expected \"%3\"").arg(k).arg(got, want));
        }
        const QString text = w->ui->lineEdit->toPlainText(), wantText = o.selectedText();
        expect(text == wantText, QStringLiteral("the selected key's text is \"%1\", expected \"%2\"").arg(text, wantText));
        if (o.tab == 5) {
            const Rec &r = o.table[1][o.layer][o.key];
            for (int e = 0; e < 18; ++e) {
                const Delay_Label want = Delay_Entry_Label(r[3] == 1 ? r[size_t(8 + 3 * e)] : 0, o.captions.code, o.captions.caption);
                QPushButton *label = support::button(*w, QStringLiteral("pushButton_delay_%1").arg(e + 1));
                expect(label->text() == want.text && label->styleSheet() == QLatin1String(want.filled ? DELAY_LABEL_KEY_STYLE : DELAY_LABEL_EMPTY_STYLE),
                       QStringLiteral("delay label %1 shows \"%2\" (%3), expected \"%4\"").arg(e + 1).arg(label->text(), label->styleSheet(), want.text));
            }
        }
        if (o.tab != 3)
            return;
        const int l = o.layer;
        int mode = -1;
        if (!o.shown.newer()) {
            const Rec &led = o.table[0][l][0];
            mode = led[0] == 0xFE && (led[11] & 0x0F) <= 5 ? led[11] & 0x0F : -1;
        } else if ((o.ledRead[l] || o.modeSet[l]) && o.ledMode[l] <= 5) {
            mode = o.ledMode[l];
        }
        for (int m = 0; m <= 5; ++m) {
            const bool marked = support::button(*w, QStringLiteral("LED_Mode_%1").arg(m))->styleSheet() == QLatin1String(LED_MODE_SELECTED_STYLE);
            expect(marked == (m == mode), QStringLiteral("LED mode %1 is %2").arg(m).arg(marked ? "marked" : "not marked"));
        }
        for (int k = 1; o.shown.newer() && k <= qMin<int>(o.shown.keys, 16); ++k) {
            const QString style = w->Key_Slot_Button(k)->styleSheet();
            const bool known = o.ledRead[l] || (o.coloured[l] & (1u << (k - 1)));
            const uchar *rgb = o.led[l] + 3 * (k - 1);
            const QColor colour(rgb[0], rgb[1], rgb[2]);
            // As the page draws it, or as the swatch the user clicked tints it.
            const bool shows = style == QStringLiteral("background-color: rgb(%1, %2, %3);").arg(rgb[0]).arg(rgb[1]).arg(rgb[2])
                               || style == Led_Tint_Style(colour);
            expect(known ? shows : style == Key_Style(),
                   QStringLiteral("key %1 of LED layer %2 shows \"%3\", expected %4").arg(k).arg(l + 1).arg(style,
                       known ? colour.name() : QStringLiteral("no colour")));
        }
    }

    void checkWindow()
    {
        checkBanner(false);
        expect((KeyBoard_Connect_Sta == 1) == o.linked, QStringLiteral("linked is %1").arg(KeyBoard_Connect_Sta));
        expect(w->ui->tabWidget->currentIndex() == o.tab, QStringLiteral("page %1 is open").arg(w->ui->tabWidget->currentIndex()));
        expect(Is_New_Generation() == o.shown.newer(),
               QStringLiteral("the window shows the %1 generation").arg(o.shown.newer() ? "older" : "newer"));
        const uchar *m = Model_Shown();
        expect(Model{m[0], m[1], m[2]} == o.shown,
               QStringLiteral("model shown %1, expected %2").arg(Model{m[0], m[1], m[2]}.name(), o.shown.name()));
        const std::set<int> drawn = slotsShown(), want = slotsOf(o.shown);
        expect(drawn == want, QStringLiteral("the picture shows slots %1, expected %2").arg(slotList(drawn), slotList(want)));
        expect(Select_PHY_Key == o.key, QStringLiteral("key %1 selected, expected %2").arg(Select_PHY_Key).arg(o.key));
        expect(w->Model_Dialog->isVisible() == o.chooser,
               QStringLiteral("the chooser is %1").arg(o.chooser ? "hidden" : "shown"));
        expect(w->ui->Read_Configuration->isEnabled() == o.viewEnabled,
               QStringLiteral("View is %1").arg(o.viewEnabled ? "disabled" : "enabled"));
        checkShown();
        const uchar *table = Active_Key_Table();
        for (int l = 0; l < 3; ++l) {
            for (int k = 0; k < 60; ++k) {
                const uchar *shown = table + l * LAYER_STRIDE + k * RECORD_SIZE;
                const Rec &want = o.table[o.gen()][l][k];
                if (!expect(memcmp(shown, want.data(), 64) == 0,
                            QStringLiteral("record %1 of layer %2 shows %3, expected %4 (user change %5)")
                                .arg(k).arg(l + 1).arg(hex(shown, 64), hex(want.data(), 64))
                                .arg(o.user[l * 60 + k])))
                    return;
            }
        }
        // What the window takes the open keypad to hold, it holds, wherever
        // Save has nothing left to send.
        if (!o.linked || o.open != plugged)
            return;
        const bool newer = o.open->newer();
        for (int l = 0; l < 3; ++l) {
            for (int k : readOrder(newer)) {
                const int i = l * 60 + k;
                if (!o.known[i] || o.flag[i])
                    continue;
                for (int b = 1; b <= (newer ? 59 : 49); ++b) {
                    if (!expect(o.open->readByte(l, k, b) == o.held[newer ? 1 : 0][l][k][size_t(b)],
                                QStringLiteral("%1 stores record %2 of layer %3 other than the window last read or saved it")
                                    .arg(QLatin1String(o.open->name)).arg(k).arg(l + 1)))
                        return;
                }
            }
        }
    }

    // ---- the cable ------------------------------------------------------

    // Polls until the open keypad is linked; the test knows it was opened.
    // While the window waits for the model, View stays disabled and the
    // chooser as the user left it, and the banner says the keypad is not read.
    bool link(int ms = 8000, bool waitingForModel = false)
    {
        bool waitedRight = true;
        Before_Tick b = mark();
        const bool linked = support::tickUntil(*w, [&] {
            o.polled(true);
            const bool done = KeyBoard_Connect_Sta == 1;
            if (waitingForModel && !done)
                waitedRight = waitedRight && w->Model_Dialog->isVisible() == o.chooser && !w->ui->Read_Configuration->isEnabled();
            if (done) {
                linkFrom = b.ns;
                linkTo = fakehid::nowNs();
                bannerDue = false;
            } else {
                ticked(b, true);
                b = mark();
            }
            return done;
        }, ms) >= 0;
        expect(waitedRight, QStringLiteral("while the model was awaited, View was enabled or the chooser %1")
                                .arg(o.chooser ? "hidden" : "shown"));
        expect(linked, QStringLiteral("the keypad was never linked"));
        return linked;
    }

    // Waits until the replies a lost one left owed are forgotten.
    void settleLink()
    {
        if (!pollUntil([this] { return w->Link.Owed_Replies() == 0; }, 8000))
            expect(false, QStringLiteral("a lost reply is owed for ever"));
    }

    // Unplugs the unit on the cable and lets the window notice; the banner
    // then says so. A unit that keeps its power (it missed the host's
    // enumeration) keeps the writes it holds.
    void unplug(bool keepsPower = false)
    {
        if (plugged) {
            plugged->kp->unplug(keepsPower);
            if (!keepsPower)
                plugged->uncommitted.clear();
            plugged = nullptr;
        }
        poll();
        o.open = nullptr;
        o.linked = false;
        endHold();
        poll();
        expectBanner(Disconnected);
    }

    // What the banner says after a first connection, and whether it said the
    // changes were dropped: the read's failure first, the drop once it ends.
    void checkConnectionBanner(const QString &failureText, bool dropped)
    {
        if (!failureText.isEmpty()) {
            expectBanner(failureText);
            endHold();
        }
        if (dropped)
            expectBanner(DroppedConnected);
        else if (failureText.isEmpty())
            expectBanner(Connected);
        else
            expect(banner() != DroppedConnected, QStringLiteral("changes said dropped, none were"));
    }

    // Plugs `u` in (nothing else is on the cable): the window opens it and
    // runs its first connection.
    void plugIn(Unit *u, bool faults = true)
    {
        // A report a poll of the host, polls 1 to 3 ms apart, the first
        // reply at any phase of them.
        u->kp->intervalMs = pick(1, 3);
        u->kp->gridPhaseMs = pick(1, u->kp->intervalMs);
        const size_t base = fakehid::writes().size();
        u->kp->replug();
        plugged = u;
        poll();
        opened(u, faults, base);
    }

    void opened(Unit *u, bool faults, size_t base)
    {
        o.opened(u);
        ++n.connections;
        if (u->kp->answersModel)
            firstConnection(u, faults, base);
        else
            silentConnection(u, base);
    }

    // The first model query went unanswered: the chooser is shown, View
    // disabled, and nothing of the last keypad stays on show.
    void modelUnanswered()
    {
        poll(1, true);
        expect(KeyBoard_Connect_Sta == 0 && w->Model_Dialog->isVisible() && !w->ui->Read_Configuration->isEnabled(),
               QStringLiteral("an unanswered model query left the chooser hidden or View enabled"));
        o.viewEnabled = false;
        o.emptyRecords();
        o.redraw();
    }

    // What the user may do while the window waits for the model: choose
    // models and edit what the picture shows, and perhaps unplug the keypad
    // (with no choice made, the chooser stays while the window searches).
    // False when it was unplugged.
    bool whileWaiting()
    {
        const int actions = pick(0, 3);
        const int unplugAfter = chance(0.3) ? pick(0, actions) : -1;
        for (int i = 0; i < actions && i != unplugAfter; ++i) {
            if (chance(0.4)) {
                choose(pick(1, 6));
            } else {
                doing += QStringLiteral(" [edit");
                editLetter();
                doing += QStringLiteral("]");
            }
        }
        if (unplugAfter < 0)
            return true;
        doing += QStringLiteral(" [unplugged while waiting]");
        unplug();
        return false;
    }

    // The first connection, with a reply sent twice or lost now and then,
    // the model reply and a newer keypad's LED reply among them, or the
    // keypad silent for the read.
    void firstConnection(Unit *u, bool faults, size_t base)
    {
        const bool newer = u->model.newer();
        const int records = 3 * int(readOrder(newer).size());
        const bool ledRead = newer && o.tab == 3;
        Fault fault;
        if (faults && chance(0.12)) {
            if (chance(0.75)) {
                fault.kind = Fault::Twice;
                fault.reply = pick(0, records + (ledRead ? 1 : 0));
            } else {
                fault.kind = Fault::Lost;
                fault.reply = pick(1, records + (ledRead ? 1 : 0));
            }
        } else if (faults && chance(0.025)) {
            // Each costs a wait of QUIET_MS.
            fault.kind = Fault::Model_Lost;
        }
        if (faults && fault.kind == Fault::None) {
            // More first reads that miss something, to be read again; a
            // reply sent twice costs no wait, a silent keypad a wait for the
            // reply and one for the quiet after it.
            const Side_Draws side(*this);
            if (ledRead && chance(0.15)) {
                fault.kind = chance(0.8) ? Fault::Twice : Fault::Lost;
                fault.reply = records + 1; // the LED reply, after the layers'
            } else if (chance(0.007)) {
                fault.kind = Fault::Silent;
            } else if (chance(0.05)) {
                fault.kind = Fault::Twice;
                fault.reply = pick(1, records);
            }
        }
        armFault(u, fault, u->kp->repliesSent);
        doing += faultText(fault);
        if (fault.kind == Fault::Twice && fault.reply == 0)
            o.emptyRecords(); // the model is not known: nothing of the last keypad stays
        bool linked = false;
        if (fault.kind == Fault::Model_Lost) {
            // The second query answers.
            ++n.modelLost;
            modelUnanswered();
            linked = whileWaiting() && link(8000, true);
        } else {
            linked = link();
        }
        disarmFaults(u);
        if (!linked)
            return;

        o.redraw();
        o.chooser = false;
        o.viewEnabled = true;
        n.newerAfterSilent += newer && lastLinkSilent;
        lastLinkSilent = false;
        const bool dropped = o.modelShown(u->model, true);
        n.drops += dropped;
        o.emptyRecords();
        const bool layersFail = ((fault.kind == Fault::Twice || fault.kind == Fault::Lost) && fault.reply >= 1 && fault.reply <= records)
                                || fault.kind == Fault::Silent;
        const bool ledFails = (fault.kind == Fault::Twice || fault.kind == Fault::Lost) && fault.reply == records + 1;
        const int ledLayer = newer && o.tab == 3 ? o.layer : -1;
        o.linked = true;
        o.ledFlag = o.shown.newer() && (o.ledChanged(0) || o.ledChanged(1) || o.ledChanged(2));
        QString text;
        if (!layersFail) {
            o.readAll(false);
            if (ledLayer >= 0 && !ledFails)
                o.readLed(o.layer);
        }
        if (!newer)
            o.olderLinked();
        if (layersFail || ledFails) {
            text = readFailureText(fault.kind, ledFails);
            ++n.firstReadsMissed;
            n.ledMissed += ledFails;
        }
        linkedNow();
        checkConnectionBanner(text, dropped);
        if (fault.kind == Fault::None) {
            expectRequests(u, base, QStringList{Model_Query} + wholeRead(newer, ledLayer));
        } else if (fault.kind == Fault::Model_Lost) {
            expectRequests(u, base, QStringList{Model_Query, Model_Query} + wholeRead(newer, ledLayer));
            expectQuietWaits(u, base, false);
        } else {
            expectOwnGeneration(u, base);
        }
        if (fault.kind == Fault::Lost || fault.kind == Fault::Silent)
            settleLink();
    }

    // The poll that linked the keypad: a read again is due READ_AGAIN_MS
    // after it unless the window holds the keypad whole.
    void linkedNow()
    {
        if (o.whole())
            o.disarmAgain();
        else
            o.armAgain(linkFrom, linkTo);
    }

    // Arms a fault on `u` for the read whose first reply is its reply `first`.
    static void armFault(Unit *u, const Fault &f, int first)
    {
        if (f.kind == Fault::Twice)
            u->kp->duplicateReply = first + f.reply;
        if (f.kind == Fault::Lost || f.kind == Fault::Model_Lost)
            u->kp->dropReply = first + f.reply;
        u->silent = f.kind == Fault::Silent;
    }
    static void disarmFaults(Unit *u)
    {
        u->kp->duplicateReply = u->kp->dropReply = -1;
        u->silent = false;
    }
    // The banner of a read a fault cut short.
    static QString readFailureText(Fault::Kind kind, bool ledOnly)
    {
        return QStringLiteral("%1: %2").arg(kind == Fault::Twice ? QStringLiteral("Keypad replies out of step")
                                                                 : QStringLiteral("Keypad did not answer in time"),
                                            ledOnly ? QStringLiteral("LED settings not read") : QStringLiteral("nothing was read"));
    }

    // A keypad that does not answer the model query: while the window waits
    // for a late reply the chooser is shown and nothing is read; then the
    // model is asked once more, and a keypad that answers neither is an older
    // one, read in the older layout with the keys and knobs shown.
    //
    // Now and then its read misses something too: nothing is read again
    // while the chooser waits for the user.
    void silentConnection(Unit *u, size_t base)
    {
        const bool afterNewer = o.shown.newer();
        Fault fault;
        {
            const Side_Draws side(*this);
            if (chance(0.3)) {
                fault.kind = chance(0.6) ? Fault::Twice : chance(0.75) ? Fault::Lost : Fault::Silent;
                fault.reply = pick(0, 3 * int(readOrder(false).size()) - 1); // no model reply before them
            }
        }
        armFault(u, fault, u->kp->repliesSent);
        doing += faultText(fault);
        modelUnanswered();
        const bool linked = whileWaiting() && link(14000, true);
        disarmFaults(u);
        if (!linked)
            return;
        o.redraw();
        ++n.silent;
        n.silentAfterNewer += afterNewer;
        lastLinkSilent = true;
        o.linked = true;
        o.viewEnabled = false; // its model never came: View waits for a model reply
        const bool dropped = o.modelShown(Model{o.shown.keys, o.shown.knobs, 0}, true);
        o.ledFlag = false; // older keypads keep their LED settings in record 0
        n.drops += dropped;
        o.emptyRecords();
        const bool missed = fault.kind != Fault::None;
        if (!missed)
            o.readAll(false);
        o.olderLinked();
        n.firstReadsMissed += missed;
        linkedNow();
        checkConnectionBanner(missed ? readFailureText(fault.kind, false) : QString(), dropped);
        if (missed) {
            expect(requestsTo(u, base).mid(0, 2) == QStringList({Model_Query, Model_Query}),
                   QStringLiteral("%1 was not asked its model twice first").arg(QLatin1String(u->name)));
            expectOwnGeneration(u, base);
        } else {
            expectRequests(u, base, QStringList{Model_Query, Model_Query} + wholeRead(false));
        }
        expectQuietWaits(u, base, true);
        if (fault.kind == Fault::Lost || fault.kind == Fault::Silent)
            settleLink();
    }

    static QString faultText(const Fault &f)
    {
        switch (f.kind) {
        case Fault::None:
            return QString();
        case Fault::Model_Lost:
            return QStringLiteral(" [model reply lost]");
        case Fault::Silent:
            return QStringLiteral(" [silent for the read]");
        default:
            return QStringLiteral(" [reply %1 %2]").arg(f.reply).arg(f.kind == Fault::Twice ? "sent twice" : "lost");
        }
    }

    // A click in the chooser names an older keypad's model (variant 0): a
    // model other than the one shown shows at once, and the chooser goes at
    // the next poll with a keypad open; the model shown changes nothing.
    // Turned from the newer generation, the older records of a keypad linked
    // before are emptied, and an open RGB page is entered again as for an
    // older keypad, which selects no key.
    void choose(int id)
    {
        endHold();
        const QString before = banner();
        const bool wasWhole = o.whole();
        ++n.choices[!o.open ? 0 : o.linked ? 2 : 1];
        QMetaObject::invokeMethod(w->Model_Dialog, "on_changeButtonGroup", Q_ARG(int, id));
        const Model m = Chooser_Models[id - 1];
        bool dropped = false;
        if (m != o.shown) {
            const bool toOlder = o.shown.newer();
            dropped = o.modelShown(m, toOlder);
            if (toOlder)
                o.emptyRecords();
            if (toOlder && o.tab == 3)
                o.key = 0;
            n.olderChosen += toOlder;
            n.olderChosenOnRgb += toOlder && o.tab == 3;
            o.choiceMade = true;
            o.redraw();
        }
        n.drops += dropped;
        bannerDue = bannerDue || o.whole() != wasWhole;
        doing += QStringLiteral(" [chose %1%2]").arg(id).arg(dropped ? ", dropped" : "");
        if (dropped)
            expectBanner(DroppedChosen);
        else
            expect(banner() == before, QStringLiteral("banner \"%1\" after a choice that dropped nothing").arg(banner()));
    }

    // Linked to a keypad of a model not known, the user edits keys, Views
    // what it holds, picks a model and perhaps saves: the records it read
    // back stay flagged, also of keys the chosen picture lacks.
    void lookAndChoose()
    {
        for (int i = pick(1, 3); i > 0; --i) {
            doing += QStringLiteral(" [edit");
            editLetter();
            doing += QStringLiteral("]");
        }
        doing += QStringLiteral(" [View]");
        view();
        choose(pick(1, 6));
        if (chance(0.5)) {
            doing += QStringLiteral(" [Save]");
            save();
        }
    }

    // ---- Save -----------------------------------------------------------

    void save()
    {
        ++n.saves;
        const size_t base = fakehid::writes().size();
        if (!o.linked) {
            w->ui->download->click();
            expect(fakehid::writes().size() == base, QStringLiteral("a Save with no keypad linked wrote"));
            return;
        }
        Unit *u = o.open;
        if (u != plugged) {
            // Unplugged, and the window has not noticed yet.
            w->ui->download->click();
            expect(fakehid::writes().size() == base, QStringLiteral("a Save to a keypad gone wrote"));
            expectBanner(Disconnected);
            return;
        }

        // A flagged record of a slot the picture lacks (an older keypad's LED
        // record 0 aside) shows again what it showed before it was changed,
        // whatever flagged it, and is not sent unless it is owed; an owed
        // one the window holds none of the keypad's own for stays as it is.
        // Said only when one dropped was the user's change.
        const std::set<int> has = slotsOf(o.shown);
        bool offPicture = false, anyOffPicture = false;
        for (int i = 0; i < 180; ++i) {
            const int r = i % 60;
            if (!o.flag[i] || (r == 0 && !o.shown.newer()) || has.count(r))
                continue;
            const bool users = o.user[i];
            if (!o.drop(i, true))
                continue;
            offPicture = offPicture || users;
            anyOffPicture = true;
        }
        n.offPicture += anyOffPicture;
        if (anyOffPicture) {
            o.redraw();
            doing += QStringLiteral(" [keys off the picture%1]").arg(offPicture ? "" : ", none the user's");
        }

        // How many writes the Save makes, for placing a fault among them.
        int total = 0, records = 0;
        for (int l = 0; l < 3; ++l) {
            int inLayer = 0;
            for (int r = 0; r < 60; ++r) {
                inLayer += o.due(l * 60 + r);
                n.heldBack += o.flag[l * 60 + r] && !o.due(l * 60 + r);
            }
            records += inLayer;
            total += inLayer + (!o.shown.newer() && inLayer ? 1 : 0);
        }
        if (o.shown.newer()) {
            if (o.ledFlag)
                total += o.ledRead[0] + o.ledRead[1] + o.ledRead[2];
            total += records ? 1 : 0;
        }
        Save_Plan plan;
        const int kind = total ? pick(0, 19) : 0;
        if (kind >= 12 && kind <= 14) {
            for (int i = 0; i < total; ++i)
                if (chance(0.3))
                    plan.failing.insert(i);
        } else if (kind >= 15 && kind <= 17) {
            plan.refuseSaveCommands = true;
        } else if (kind >= 18) {
            plan.restartAt = pick(0, total - 1);
        }
        doing += QStringLiteral(" [%1 writes, failing %2%3, restart at %4]")
                     .arg(total).arg(int(plan.failing.size())).arg(plan.refuseSaveCommands ? ", save commands refused" : "")
                     .arg(plan.restartAt);
        fakehid::Keypad *kp = u->kp;
        fakehid::failWrites([plan, base, kp](int index, const std::vector<unsigned char> &b) {
            const int ordinal = index - int(base);
            if (ordinal == plan.restartAt) {
                kp->unplug();
                kp->replug();
                return true;
            }
            return plan.fails(ordinal, b);
        });

        std::vector<int> changed; // what the user changed, as the Save starts
        for (int i = 0; i < 180; ++i)
            if (o.user[i])
                changed.push_back(i);
        const bool ledChanged[3] = {o.ledChanged(0), o.ledChanged(1), o.ledChanged(2)};

        // What the Save must do.
        std::vector<Bytes> expected;
        std::vector<bool> wentOut;
        bool dead = false, writeFailed = false, anythingSaved = false;
        const bool newer = o.shown.newer();
        const int g = o.gen();
        auto attempt = [&](const Bytes &b) {
            const int ordinal = int(expected.size());
            expected.push_back(b);
            bool ok = !dead;
            if (ok && ordinal == plan.restartAt) {
                u->uncommitted.clear();
                dead = true;
                ok = false;
            } else if (ok && plan.fails(ordinal, b)) {
                ok = false;
            }
            if (ok)
                u->receive(b);
            wentOut.push_back(ok);
            return ok;
        };
        std::vector<int> written;
        auto commit = [&] {
            const bool ok = attempt(report({0xFD, 0xFE, 0xFF}));
            writeFailed = writeFailed || !ok;
            anythingSaved = anythingSaved || ok;
            for (int i : written) {
                o.owed[i] = !ok;
                if (ok) {
                    o.flag[i] = o.user[i] = false;
                    o.held[g][i / 60][i % 60] = o.table[g][i / 60][i % 60];
                    o.known[i] = true;
                    o.fromKeypad[g][i] = true;
                }
            }
            written.clear();
        };
        for (int l = 0; l < 3; ++l) {
            for (int r = 0; r < 60; ++r) {
                if (!o.due(l * 60 + r))
                    continue;
                if (attempt(recordReport(o.table[g][l][r], newer)))
                    written.push_back(l * 60 + r);
                else
                    writeFailed = true;
            }
            if (!newer && !written.empty())
                commit();
        }
        std::vector<int> heldBack;
        if (newer) {
            if (o.ledFlag) {
                o.ledFlag = false;
                for (int l = 0; l < 3; ++l) {
                    if (!o.ledRead[l]) {
                        if (o.ledChanged(l)) {
                            heldBack.push_back(l);
                            o.ledFlag = true;
                        }
                        continue;
                    }
                    Bytes b = report({0xFE, 0xB0, uchar(l), o.ledMode[l]});
                    std::copy(o.led[l], o.led[l] + 48, b.begin() + 5);
                    if (!attempt(b)) {
                        writeFailed = true;
                        o.ledFlag = true;
                    } else {
                        anythingSaved = true;
                        o.coloured[l] = 0;
                        o.modeSet[l] = false;
                        std::copy(o.led[l], o.led[l] + 48, o.heldLed[l]);
                        o.heldMode[l] = o.ledMode[l];
                    }
                }
            }
            if (!written.empty())
                commit();
        }

        w->ui->download->click();
        fakehid::failWrites(nullptr);

        const std::vector<fakehid::Report> &wire = fakehid::writes();
        bool same = wire.size() - base == expected.size();
        for (size_t i = 0; same && i < expected.size(); ++i)
            same = wire[base + i].bytes == expected[i] && (wire[base + i].result >= 0) == wentOut[i];
        if (!same) {
            QStringList got, want;
            for (size_t i = base; i < wire.size(); ++i)
                got << hex(wire[i].bytes.data(), 65) + (wire[i].result < 0 ? " (failed)" : "");
            for (size_t i = 0; i < expected.size(); ++i)
                want << hex(expected[i].data(), 65) + (wentOut[i] ? "" : " (failed)");
            expect(false, QStringLiteral("the Save wrote\n  %1\nexpected\n  %2").arg(got.join("\n  "), want.join("\n  ")));
        }

        QString text = Saved;
        if (writeFailed) {
            text = anythingSaved ? SomeNotSaved : NothingSaved;
        } else if (!heldBack.empty()) {
            QStringList layers;
            for (int l : heldBack)
                layers << QString::number(l + 1);
            const QString list = layers.size() == 1 ? layers[0]
                                                    : layers.mid(0, layers.size() - 1).join(", ") + " and " + layers.last();
            text = QStringLiteral("LED colours of %1 %2 not saved: never read from the keypad")
                       .arg(layers.size() > 1 ? "layers" : "layer", list);
        }
        if (offPicture && text == Saved)
            text = DroppedOffPicture;
        expectBanner(text);
        if (offPicture && text != DroppedOffPicture) {
            // Told once the failure's hold ends.
            endHold();
            expectBanner(DroppedOffPicture);
        }
        if (!writeFailed && heldBack.empty()) {
            // The keypad holds every change the window shows.
            for (int i : changed) {
                const Rec &shown = o.table[g][i / 60][i % 60];
                const int last = i % 60 == 0 || !newer ? 49 : 63;
                expect(memcmp(u->kp->records[i / 60][i % 60], shown.data(), size_t(last + 1)) == 0,
                       QStringLiteral("saved, but %1 does not hold record %2 of layer %3 as shown")
                           .arg(QLatin1String(u->name)).arg(i % 60).arg(i / 60 + 1));
            }
            for (int l = 0; l < 3; ++l)
                expect(!ledChanged[l] || (u->kp->ledMode[l] == o.ledMode[l] && memcmp(u->kp->ledColors[l], o.led[l], 48) == 0),
                       QStringLiteral("saved, but %1 does not hold the LED settings of layer %2 as shown")
                           .arg(QLatin1String(u->name)).arg(l + 1));
        }

        if (dead) {
            // The keypad restarted: the window notices and opens it again.
            o.linked = false;
            poll();
            o.open = nullptr;
            const size_t reopen = fakehid::writes().size();
            poll();
            opened(u, false, reopen);
        }
    }

    // ---- View -----------------------------------------------------------

    void view()
    {
        const size_t before = fakehid::writes().size();
        if (!o.linked || !o.viewEnabled) {
            w->ui->Read_Configuration->click();
            expect(fakehid::writes().size() == before, QStringLiteral("View read with no keypad linked, or its button disabled"));
            return;
        }
        ++n.views;
        n.viewsBefore += readAgainDue();
        o.redraw(); // whatever the read gets
        Unit *u = o.open;
        const int records = 3 * int(readOrder(u->newer()).size());
        // On a newer keypad's RGB page it also reads the LED layer shown,
        // if that was never read, once it has read the layers.
        const bool ledToo = o.ledPageUnread();
        Fault fault;
        if (chance(0.15)) {
            fault.kind = chance(0.8) ? Fault::Twice : Fault::Lost;
            fault.reply = pick(0, records - 1);
        }
        if (ledToo) {
            const Side_Draws side(*this);
            if (chance(0.2)) {
                fault.kind = chance(0.6) ? Fault::Twice : Fault::Lost;
                fault.reply = records; // the LED reply, after the layers'
            }
        }
        armFault(u, fault, u->kp->repliesSent);
        doing += faultText(fault);
        const long long from = fakehid::nowNs();
        w->ui->Read_Configuration->click();
        const long long to = fakehid::nowNs();
        disarmFaults(u);
        const bool layersFail = fault.kind != Fault::None && fault.reply < records;
        const bool ledFails = fault.kind != Fault::None && fault.reply == records;
        if (!layersFail) {
            o.readAll(true);
            if (ledToo && !ledFails)
                o.readLed(o.layer);
        }
        if (fault.kind == Fault::None) {
            expect(w->ui->Dev_Sta_Dsp->styleSheet() != QLatin1String("color: rgb(220, 0, 0);"),
                   QStringLiteral("a View that read everything shows \"%1\"").arg(banner()));
            expectRequests(u, before, wholeRead(u->newer(), ledToo ? o.layer : -1));
            bannerDue = false;
        } else {
            expectOwnGeneration(u, before);
            expectBanner(readFailureText(fault.kind, ledFails));
            o.armAgain(from, to);
            if (fault.kind == Fault::Lost)
                settleLink();
        }
    }

    // ---- edits ----------------------------------------------------------

    void toTab(int t)
    {
        if (t == 3 || w->ui->tabWidget->currentIndex() != t) {
            const bool wasWhole = o.whole();
            support::openTab(*w, t);
            o.openTab(t);
            if (t == 3 && o.shown.newer() && o.linked)
                bannerDue = false; // its LED read wrote the banner
            else if (o.whole() != wasWhole)
                bannerDue = true;
        }
    }

    void clickLayer(int l)
    {
        w->Layer_Group->button(l)->click();
        o.layerClick(l);
        if (o.tab == 3 && o.shown.newer() && o.linked)
            bannerDue = false; // its LED read wrote the banner
    }

    void clickKey(int k)
    {
        w->KeyButton_Group->button(k)->click();
        o.selectKey(k);
    }

    // Clicks a key the picture shows, up to key `last`, picked at random;
    // 0 when it shows none.
    int clickShownKey(int last = 25)
    {
        std::vector<int> keys;
        for (int k : slotsOf(o.shown))
            if (k <= last)
                keys.push_back(k);
        if (keys.empty())
            return 0;
        const int k = keys[size_t(pick(0, int(keys.size()) - 1))];
        clickKey(k);
        return k;
    }

    void editLetter()
    {
        toTab(0);
        const int k = clickShownKey();
        if (!k)
            return;
        const int letter = pick(0, 25);
        doing += QStringLiteral(" key %1 layer %2 letter %3").arg(k).arg(o.layer + 1).arg(QChar('A' + letter));
        QTest::mouseClick(support::button(*w, QStringLiteral("pushButton_%1").arg(QChar('A' + letter))), Qt::LeftButton);
        o.letter(uchar(0x04 + letter), QString(QChar('A' + letter)));
    }

    void clearKey()
    {
        toTab(0);
        const int k = clickShownKey();
        if (!k)
            return;
        doing += QStringLiteral(" key %1 layer %2").arg(k).arg(o.layer + 1);
        w->ui->cancel->click();
        o.clearKey();
    }

    void clearAll()
    {
        // The layer button first: with no key selected the delay boxes the
        // clear sets belong to no key.
        const int l = chance(0.7) ? o.layer : pick(0, 2);
        clickLayer(l);
        doing += QStringLiteral(" layer %1").arg(l + 1);
        w->ui->cancel_2->click();
        o.clearAll();
    }

    void editLed()
    {
        toTab(3);
        if (o.shown.newer()) {
            if (chance(0.7)) {
                const int k = clickShownKey(16);
                if (!k)
                    return;
                const int swatch = pick(1, 8);
                doing += QStringLiteral(" colour %1 key %2 layer %3").arg(swatch).arg(k).arg(o.layer + 1);
                QTest::mouseClick(support::button(*w, QStringLiteral("LED_color_%1").arg(swatch)), Qt::LeftButton);
                o.ledColour(k, swatch);
            } else {
                const int m = pick(0, 5);
                doing += QStringLiteral(" mode %1 layer %2").arg(m).arg(o.layer + 1);
                QTest::mouseClick(support::button(*w, QStringLiteral("LED_Mode_%1").arg(m)), Qt::LeftButton);
                o.ledModeClick(m);
            }
            return;
        }
        // Older keypads: a colour or a mode of the layer's LED record, by the
        // caption of the button.
        if (chance(0.6)) {
            const int n = pick(1, 7);
            QPushButton *swatch = support::button(*w, QStringLiteral("LED_color_%1").arg(n));
            if (swatch->text() != QLatin1String(Colour_Names[n - 1]))
                return;
            doing += QStringLiteral(" older colour %1 layer %2").arg(n).arg(o.layer + 1);
            QTest::mouseClick(swatch, Qt::LeftButton);
            o.olderLed(uchar(0x10 * n));
        } else {
            const int m = pick(0, 5);
            QPushButton *mode = support::button(*w, QStringLiteral("LED_Mode_%1").arg(m));
            if (mode->text() != QStringLiteral("LED Mode%1").arg(m))
                return;
            doing += QStringLiteral(" older mode %1 layer %2").arg(m).arg(o.layer + 1);
            QTest::mouseClick(mode, Qt::LeftButton);
            o.olderLed(uchar(m));
        }
    }

    // Newer keypads: a key selected on the delay page, or the page entered
    // with a key selected, loads its delays into the boxes; then perhaps a
    // delay the user sets in a box.
    void editDelay()
    {
        if (!o.shown.newer())
            return; // older keypads keep one delay per key, on controls of their own
        int k = 0;
        if (chance(0.4)) {
            toTab(0);
            k = clickShownKey();
            toTab(5);
            doing += QStringLiteral(" page entered with key %1 layer %2").arg(k).arg(o.layer + 1);
        } else {
            toTab(5);
            k = clickShownKey();
            doing += QStringLiteral(" key %1 layer %2").arg(k).arg(o.layer + 1);
        }
        if (!k || chance(0.4))
            return;
        const int b = pick(0, 17);
        QSpinBox *box = delayBoxes[size_t(b)];
        if (!expect(!box->isHidden() && box->isEnabled(), QStringLiteral("delay box %1 cannot be set").arg(b + 1)))
            return;
        const int roll = pick(0, 9);
        const int ms = roll == 0 ? o.boxShown(b) : roll == 1 ? 60000 : o.boxLow(b) + pick(0, 2000);
        doing += QStringLiteral(", box %1 set to %2").arg(b + 1).arg(ms);
        ++n.delaysSet;
        box->setValue(ms);
        o.setBox(b, ms);
    }

    // Only looking, on either generation: a key picked on the basic page and
    // the delay page opened on it, keys picked in turn on the delay page,
    // every page opened in turn, the language switched there and back. The
    // model changes nothing for them, so a Save after them sends only what
    // was changed before.
    void look()
    {
        ++n.looks;
        switch (pick(0, 3)) {
        case 0:
            toTab(0);
            doing += QStringLiteral(" delay page entered with key %1").arg(clickShownKey());
            toTab(5);
            break;
        case 1:
            toTab(5);
            doing += QStringLiteral(" delay page, keys");
            for (int i = pick(2, 5); i > 0; --i)
                doing += QStringLiteral(" %1").arg(clickShownKey());
            break;
        case 2:
            doing += QStringLiteral(" every page");
            for (int t = 0; t < w->ui->tabWidget->count(); ++t)
                toTab(t);
            break;
        default:
            doing += QStringLiteral(" language switched twice");
            w->ui->change->click();
            w->ui->change->click();
            o.redraw();
            bannerDue = true; // the form's text, until the next poll writes the banner
            break;
        }
        doing += QStringLiteral(" layer %1").arg(o.layer + 1);
        if (chance(0.4)) {
            doing += QStringLiteral(" [Save]");
            save();
        }
    }

    // ---- the sequence ---------------------------------------------------

    Unit *newUnit(const char *name, const Model &m, uchar pattern)
    {
        auto u = std::make_unique<Unit>();
        u->name = name;
        u->kp = &fakehid::plug();
        u->kp->setModel(m.keys, m.knobs, m.variant);
        u->kp->fillPattern(pattern);
        seedRecords(*u->kp, m);
        u->kp->commitsOnSave = true;
        Unit *unit = u.get();
        u->kp->replyRule = [unit](fakehid::Keypad &, std::vector<unsigned char> reply) {
            std::vector<std::vector<unsigned char>> sent;
            if (!(unit->silent && reply.size() > 1 && reply[1] == 0xFA))
                sent.push_back(std::move(reply));
            return sent;
        };
        u->kp->unplug();
        u->model = m;
        u->take();
        units.push_back(std::move(u));
        return units.back().get();
    }

    // The older keypad that does not answer: each of its connections takes
    // two quiet waits.
    void plugSilent()
    {
        doing = "the older keypad that does not answer";
        unplug();
        plugIn(units[3].get());
    }

    // The user does nothing while a read again is due: the poll ticks, with
    // real pauses, until the wire shows that it read the keypad again, which
    // now and then misses a reply itself.
    void waitForReadAgain()
    {
        ++n.waits;
        Unit *u = o.open;
        const int records = o.layersRead != 7 ? 3 * int(readOrder(o.shown.newer()).size()) : 0;
        const bool led = o.ledPageUnread();
        Fault fault;
        if (chance(0.25)) {
            fault.kind = chance(0.7) ? Fault::Twice : Fault::Lost;
            fault.reply = led && (!records || chance(0.3)) ? records : pick(0, records - 1);
        }
        armFault(u, fault, u->kp->repliesSent);
        againFault = fault;
        const int before = n.readsAgain;
        const bool came = pollUntil([&] { return n.readsAgain > before; }, READ_AGAIN_MS + QUIET_MS);
        disarmFaults(u);
        againFault = Fault();
        expect(came, QStringLiteral("%1 was not read again").arg(QLatin1String(u->name)));
        if (fault.kind == Fault::Lost)
            settleLink();
    }

    // A read again is due: now and then the user waits for it, or reads the
    // keypad first; else goes on as at any other time. With the chooser open
    // the user may leave it open past the moment. A step besides the seed's
    // own, drawn aside; false when none was taken. A wait costs the time left
    // until the read again, up to READ_AGAIN_MS: short ones are waited for
    // more often.
    bool readAgainStep()
    {
        const Side_Draws side(*this);
        if (o.linked && o.open == plugged && !o.whole() && o.chooser && o.againArmed && o.readsAgain < READ_AGAIN_TIMES) {
            if (!chance(0.4))
                return false;
            // The chooser waits for the user: past the moment the keypad
            // would be read again, no poll reads it.
            ++n.waits;
            ++n.chooserWaits;
            doing = "the chooser left open past the read again";
            const long long dueNs = o.againTo + READ_AGAIN_MS * 1000000LL;
            expect(pollUntil([&] { return lastPollFrom > dueNs; }, READ_AGAIN_MS + 1000),
                   QStringLiteral("no poll began after the read again was due"));
            return true;
        }
        if (!readAgainDue())
            return false;
        const long long leftMs = o.againArmed ? (o.againTo - fakehid::nowNs()) / 1000000 + READ_AGAIN_MS : READ_AGAIN_MS;
        if (!chance(0.25))
            return false;
        if (chance(leftMs < 1500 ? 0.6 : 0.3)) {
            doing = "wait for the read again";
            waitForReadAgain();
        } else {
            doing = "View before the read again";
            view();
        }
        return true;
    }

    void step()
    {
        if (o.chooser && chance(0.3)) {
            doing = "choose";
            if (o.linked && chance(0.7))
                lookAndChoose();
            else
                choose(pick(1, 6));
            return;
        }
        const int roll = pick(0, 214);
        if (roll >= 200) {
            doing = "look";
            look();
        } else if (roll < 40) {
            doing = "letter";
            editLetter();
        } else if (roll < 52) {
            doing = "clear key";
            clearKey();
        } else if (roll < 60) {
            doing = "clear all";
            clearAll();
        } else if (roll < 74) {
            doing = "LED";
            editLed();
        } else if (roll < 82) {
            doing = "delay";
            editDelay();
        } else if (roll < 90) {
            const int l = pick(0, 2);
            doing = QStringLiteral("layer %1").arg(l + 1);
            clickLayer(l);
        } else if (roll < 98) {
            // Any page the window has: an older keypad linking takes the
            // Procreate page away.
            const int t = pick(0, w->ui->tabWidget->count() - 1);
            doing = QStringLiteral("tab %1").arg(t);
            toTab(t);
        } else if (roll < 128) {
            doing = "Save";
            save();
        } else if (roll < 146) {
            doing = "View";
            view();
        } else if (roll < 156) {
            // Seldom the keypad that does not answer: each of its connections takes seconds.
            Unit *u = plugged && (plugged->kp->answersModel || chance(0.2)) ? plugged : units[size_t(pick(0, 1))].get();
            bool keepsPower = false;
            if (u == plugged) {
                Side_Draws side(*this);
                keepsPower = chance(0.5);
            }
            doing = QStringLiteral("replug %1%2").arg(QLatin1String(u->name), keepsPower ? " (kept its power)" : "");
            n.keptPower += keepsPower;
            unplug(keepsPower);
            plugIn(u);
        } else if (roll < 172) {
            Unit *u = units[size_t(pick(0, 2))].get();
            doing = QStringLiteral("plug %1").arg(QLatin1String(u->name));
            unplug();
            plugIn(u);
        } else if (roll < 178) {
            doing = "unplug";
            if (plugged && chance(0.4)) {
                // Save before the window has noticed.
                plugged->kp->unplug();
                plugged->uncommitted.clear();
                plugged = nullptr;
                doing += " and Save";
                save();
            }
            unplug();
        } else if (roll < 179 && chance(0.2)) {
            plugSilent();
        } else {
            doing = "polls";
            poll(pick(1, 3));
        }
    }

private slots:
    void init()
    {
        support::resetAll();
        previous = qInstallMessageHandler(discardMessages);
    }
    void cleanup()
    {
        qInstallMessageHandler(previous);
        fakehid::failWrites(nullptr);
        w.reset();
        units.clear();
        plugged = nullptr;
    }
    void cleanupTestCase()
    {
        std::printf("all seeds: %s\n", qPrintable(total.text()));
    }

    void sequence_data()
    {
        support::seedRows("QUILLBOX_SEQUENCE", 8);
    }
    void sequence()
    {
        QFETCH(int, seed);
        const int steps = support::envInt("QUILLBOX_SEQUENCE_STEPS", 150);
        rng.seed(unsigned(seed));
        sideRng.seed(unsigned(seed) + 0x9E3779B9u);
        draws = &rng;
        bannerDue = false;
        againFault = Fault();
        o = Window();
        failure.clear();
        n = Counts();
        lastLinkSilent = false;
        w = support::makeWindow();
        o.captions = {w->BasicKey_Code, w->BasicKey_EN, w->BasicKey_Range, w->BasicKey_Count};
        o.colourNames = w->Color_Name_EN;
        o.modeNames = w->Led_Mode_Name_EN;
        delayBoxes.clear();
        for (int b = 1; b <= 18; ++b)
            delayBoxes.push_back(w->findChild<QSpinBox *>(QStringLiteral("delay_spinBox_%1").arg(b)));
        QVERIFY(std::find(delayBoxes.begin(), delayBoxes.end(), nullptr) == delayBoxes.end());

        // Two units of model A with different records, one of model B, and
        // an older one that does not answer the model query.
        static const Model Models[] = {{15, 3, 0}, {12, 2, 12}, {12, 2, 0}, {9, 3, 11}, {6, 2, 10}};
        const Model a = Models[seed % 5];
        Model b = Models[(seed / 5 + seed + 1) % 5];
        if (b == a)
            b = Models[(seed + 2) % 5];
        newUnit("unit A1", a, uchar(seed));
        newUnit("unit A2", a, uchar(seed + 100));
        newUnit("unit B", b, uchar(seed + 50));
        newUnit("the silent unit", Model{a.keys, a.knobs, 0}, uchar(seed + 150))->kp->answersModel = false;
        // Half the seeds plug the silent unit in at a step of their own; it
        // comes at random too, but seldom.
        const int silentAt = chance(0.5) ? pick(5, qMax(5, steps - 25)) : -1;
        int taken = 0, done = 0; // the seed's own steps; every step
        if (chance(0.7)) {
            doing = "unit A1 plugged in before the first step";
            plugIn(units[0].get(), false);
        }
        for (; taken < steps && failure.isEmpty(); ++done) {
            if (!readAgainStep()) {
                if (taken == silentAt)
                    plugSilent();
                else
                    step();
                ++taken;
            }
            if (failure.isEmpty())
                checkUnits();
            if (failure.isEmpty())
                checkWindow();
        }
        if (!failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1, step %2 (%3): %4").arg(seed).arg(qMax(done - 1, 0)).arg(doing, failure)));
        support::verifyLinkInvariants();
        n.steps = done;
        n.keptChanges = o.keptChanges;
        n.owedAtOpen = o.owedAtOpen;
        total.add(n);
        std::printf("seed %d: %s\n", seed, qPrintable(n.text()));
    }
};

QTEST_MAIN(TestSequence)
#include "test_sequence.moc"
