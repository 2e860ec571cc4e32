// A seeded random sequence of what a user and the cable do to the window:
// letters, clears, LED colours and modes, Save, View, keypads unplugged and
// plugged back, another unit of the same model, a keypad of another model, a
// keypad that does not answer the model query and the chooser, writes that
// fail, save commands refused, a keypad restarting during a Save, replies
// sent twice or lost. After every step the window and the keypads are held
// against a model the test keeps itself, from what the user did and what
// each Save was told: what every keypad stores, which records each Save
// writes, what the window shows, and what the banner says.
//
// The model follows the user's changes (U: what the user did to a record
// since it was last read whole or saved) and Save's list (F: what the next
// Save writes), which differ: a View ends U and keeps F, so that a keypad
// still holding writes of a refused save command is sent what the window
// shows; opening a keypad ends F where there is no U.
//
// A fixed set of seeds runs by default; QUILLBOX_SEQUENCE_SEEDS=<n> runs n
// seeds from QUILLBOX_SEQUENCE_FIRST_SEED (1), QUILLBOX_SEQUENCE_STEPS steps
// each.
#include "core/store.h"
#include "dialogs/dialog1.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QtTest>

#include <array>
#include <cstdio>
#include <random>
#include <set>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

const QString Connected = QStringLiteral("Device Connect");
const QString Disconnected = QStringLiteral("Device Disconnect USB");
const QString Saved = QStringLiteral("Saved successfully");
const QString DroppedConnected = QStringLiteral("Unsaved changes dropped: another keypad model was connected");
const QString DroppedChosen = QStringLiteral("Unsaved changes dropped: another keypad model was chosen");
const QString NothingSaved = QStringLiteral("Writing to the keypad failed: nothing was saved, try again");
const QString SomeNotSaved = QStringLiteral("Writing to the keypad failed: some settings not saved, try again");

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
    bool known[180] = {}; // held is the open keypad's record, as read or saved since it was opened
    Model shown = Default_Model;
    Model changesModel{0, 0, 0}; // the model shown as the pending changes were made
    uchar led[3][48] = {}, ledMode[3] = {}, heldLed[3][48] = {}, heldMode[3] = {};
    quint16 coloured[3] = {};
    bool modeSet[3] = {}, ledRead[3] = {};
    int boxes[18] = {};
    int layer = 0, key = 0, tab = 0;
    Unit *open = nullptr;
    bool linked = false;

    Window()
    {
        for (auto &g : table)
            for (auto &l : g)
                for (Rec &r : l)
                    r = startRecord();
        memcpy(held, table, sizeof held);
    }
    int gen() const { return shown.newer() ? 1 : 0; }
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

    void selectKey(int k)
    {
        key = k;
        address(rec(layer, k), k, layer);
    }
    void storeDelay(int box, int ms)
    {
        Rec &r = table[1][layer][key]; // entry delays live in the newer layout
        r[size_t(6 + 3 * box)] = uchar(ms >> 8);
        r[size_t(7 + 3 * box)] = uchar(ms);
        address(rec(layer, key), key, layer);
        change(layer, key);
    }
    // A delay spin box set by the clear buttons: a change of its value with
    // a key selected is a delay of that key.
    void setBox(int box, int value)
    {
        if (boxes[box] == value)
            return;
        boxes[box] = value;
        if (key != 0)
            storeDelay(box, value);
    }
    void clearKey()
    {
        if (key != 0) {
            for (auto &g : table)
                std::fill(g[layer][key].begin() + 4, g[layer][key].end(), 0);
        }
        for (int b = 0; b < 18; ++b)
            setBox(b, 50);
        setBox(0, 0);
    }
    void letter(uchar usage)
    {
        if (rec(layer, key)[3] != 1)
            clearKey();
        Rec &r = rec(layer, key);
        const bool newer = shown.newer();
        const int count = r[newer ? 5 : 9];
        if (count >= (newer ? 18 : 20))
            return; // full: nothing taken
        r[size_t(newer ? 8 + 3 * count : 11 + 2 * count)] = usage;
        r[newer ? 5 : 9] = uchar(count + 1);
        address(r, key, layer);
        r[3] = 1;
        change(layer, key);
    }
    void clearAll(const std::vector<int> &slotsShown)
    {
        for (int b = 0; b < 18; ++b)
            setBox(b, 50);
        for (int k = 1; k <= 25; ++k) {
            for (auto &g : table) {
                std::fill(g[layer][k].begin() + 4, g[layer][k].end(), 0);
                address(g[layer][k], k, layer);
            }
            if (std::find(slotsShown.begin(), slotsShown.end(), k) != slotsShown.end())
                change(layer, k);
        }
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
    }
    void ledColour(int k, int swatch)
    {
        std::copy(Swatch_Rgb[swatch - 1], Swatch_Rgb[swatch - 1] + 3, led[layer] + 3 * (k - 1));
        note();
        coloured[layer] |= quint16(1u << (k - 1));
    }
    void ledModeClick(int m)
    {
        ledMode[layer] = uchar(m);
        note();
        modeSet[layer] = true;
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
        if (shown.newer() && tab == 3)
            readLed(l);
    }
    void openTab(int t)
    {
        tab = t;
        if (t != 3)
            return;
        if (shown.newer())
            readLed(layer);
        else
            key = 0;
    }

    // The model shown is now m: changes made for another model are dropped.
    // True when there were any.
    bool modelShown(const Model &m)
    {
        shown = m;
        if (m == changesModel)
            return false;
        const bool any = pending();
        for (int i = 0; i < 180; ++i) {
            if (!user[i])
                continue;
            for (int g = 0; g < 2; ++g)
                table[g][i / 60][i % 60] = held[g][i / 60][i % 60];
            user[i] = flag[i] = false;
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

    // A keypad was opened.
    void opened(Unit *u)
    {
        open = u;
        linked = false;
        for (int i = 0; i < 180; ++i)
            flag[i] = flag[i] && user[i];
        for (int l = 0; l < 3; ++l) {
            held[0][l][0] = startRecord();
            if (!user[l * 60])
                table[0][l][0] = startRecord();
            ledRead[l] = false;
        }
        memset(known, 0, sizeof known);
    }
    // Nothing of a keypad is known before it is read: the records a read
    // fills are emptied, except those the user changed.
    void emptyRecords()
    {
        const int g = gen();
        for (int l = 0; l < 3; ++l) {
            for (int k : readOrder(shown.newer())) {
                held[g][l][k] = emptyRecord(k, l);
                if (!user[l * 60 + k])
                    table[g][l][k] = emptyRecord(k, l);
                known[l * 60 + k] = false;
            }
        }
    }
    Rec readInto(Rec r, int l, int k) const
    {
        for (int i = 1; i <= (shown.newer() ? 59 : 49); ++i)
            r[size_t(i)] = open->readByte(l, k, i);
        address(r, k, l);
        return r;
    }
    // A whole layer read of the open keypad. A View ends the user's changes
    // of what it read; a first connection lays them back over it.
    void readAll(bool view)
    {
        const int g = gen();
        for (int l = 0; l < 3; ++l) {
            for (int k : readOrder(shown.newer())) {
                const int i = l * 60 + k;
                const Rec r = readInto(table[g][l][k], l, k);
                held[g][l][k] = r;
                known[i] = true;
                if (view || !user[i])
                    table[g][l][k] = r;
                if (view)
                    user[i] = false;
            }
        }
    }
};

struct Fault
{
    enum Kind { None, Twice, Lost } kind = None;
    int reply = 0; // counted from the operation's first reply
};

} // namespace

class TestSequence : public QObject
{
    Q_OBJECT

    QtMessageHandler previous = nullptr;
    std::mt19937 rng;
    std::unique_ptr<Widget> w;
    Window o;
    std::vector<std::unique_ptr<Unit>> units;
    Unit *plugged = nullptr; // the unit on the cable, if any
    QString failure;         // the first check that failed in this step
    QString doing;           // what this step does, for the failure message
    int saves = 0, views = 0, connections = 0, drops = 0;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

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

    std::vector<int> slotsShown(int last = 25) const
    {
        std::vector<int> keys;
        for (int k = 1; k <= last; ++k) {
            QPushButton *slot = w->Key_Slot_Button(k);
            if (slot && !slot->isHidden())
                keys.push_back(k);
        }
        return keys;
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
                                    .arg(QLatin1String(u->name)).arg(k).arg(l + 1).arg(hex(kp.records[l][k], 24))
                                    .arg(hex(u->mem[l][k].data(), 24))))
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

    void checkWindow()
    {
        expect((KeyBoard_Connect_Sta == 1) == o.linked, QStringLiteral("linked is %1").arg(KeyBoard_Connect_Sta));
        expect(w->ui->tabWidget->currentIndex() == o.tab, QStringLiteral("page %1 is open").arg(w->ui->tabWidget->currentIndex()));
        expect(Is_New_Generation() == o.shown.newer(), QStringLiteral("the window shows another generation"));
        const uchar *m = Model_Shown();
        expect(Model{m[0], m[1], m[2]} == o.shown,
               QStringLiteral("model shown %1, expected %2").arg(Model{m[0], m[1], m[2]}.name(), o.shown.name()));
        const uchar *table = Active_Key_Table();
        for (int l = 0; l < 3; ++l) {
            for (int k = 0; k < 60; ++k) {
                const uchar *shown = table + l * LAYER_STRIDE + k * RECORD_SIZE;
                const Rec &want = o.table[o.gen()][l][k];
                if (!expect(memcmp(shown, want.data(), 64) == 0,
                            QStringLiteral("record %1 of layer %2 shows %3, expected %4 (user change %5)")
                                .arg(k).arg(l + 1).arg(hex(shown, 24), hex(want.data(), 24))
                                .arg(o.user[l * 60 + k])))
                    return;
            }
        }
        // What the window takes the open keypad to hold, it holds, wherever
        // Save has nothing left to send.
        if (!o.linked || o.open != plugged)
            return;
        const int count = o.shown.newer() ? 59 : 49;
        for (int l = 0; l < 3; ++l) {
            for (int k : readOrder(o.shown.newer())) {
                const int i = l * 60 + k;
                if (!o.known[i] || o.flag[i])
                    continue;
                for (int b = 1; b <= count; ++b) {
                    if (!expect(o.open->readByte(l, k, b) == o.held[o.gen()][l][k][size_t(b)],
                                QStringLiteral("%1 stores record %2 of layer %3 other than the window last read or saved it")
                                    .arg(QLatin1String(o.open->name)).arg(k).arg(l + 1)))
                        return;
                }
            }
        }
    }

    // ---- the cable ------------------------------------------------------

    // Polls until the open keypad is linked; the test knows it was opened.
    bool link()
    {
        const bool linked = support::tickUntilLinked(*w, 8000) >= 0;
        expect(linked, QStringLiteral("the keypad was never linked"));
        return linked;
    }

    // Waits until the replies a lost one left owed are forgotten.
    void settleLink()
    {
        expect(support::tickUntil(*w, [this] { return w->Link.Owed_Replies() == 0; }, 8000) >= 0,
               QStringLiteral("a lost reply is owed for ever"));
    }

    // Unplugs the unit on the cable and lets the window notice; the banner
    // then says so.
    void unplug()
    {
        if (plugged) {
            plugged->kp->unplug();
            plugged->uncommitted.clear();
            plugged = nullptr;
        }
        support::tick(*w);
        o.open = nullptr;
        o.linked = false;
        endHold();
        support::tick(*w);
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
        u->kp->replug();
        plugged = u;
        support::tick(*w);
        opened(u, faults);
    }

    void opened(Unit *u, bool faults)
    {
        o.opened(u);
        ++connections;
        if (u->kp->answersModel)
            firstConnection(u, faults);
        else
            silentConnection();
    }

    // The first connection, with a reply sent twice or lost now and then.
    void firstConnection(Unit *u, bool faults)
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
        }
        const int base = u->kp->repliesSent;
        if (fault.kind == Fault::Twice)
            u->kp->duplicateReply = base + fault.reply;
        if (fault.kind == Fault::Lost)
            u->kp->dropReply = base + fault.reply;
        doing += faultText(fault);
        if (fault.kind == Fault::Twice && fault.reply == 0)
            o.emptyRecords(); // the model is not known: nothing of the last keypad stays
        const bool linked = link();
        u->kp->duplicateReply = u->kp->dropReply = -1;
        if (!linked)
            return;

        const bool dropped = o.modelShown(u->model);
        drops += dropped;
        o.emptyRecords();
        const bool layersFail = fault.kind != Fault::None && fault.reply >= 1 && fault.reply <= records;
        const bool ledFails = fault.kind != Fault::None && fault.reply == records + 1;
        o.linked = true;
        QString text;
        if (!layersFail) {
            o.readAll(false);
            if (ledRead && !ledFails)
                o.readLed(o.layer);
        }
        if (layersFail || ledFails) {
            text = QStringLiteral("%1: %2").arg(fault.kind == Fault::Twice ? QStringLiteral("Keypad replies out of step")
                                                                          : QStringLiteral("Keypad did not answer in time"),
                                                ledFails ? QStringLiteral("LED settings not read") : QStringLiteral("nothing was read"));
        }
        checkConnectionBanner(text, dropped);
        if (fault.kind == Fault::Lost)
            settleLink();
    }

    // A keypad that does not answer the model query: the chooser is shown,
    // the user may pick models meanwhile, and the window gives up waiting and
    // reads the keypad as the model shown.
    void silentConnection()
    {
        support::tick(*w); // the model query goes unanswered
        expect(KeyBoard_Connect_Sta == 0 && w->Model_Dialog->isVisible(), QStringLiteral("the chooser is not shown"));
        o.emptyRecords();
        for (int n = pick(0, 2); n > 0; --n)
            choose(pick(1, 6));
        if (!link())
            return;
        o.linked = true;
        const bool dropped = o.modelShown(o.shown);
        drops += dropped;
        o.emptyRecords();
        o.readAll(false);
        if (o.shown.newer() && o.tab == 3)
            o.readLed(o.layer);
        checkConnectionBanner(QString(), dropped);
    }

    static QString faultText(const Fault &f)
    {
        if (f.kind == Fault::None)
            return QString();
        return QStringLiteral(" [reply %1 %2]").arg(f.reply).arg(f.kind == Fault::Twice ? "sent twice" : "lost");
    }

    void choose(int id)
    {
        endHold();
        const QString before = banner();
        QMetaObject::invokeMethod(w->Model_Dialog, "on_changeButtonGroup", Q_ARG(int, id));
        const Model &m = Chooser_Models[id - 1];
        const bool dropped = o.modelShown(Model{m.keys, m.knobs, o.shown.variant});
        drops += dropped;
        doing += QStringLiteral(" [chose %1%2]").arg(id).arg(dropped ? ", dropped" : "");
        if (dropped)
            expectBanner(DroppedChosen);
        else
            expect(banner() == before, QStringLiteral("banner \"%1\" after a choice that dropped nothing").arg(banner()));
    }

    // ---- Save -----------------------------------------------------------

    void save()
    {
        ++saves;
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

        // How many writes the Save makes, for placing a fault among them.
        int total = 0, records = 0;
        for (int l = 0; l < 3; ++l) {
            int inLayer = 0;
            for (int r = 0; r < 60; ++r)
                inLayer += o.flag[l * 60 + r];
            records += inLayer;
            total += inLayer + (!o.shown.newer() && inLayer ? 1 : 0);
        }
        if (o.shown.newer()) {
            if (o.ledChanged(0) || o.ledChanged(1) || o.ledChanged(2))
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
            if (ok) {
                for (int i : written) {
                    o.flag[i] = o.user[i] = false;
                    o.held[g][i / 60][i % 60] = o.table[g][i / 60][i % 60];
                    o.known[i] = true;
                }
            }
            written.clear();
        };
        for (int l = 0; l < 3; ++l) {
            for (int r = 0; r < 60; ++r) {
                if (!o.flag[l * 60 + r])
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
            if (o.ledChanged(0) || o.ledChanged(1) || o.ledChanged(2)) {
                for (int l = 0; l < 3; ++l) {
                    if (!o.ledRead[l]) {
                        if (o.ledChanged(l))
                            heldBack.push_back(l);
                        continue;
                    }
                    Bytes b = report({0xFE, 0xB0, uchar(l), o.ledMode[l]});
                    std::copy(o.led[l], o.led[l] + 48, b.begin() + 5);
                    if (!attempt(b)) {
                        writeFailed = true;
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
                got << hex(wire[i].bytes.data(), 14) + (wire[i].result < 0 ? " (failed)" : "");
            for (size_t i = 0; i < expected.size(); ++i)
                want << hex(expected[i].data(), 14) + (wentOut[i] ? "" : " (failed)");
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
        expectBanner(text);
        if (banner() == Saved) {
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
            support::tick(*w);
            o.open = nullptr;
            o.linked = false;
            support::tick(*w);
            opened(u, false);
        }
    }

    // ---- View -----------------------------------------------------------

    void view()
    {
        const size_t before = fakehid::writes().size();
        if (!o.linked || !w->ui->Read_Configuration->isEnabled()) {
            w->ui->Read_Configuration->click();
            expect(fakehid::writes().size() == before, QStringLiteral("View read with no keypad linked, or its button disabled"));
            return;
        }
        ++views;
        const int records = 3 * int(readOrder(o.shown.newer()).size());
        Fault fault;
        if (chance(0.15)) {
            fault.kind = chance(0.8) ? Fault::Twice : Fault::Lost;
            fault.reply = pick(0, records - 1);
        }
        fakehid::Keypad *kp = o.open->kp;
        if (fault.kind == Fault::Twice)
            kp->duplicateReply = kp->repliesSent + fault.reply;
        if (fault.kind == Fault::Lost)
            kp->dropReply = kp->repliesSent + fault.reply;
        doing += faultText(fault);
        w->ui->Read_Configuration->click();
        kp->duplicateReply = kp->dropReply = -1;
        if (fault.kind == Fault::None) {
            o.readAll(true);
            expect(w->ui->Dev_Sta_Dsp->styleSheet() != QLatin1String("color: rgb(220, 0, 0);"),
                   QStringLiteral("a View that read everything shows \"%1\"").arg(banner()));
        } else {
            expectBanner(fault.kind == Fault::Twice ? QStringLiteral("Keypad replies out of step: nothing was read")
                                                    : QStringLiteral("Keypad did not answer in time: nothing was read"));
            if (fault.kind == Fault::Lost)
                settleLink();
        }
    }

    // ---- edits ----------------------------------------------------------

    void toTab(int t)
    {
        if (t == 3 || w->ui->tabWidget->currentIndex() != t) {
            support::openTab(*w, t);
            o.openTab(t);
        }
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
        const std::vector<int> keys = slotsShown(last);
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
        o.letter(uchar(0x04 + letter));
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
        w->Layer_Group->button(l)->click();
        o.layerClick(l);
        const std::vector<int> shown = slotsShown();
        doing += QStringLiteral(" layer %1, %2 keys").arg(l + 1).arg(shown.size());
        w->ui->cancel_2->click();
        o.clearAll(shown);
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

    // ---- the sequence ---------------------------------------------------

    Unit *newUnit(const char *name, const Model &m, uchar pattern)
    {
        auto u = std::make_unique<Unit>();
        u->name = name;
        u->kp = &fakehid::plug();
        u->kp->setModel(m.keys, m.knobs, m.variant);
        u->kp->fillPattern(pattern);
        u->kp->commitsOnSave = true;
        u->kp->unplug();
        u->model = m;
        u->take();
        units.push_back(std::move(u));
        return units.back().get();
    }

    void step()
    {
        const int roll = pick(0, 199);
        if (roll < 44) {
            doing = "letter";
            editLetter();
        } else if (roll < 56) {
            doing = "clear key";
            clearKey();
        } else if (roll < 64) {
            doing = "clear all";
            clearAll();
        } else if (roll < 80) {
            doing = "LED";
            editLed();
        } else if (roll < 90) {
            const int l = pick(0, 2);
            doing = QStringLiteral("layer %1").arg(l + 1);
            w->Layer_Group->button(l)->click();
            o.layerClick(l);
        } else if (roll < 98) {
            const int t = chance(0.5) ? 0 : 3;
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
            doing = QStringLiteral("replug %1").arg(QLatin1String(u->name));
            unplug();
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
        } else if (roll < 179) {
            doing = "a keypad that does not answer";
            unplug();
            Unit *u = units[3].get();
            u->kp->variant = o.shown.variant; // of the generation the window will read it as
            u->model = Model{u->kp->keyCount, u->kp->knobCount, u->kp->variant};
            plugIn(u);
        } else if (roll < 186 && w->Model_Dialog->isVisible()) {
            doing = "choose";
            choose(pick(1, 6));
        } else {
            doing = "polls";
            support::tick(*w, pick(1, 3));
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

    void sequence_data()
    {
        support::seedRows("QUILLBOX_SEQUENCE", 8);
    }
    void sequence()
    {
        QFETCH(int, seed);
        const int steps = support::envInt("QUILLBOX_SEQUENCE_STEPS", 150);
        rng.seed(unsigned(seed));
        o = Window();
        failure.clear();
        saves = views = connections = drops = 0;
        w = support::makeWindow();

        // Two units of model A with different records, one of model B, and
        // one that does not answer the model query.
        static const Model Models[] = {{15, 3, 0}, {12, 2, 12}, {12, 2, 0}, {9, 3, 11}, {6, 2, 10}};
        const Model a = Models[seed % 5];
        Model b = Models[(seed / 5 + seed + 1) % 5];
        if (b == a)
            b = Models[(seed + 2) % 5];
        newUnit("unit A1", a, uchar(seed));
        newUnit("unit A2", a, uchar(seed + 100));
        newUnit("unit B", b, uchar(seed + 50));
        newUnit("the silent unit", a, uchar(seed + 150))->kp->answersModel = false;
        int n = 0;
        if (chance(0.7)) {
            doing = "unit A1 plugged in before the first step";
            plugIn(units[0].get(), false);
        }
        for (; n < steps && failure.isEmpty(); ++n) {
            step();
            if (failure.isEmpty())
                checkUnits();
            if (failure.isEmpty())
                checkWindow();
        }
        if (!failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1, step %2 (%3): %4").arg(seed).arg(qMax(n - 1, 0)).arg(doing, failure)));
        support::verifyLinkInvariants();
        std::printf("seed %d: %d steps, %d saves, %d views, %d connections, %d drops\n", seed, n, saves, views,
                    connections, drops);
    }
};

QTEST_MAIN(TestSequence)
#include "test_sequence.moc"
