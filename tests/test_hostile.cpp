// A hostile keypad against the real window, seeded and at real pace: random
// records, entry counts of 0 and 255, models outside the layout table,
// replies missing, cut short, duplicated, late and paused, whole reports
// nobody asked for, short reports of its own amid the replies, unplugging
// and replugging at random moments, all mixed with clicks, edits, View and
// Save. Run under the sanitizers, it must end without a sanitizer report or
// a hang, send nothing to a closed handle, and every record report must
// carry the header of the record it belongs to. After every read that
// reports success, every record it read holds what the keypad sent for it.
//
// Faults come in moods that timing can tell apart: a mood that loses
// replies (missing, cut short, late, paused) sends none too many, and one
// that sends replies too many loses none and keeps its pace. A keypad that
// loses one reply and adds another in the same read could not be told from
// a sound one.
//
// Save's flags are the test's own reading: a flagged record goes out while
// it holds the user's change, or the keypad's own record as the window read
// or saved it, and never otherwise. Which records hold the user's change
// the test learns from its own edits; what the window holds of a keypad,
// from the reads and saves on the wire. A hostile keypad leaves some of it
// unknown (a read that failed may have stored some layers; a change of the
// model shown may drop a change, or keep it over a pending write), and the
// checks hold the window to what is known.
//
// A handful of seeds runs by default; QUILLBOX_HOSTILE_SEEDS=<n> runs seeds
// 1..n, QUILLBOX_HOSTILE_FIRST_SEED=<s> starts them at s.
#include "core/banner.h"
#include "core/reports.h"
#include "dialogs/dialog1.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>

namespace {

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

class Hostile
{
public:
    explicit Hostile(unsigned seed) : rng(seed) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    uchar byte() { return uchar(pick(0, 255)); }
    template <typename T> T from(std::initializer_list<T> values) { return values.begin()[pick(0, int(values.size()) - 1)]; }

    // What a keypad sends in place of one reply.
    std::vector<std::vector<unsigned char>> tamper(fakehid::Keypad &kp, std::vector<unsigned char> reply)
    {
        std::vector<std::vector<unsigned char>> out;
        if (chance(unplugMidReply)) {
            kp.unplug();
            if (chance(0.5))
                kp.replug(); // back at once: the old handle stays dead
        }
        if (chance(missing))
            return out;
        if (chance(shortened))
            reply.resize(size_t(pick(0, 63)));
        out.push_back(reply);
        if (chance(duplicate))
            out.push_back(reply);
        if (chance(extra)) {
            // One report nobody asked for: whole ones only where replies
            // too many may come, short ones (the keypad's own) anywhere.
            std::vector<unsigned char> more(size_t(surplus && chance(0.5) ? 64 : pick(0, 63)));
            for (unsigned char &b : more)
                b = byte();
            out.push_back(more);
        }
        return out;
    }

    void newMood()
    {
        // Rates per reply: a read takes 25 to 75 of them.
        surplus = chance(0.4);
        extra = from<double>({0, 0, 0.005, 0.05});
        unplugMidReply = from<double>({0, 0, 0.001, 0.01});
        intervalMs = from<int>({0, 1, 1, 3});
        if (surplus) {
            duplicate = from<double>({0.001, 0.005, 0.02});
            missing = shortened = late = pause = 0;
        } else {
            duplicate = 0;
            missing = from<double>({0, 0, 0.002, 0.02});
            shortened = from<double>({0, 0, 0.005, 0.02});
            late = from<double>({0, 0, 0.002, 0.01});
            pause = from<double>({0, 0, 0, 0.0005});
        }
    }

    // A few replies late, a rare pause longer than a reply's wait; either
    // delays every report behind it.
    int replyDelay()
    {
        if (chance(pause))
            return from<int>({1300, 2000});
        return chance(late) ? from<int>({20, 60, 150}) : 0;
    }

    // What the keypad sends when it is used: a keyboard or consumer report,
    // or another short report.
    std::vector<unsigned char> ownReport()
    {
        if (chance(0.4))
            return fakehid::keyboardReport();
        if (chance(0.6))
            return fakehid::consumerReport();
        std::vector<unsigned char> report(size_t(pick(1, 63)));
        for (unsigned char &b : report)
            b = byte();
        return report;
    }

    void randomModel(fakehid::Keypad &kp)
    {
        kp.setModel(from<uchar>({0, 1, 4, 6, 9, 12, 15, 16, 21, 25, 26, 60, 255}),
                    from<uchar>({0, 1, 2, 3, 4, 5, 255}), from<uchar>({0, 9, 10, 11, 12, 200, 255}));
        kp.answersModel = !chance(0.15);
    }

    void randomRecords(fakehid::Keypad &kp)
    {
        const double counts = from<double>({0, 0.1, 0.5});
        for (auto &layer : kp.records) {
            for (auto &rec : layer) {
                for (unsigned char &b : rec)
                    b = chance(0.6) ? 0 : byte();
                if (chance(counts)) {
                    const uchar count = from<uchar>({0, 255, 18, 19, 20, 21});
                    rec[5] = count; // newer count byte
                    rec[9] = count; // older count byte
                }
            }
        }
        for (int layer = 0; layer < 3; ++layer) {
            kp.ledMode[layer] = byte();
            for (unsigned char &c : kp.ledColors[layer])
                c = byte();
        }
    }

    std::mt19937 rng;
    bool surplus = false; // this mood sends replies too many, and loses none
    double missing = 0, shortened = 0, extra = 0, unplugMidReply = 0, late = 0, duplicate = 0, pause = 0;
    int intervalMs = 1;
};

bool isSaveCommand(const std::vector<unsigned char> &b) { return b[1] == 0xFD && b[2] == 0xFE && b[3] == 0xFF; }
bool isLayerRead(const std::vector<unsigned char> &b) { return b[1] == 0xFA && b[2] != 0xB0; }
bool isLedRead(const std::vector<unsigned char> &b) { return b[1] == 0xFA && b[2] == 0xB0; }

// What the test knows of a fact about a record.
enum class Know : uchar { No, Yes, Maybe };

// The records a layer read of a generation fills.
const std::vector<int> &readOrder(bool newer)
{
    static const std::vector<int> older = Layer_Read_Order(15, 3, false), newerOrder = Layer_Read_Order(25, 0, true);
    return newer ? newerOrder : older;
}

// Every failure the banner tells of is red; a read that succeeded leaves
// none of them up.
bool failureShown(Widget &w) { return w.ui->Dev_Sta_Dsp->styleSheet() == QLatin1String("color: rgb(220, 0, 0);"); }

// A read that failed: the failure is told first, before any word of the
// changes a first connection dropped, which follows a read only once its
// failure is over.
bool readFailureShown(Widget &w)
{
    const QString text = w.ui->Dev_Sta_Dsp->text();
    return failureShown(w) && text != Changes_Dropped_Text(Model_Change::Connected, true)
           && text != Changes_Dropped_Text(Model_Change::Connected, false);
}

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

    QtMessageHandler previous = nullptr;
    std::unique_ptr<Hostile> h;
    std::vector<fakehid::Keypad *> keypads;
    int saves = 0, checkedRecords = 0, checkedReads = 0;
    int heldBack = 0, unknown = 0; // flagged records a Save had to hold back; ones the test could not tell
    // Records that went out ahead of a save command that failed, as the wire
    // tells: the keypad may still hold those writes, also once it is opened
    // again, so Save sends them again, off the picture too, until a save
    // command after them goes out; or holds one back while the window has
    // read nothing of the keypad's own for it.
    bool owed[LAYER_COUNT * RECORDS_PER_LAYER] = {};
    // Whether a record holds the user's change: what the user did to it
    // since it was last read by a View or saved. Ended for sure by those
    // alone; a change of the model shown may drop it or keep it.
    Know user[LAYER_COUNT * RECORDS_PER_LAYER] = {};
    uchar madeOn[LAYER_COUNT * RECORDS_PER_LAYER][3] = {}; // the model shown when the change was made
    // Whether the window holds a keypad's own record in each generation's
    // table (1: the newer), read or saved since the window emptied it.
    Know held[2][LAYER_COUNT * RECORDS_PER_LAYER] = {};

    static void mayBe(Know &k, Know now)
    {
        if (k != now)
            k = Know::Maybe;
    }
    // What the layer reads a step made stored. A read stores every layer
    // it got whole, or nothing: only a layer whose request could not be
    // sent is skipped. So a read followed by a failure on the banner stored
    // nothing, unless a request of it failed to go out, or an LED read
    // after it may have been the failure.
    enum class Stored { Unread, Nothing, Perhaps, Whole };
    Stored readOutcome(Widget &w, size_t base, bool linked) const
    {
        bool read = false, unsent = false, led = false;
        for (size_t i = base; i < fakehid::writes().size(); ++i) {
            const std::vector<unsigned char> &b = fakehid::writes()[i].bytes;
            if (isLayerRead(b)) {
                read = true;
                unsent = unsent || fakehid::writes()[i].result < 0;
            } else if (read && isLedRead(b)) {
                led = true;
            }
        }
        if (!read)
            return Stored::Unread;
        if (linked && KeyBoard_Connect_Sta == 1 && !readFailureShown(w))
            return Stored::Whole;
        return unsent || led ? Stored::Perhaps : Stored::Nothing;
    }
    // The records a read of generation `newer` fills hold the keypad's now,
    // or perhaps; a View's end the user's changes to them.
    void readInto(bool newer, Stored stored, bool view)
    {
        if (stored != Stored::Whole && stored != Stored::Perhaps)
            return;
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (int key : readOrder(newer)) {
                const int index = layer * RECORDS_PER_LAYER + key;
                if (stored == Stored::Whole) {
                    held[newer][index] = Know::Yes;
                    if (view)
                        user[index] = Know::No;
                } else {
                    mayBe(held[newer][index], Know::Yes);
                    if (view)
                        mayBe(user[index], Know::No);
                }
            }
        }
    }
    // Nothing of the keypad is held for the records a read of generation
    // `newer` fills: `surely`, or perhaps.
    void emptied(bool newer, bool surely)
    {
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (int key : readOrder(newer)) {
                Know &k = held[newer][layer * RECORDS_PER_LAYER + key];
                if (surely)
                    k = Know::No;
                else
                    mayBe(k, Know::No);
            }
        }
    }
    // A change made for a model other than the one shown may have been
    // dropped, or kept over a pending write.
    void modelShownNow()
    {
        for (int i = 0; i < LAYER_COUNT * RECORDS_PER_LAYER; ++i) {
            if (user[i] == Know::Yes && memcmp(madeOn[i], Model_Shown(), 3) != 0)
                user[i] = Know::Maybe;
        }
    }

    // The keypad behind the window's handle: the one opened last.
    fakehid::Keypad *openKeypad() const
    {
        for (fakehid::Keypad *kp : keypads) {
            if (kp->pathOf(0) == fakehid::calls().lastOpenedPath || kp->pathOf(1) == fakehid::calls().lastOpenedPath
                || kp->pathOf(2) == fakehid::calls().lastOpenedPath)
                return kp;
        }
        return nullptr;
    }

    // After a read that reports success: every record it read holds what
    // the open keypad sent for it, which is the keypad's record cut to the
    // bytes its generation sends (the window may read it as the other one),
    // under its own key and layer. After a read the window made by itself
    // (a first connection, a read again), a record that holds the user's
    // change keeps it, as `pending` (the active table before the read) had
    // it; one only flagged (a write of it owed, a View's) holds the keypad's.
    void checkStoredTables(const char *what, const QByteArray &pending = QByteArray())
    {
        fakehid::Keypad *kp = openKeypad();
        QVERIFY(kp);
        const bool newer = Is_New_Generation();
        const int count = newer ? 59 : 49, sent = kp->isNewer() ? 59 : 49;
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (int key : readOrder(newer)) {
                const Know change = user[layer * RECORDS_PER_LAYER + key];
                if (!pending.isEmpty() && change != Know::No) {
                    const int at = layer * LAYER_STRIDE + key * RECORD_SIZE;
                    const bool kept = QByteArray(reinterpret_cast<const char *>(Active_Key_Table() + at), RECORD_SIZE)
                                      == pending.mid(at, RECORD_SIZE);
                    QVERIFY2(kept || change == Know::Maybe,
                             qPrintable(QStringLiteral("%1: the change to record %2 of layer %3 is lost")
                                            .arg(QLatin1String(what)).arg(key).arg(layer + 1)));
                    if (kept)
                        continue; // else dropped: the keypad's, as below
                }
                QByteArray expected(reinterpret_cast<const char *>(kp->record(layer, key) + 1), qMin(count, sent));
                expected.append(QByteArray(count - expected.size(), '\0'));
                expected[0] = char(key); // a record keeps its own address
                expected[1] = char(layer + 1);
                const QByteArray stored(reinterpret_cast<const char *>(Key_Record_At(Active_Key_Table(), layer, key) + 1), count);
                QVERIFY2(stored == expected, qPrintable(QStringLiteral("%1: record %2 of layer %3 is not the keypad's")
                                                             .arg(QLatin1String(what)).arg(key).arg(layer + 1)));
            }
        }
        ++checkedReads;
    }

    fakehid::Keypad &plugHostile(quint16 vendor, quint16 product)
    {
        fakehid::Keypad &kp = fakehid::plug(vendor, product);
        h->randomModel(kp);
        h->randomRecords(kp);
        Hostile *hostile = h.get();
        kp.intervalMs = h->intervalMs;
        kp.replyRule = [hostile](fakehid::Keypad &k, std::vector<unsigned char> r) { return hostile->tamper(k, std::move(r)); };
        kp.replyDelayMs = [hostile](int) { return hostile->replyDelay(); };
        keypads.push_back(&kp);
        return kp;
    }

    // What a Save must do with a flagged record.
    enum class Send { Must, May, Never };
    struct Due
    {
        int layer, key;
        Send send;
    };

    // Save, checking that the records flagged when it starts go out in
    // layer and record order, each addressed to its own key and layer: each
    // that holds the user's change or the keypad's own, and none that holds
    // neither. Of a slot the picture lacks (an older keypad's LED record 0
    // is none), only a record owed goes out: the others are dropped. A write
    // that failed is told.
    void checkedSave(Widget &w)
    {
        std::vector<Due> flagged;
        std::vector<std::pair<int, Know>> offPicture; // changes the Save drops, or perhaps
        const bool newer = Is_New_Generation();
        if (KeyBoard_Connect_Sta == 1) {
            for (int layer = 0; layer < LAYER_COUNT; ++layer) {
                for (int r = 0; r < RECORDS_PER_LAYER; ++r) {
                    const int index = layer * RECORDS_PER_LAYER + r;
                    if (KeyVale_ModifyFlag[index] != 1)
                        continue;
                    const Know change = user[index], keypads = held[newer][index];
                    Send send = change == Know::Yes || keypads == Know::Yes ? Send::Must
                                : change == Know::No && keypads == Know::No ? Send::Never
                                                                            : Send::May;
                    if (!w.Slot_On_Picture(r) && !(r == 0 && !newer)) {
                        // Off the picture: the change is dropped, unless a
                        // write is owed and the window holds nothing of the
                        // keypad's own to send over it.
                        if (!owed[index])
                            send = Send::Never;
                        if (!owed[index] || keypads == Know::Yes)
                            offPicture.push_back({index, Know::No});
                        else if (keypads == Know::Maybe)
                            offPicture.push_back({index, Know::Maybe});
                    }
                    flagged.push_back({layer, r, send});
                }
            }
        }
        const size_t before = fakehid::writes().size();
        w.ui->download->click();
        ++saves;
        // A Save refused drops nothing; one that sent nothing may have been.
        const bool sentAny = fakehid::writes().size() != before;
        for (const auto &drop : offPicture) {
            if (drop.second == Know::No && sentAny)
                user[drop.first] = Know::No;
            else
                mayBe(user[drop.first], Know::No);
        }
        const bool anyDue = std::any_of(flagged.begin(), flagged.end(), [](const Due &d) { return d.send == Send::Must; });
        if (fakehid::writes().size() == before && anyDue) {
            // Refused: the keypad still owed replies, or its handle was dead.
            // Nothing was sent, the banner says so, the edits stay flagged.
            QVERIFY2(failureShown(w), "nothing went out of a Save that had records due, and the banner does not say it was refused");
            for (const Due &d : flagged) {
                if (d.send == Send::Must)
                    QCOMPARE(int(KeyVale_ModifyFlag[d.layer * RECORDS_PER_LAYER + d.key]), 1);
            }
            return;
        }

        size_t next = 0;
        bool failed = false;
        std::vector<int> written; // records that went out since the last save command
        for (size_t i = before; i < fakehid::writes().size(); ++i) {
            const std::vector<unsigned char> &b = fakehid::writes()[i].bytes;
            const bool wentOut = fakehid::writes()[i].result >= 0;
            failed = failed || !wentOut;
            QCOMPARE(int(b.size()), REPORT_SIZE);
            QCOMPARE(int(b[0]), 0x03);
            if (isSaveCommand(b)) {
                for (int index : written) {
                    owed[index] = !wentOut;
                    if (wentOut) {
                        user[index] = Know::No;
                        held[newer][index] = Know::Yes;
                    }
                }
                written.clear();
            }
            const bool record = (b[1] == 0xFD && !isSaveCommand(b)) || (!newer && b[1] == 0xFE && b[2] == 0xB0);
            if (!record)
                continue;
            for (; next < flagged.size() && !sameRecord(b, flagged[next], newer); ++next)
                QVERIFY2(flagged[next].send != Send::Must,
                         qPrintable(QStringLiteral("record %1 of layer %2 was not sent: it holds the user's change or the keypad's own")
                                        .arg(flagged[next].key).arg(flagged[next].layer + 1)));
            QVERIFY2(next < flagged.size(), "a record went out that was not flagged");
            const Due &d = flagged[next++];
            QVERIFY2(d.send != Send::Never,
                     qPrintable(QStringLiteral("record %1 of layer %2 went out: nobody changed it, and the window holds nothing of the keypad's for it")
                                    .arg(d.key).arg(d.layer + 1)));
            ++checkedRecords;
            if (wentOut)
                written.push_back(d.layer * RECORDS_PER_LAYER + d.key);
            if (d.key == 0 && !newer) {
                QCOMPARE((QList<int>{b[1], b[2], b[3]}), (QList<int>{0xFE, 0xB0, d.layer + 1}));
            } else {
                QCOMPARE((QList<int>{b[1], b[2], b[3]}), (QList<int>{0xFD, d.key, d.layer + 1}));
            }
        }
        for (const Due &d : flagged) {
            const int index = d.layer * RECORDS_PER_LAYER + d.key;
            unknown += d.send == Send::May;
            heldBack += d.send == Send::Never && (sentAny || !failureShown(w)) && KeyVale_ModifyFlag[index] == 1
                        && (w.Slot_On_Picture(d.key) || (d.key == 0 && !newer) || owed[index]);
        }
        for (; next < flagged.size(); ++next) {
            const Due &d = flagged[next];
            QVERIFY2(d.send != Send::Must, qPrintable(QStringLiteral("record %1 of layer %2 was not sent: it holds the user's change or the keypad's own")
                                                          .arg(d.key).arg(d.layer + 1)));
            if (w.Slot_On_Picture(d.key) || (d.key == 0 && !newer) || owed[d.layer * RECORDS_PER_LAYER + d.key])
                QCOMPARE(int(KeyVale_ModifyFlag[d.layer * RECORDS_PER_LAYER + d.key]), 1); // held back, it waits for the next Save
        }
        if (failed)
            QVERIFY2(failureShown(w), "a write of the Save failed, and the banner does not say so");
    }

    // Whether record write `b` is the one of `record` (layer, key).
    static bool sameRecord(const std::vector<unsigned char> &b, const Due &record, bool newer)
    {
        if (record.key == 0 && !newer)
            return b[1] == 0xFE && b[2] == 0xB0 && b[3] == record.layer + 1;
        return b[1] == 0xFD && b[2] == record.key && b[3] == record.layer + 1;
    }

    // A poll. One that opens a keypad forgets what the window held of the
    // older keypads' LED records. One that connects empties the records its
    // read fills before it reads them, and one whose model query fails or
    // goes unanswered may empty them. One that reads and reports success
    // stored every layer.
    void tickChecked(Widget &w)
    {
        const bool linking = hid_info && KeyBoard_Connect_Sta == 0;
        const bool newerBefore = Is_New_Generation();
        const int opens = fakehid::calls().opens;
        const size_t base = fakehid::writes().size();
        const QByteArray pending(reinterpret_cast<const char *>(Active_Key_Table()), TABLE_SIZE);
        support::tick(w);
        if (fakehid::calls().opens != opens) {
            for (int layer = 0; layer < LAYER_COUNT; ++layer)
                held[0][layer * RECORDS_PER_LAYER] = Know::No;
        }
        const bool newer = Is_New_Generation();
        modelShownNow();
        const Stored stored = readOutcome(w, base, true);
        if (linking && stored != Stored::Unread) {
            emptied(newer, true);
        } else if (linking) {
            emptied(newerBefore, false);
            emptied(newer, false);
        }
        if (stored == Stored::Whole)
            checkStoredTables(linking ? "first connection" : "read again", pending);
        readInto(newer, stored, false);
    }

    // An edit of the user's: the records it aimed at (the selected key's,
    // the older layer's LED record, with `layer` all keys the picture has)
    // that it flagged or rewrote now hold the user's change; one flagged
    // already that kept its bytes may have been taken for a change too. It
    // flags nothing else.
    template <typename Edit> void userEdit(Widget &w, bool layer, Edit &&edit)
    {
        const int at = Select_PHY_Key_Layer * RECORDS_PER_LAYER;
        std::vector<int> aimed = {at + Select_PHY_Key, at};
        for (int key = 1; layer && key <= 25; ++key) {
            if (w.Slot_On_Picture(key))
                aimed.push_back(at + key);
        }
        const QByteArray tables = QByteArray(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE)
                                  + QByteArray(reinterpret_cast<const char *>(PHY2_KEY_Value), TABLE_SIZE);
        const QByteArray flags(reinterpret_cast<const char *>(KeyVale_ModifyFlag), sizeof KeyVale_ModifyFlag);
        edit();
        for (int i = 0; i < LAYER_COUNT * RECORDS_PER_LAYER; ++i) {
            const bool flaggedNow = KeyVale_ModifyFlag[i] == 1 && flags[i] == 0;
            QVERIFY2(!flaggedNow || std::find(aimed.begin(), aimed.end(), i) != aimed.end(),
                     qPrintable(QStringLiteral("an edit flagged record %1 of layer %2, which it did not aim at")
                                    .arg(i % RECORDS_PER_LAYER).arg(i / RECORDS_PER_LAYER + 1)));
        }
        for (int i : aimed) {
            if (KeyVale_ModifyFlag[i] != 1)
                continue;
            const int offset = i / RECORDS_PER_LAYER * LAYER_STRIDE + i % RECORDS_PER_LAYER * RECORD_SIZE;
            const bool rewritten =
                flags[i] == 0 || memcmp(PHY_KEY_Value + offset, tables.constData() + offset, RECORD_SIZE) != 0
                || memcmp(PHY2_KEY_Value + offset, tables.constData() + TABLE_SIZE + offset, RECORD_SIZE) != 0;
            if (rewritten) {
                user[i] = Know::Yes;
                memcpy(madeOn[i], Model_Shown(), 3);
            } else if (user[i] == Know::No) {
                user[i] = Know::Maybe;
            }
        }
    }

    void step(Widget &w)
    {
        switch (h->pick(0, 20)) {
        case 0: case 1: case 2:
            for (int n = h->pick(1, 3); n > 0 && !QTest::currentTestFailed(); --n)
                tickChecked(w);
            break;
        case 3: {
            if (keypads.empty() || h->chance(0.2)) {
                const quint16 vendor = h->from<quint16>({0x1189, 0x9A27, 0x1234});
                plugHostile(vendor, h->chance(0.5) ? quint16(0x8840) : PID_GRU[h->pick(0, 7)]);
                break;
            }
            fakehid::Keypad *kp = keypads[size_t(h->pick(0, int(keypads.size()) - 1))];
            if (kp->isPlugged)
                kp->unplug();
            else
                kp->replug();
            if (h->chance(0.3))
                h->randomModel(*kp);
            if (h->chance(0.1))
                kp->interfaces = {h->pick(0, 2), h->pick(0, 1)};
            break;
        }
        case 4: case 5:
            w.KeyButton_Group->button(h->pick(1, 25))->click();
            break;
        case 6:
            w.ui->tabWidget->setCurrentIndex(h->pick(0, w.ui->tabWidget->count() - 1));
            break;
        case 7: case 8: case 9: {
            QPushButton *b = w.Editor_Buttons[h->pick(0, w.Editor_Buttons.size() - 1)];
            const Qt::MouseButton button = h->chance(0.9) ? Qt::LeftButton : Qt::RightButton;
            userEdit(w, false, [&] { QTest::mouseClick(b, button); });
            break;
        }
        case 10: {
            QWidget *page = w.ui->tabWidget->widget(w.ui->tabWidget->count() - 1);
            const auto buttons = page->findChildren<QPushButton *>();
            if (w.ui->tabWidget->count() > 6 && !buttons.isEmpty()) {
                QPushButton *b = buttons[h->pick(0, buttons.size() - 1)];
                userEdit(w, false, [&] { b->click(); });
            }
            break;
        }
        case 11:
            if (QSpinBox *box = delay_spinBoxes[h->pick(0, 17)]) {
                const int value = h->from<int>({0, 1, 49, 50, 51, 300, 6000, 60000, 65535, 70000});
                userEdit(w, false, [&] { box->setValue(value); });
            } else {
                const int value = h->pick(0, 6000);
                userEdit(w, false, [&] { w.ui->horizontalSlider->setValue(value); });
            }
            break;
        case 12:
            w.Layer_Group->button(h->pick(0, 2))->click();
            break;
        case 13: {
            const bool linked = KeyBoard_Connect_Sta == 1 && w.ui->Read_Configuration->isEnabled();
            const size_t base = fakehid::writes().size();
            w.ui->Read_Configuration->click();
            // What a View stores is the keypad's: the user's changes to it are over.
            const Stored stored = readOutcome(w, base, linked);
            if (stored == Stored::Whole)
                checkStoredTables("View");
            readInto(Is_New_Generation(), stored, true);
            break;
        }
        case 14: case 15:
            checkedSave(w);
            break;
        case 16: {
            const bool layer = h->chance(0.5);
            userEdit(w, layer, [&] { (layer ? w.ui->cancel_2 : w.ui->cancel)->click(); });
            break;
        }
        case 17:
            h->newMood();
            for (fakehid::Keypad *kp : keypads) {
                kp->intervalMs = h->intervalMs;
                kp->repliesBeforeSilence = h->chance(0.2) ? h->pick(0, 80) : -1;
                if (h->chance(0.2))
                    h->randomRecords(*kp);
            }
            break;
        case 18:
            if (h->chance(0.5)) {
                fakehid::failWrites(nullptr);
            } else {
                Hostile *hostile = h.get();
                std::vector<fakehid::Keypad *> all = keypads;
                fakehid::failWrites([hostile, all](int, const std::vector<unsigned char> &) {
                    if (hostile->chance(0.02) && !all.empty())
                        all[size_t(hostile->pick(0, int(all.size()) - 1))]->unplug();
                    return hostile->chance(0.1);
                });
            }
            break;
        case 19: {
            // A choice that turns a newer picture to an older one empties
            // the older records a read fills: the keypad chosen for is not read.
            const bool newerShown = KeyBoard_KeyNum[2] >= 10;
            QMetaObject::invokeMethod(w.Model_Dialog, "on_changeButtonGroup", Q_ARG(int, h->pick(0, 7)));
            if (newerShown && KeyBoard_KeyNum[2] < 10) {
                for (int layer = 0; layer < LAYER_COUNT; ++layer) {
                    for (int key : readOrder(false))
                        held[0][layer * RECORDS_PER_LAYER + key] = Know::No;
                }
            }
            modelShownNow();
            break;
        }
        case 20:
            // Keys pressed and knobs turned while the window talks to the
            // keypad; each takes a frame, which a mood with replies too many
            // could not spare.
            for (fakehid::Keypad *kp : h->surplus ? std::vector<fakehid::Keypad *>() : keypads) {
                for (int n = h->pick(0, 3); n > 0; --n)
                    kp->sendOwnReport(h->ownReport(), kp->repliesSent + h->pick(0, 80));
            }
            break;
        }
        modelShownNow();
    }

private slots:
    void init()
    {
        support::resetAll();
        keypads.clear();
        saves = checkedRecords = checkedReads = heldBack = unknown = 0;
        std::fill(std::begin(owed), std::end(owed), false);
        std::fill(std::begin(user), std::end(user), Know::No);
        std::fill(std::begin(held[0]), std::end(held[0]), Know::No);
        std::fill(std::begin(held[1]), std::end(held[1]), Know::No);
        previous = qInstallMessageHandler(discardMessages);
    }
    void cleanup()
    {
        qInstallMessageHandler(previous);
        fakehid::failWrites(nullptr);
        h.reset();
    }

    void hostileKeypad_data()
    {
        support::seedRows("QUILLBOX_HOSTILE", 4);
    }
    void hostileKeypad()
    {
        QFETCH(int, seed);
        h = std::make_unique<Hostile>(unsigned(seed));
        h->newMood();
        auto w = support::makeWindow();
        plugHostile(0x1189, 0x8840);
        for (int i = 0; i < 400; ++i) {
            step(*w);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("seed %1 failed at step %2").arg(seed).arg(i)));
        }
        checkedSave(*w);

        support::verifyLinkInvariants();
        QVERIFY(saves > 0);
        std::printf("seed %d: %d reads checked, %d records saved, %d flagged records held back (neither the user's change "
                    "nor the keypad's own), %d flagged records it could not tell\n",
                    seed, checkedReads, checkedRecords, heldBack, unknown);
    }
};

QTEST_MAIN(TestHostile)
#include "test_hostile.moc"
