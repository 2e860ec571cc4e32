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
// A handful of seeds runs by default; QUILLBOX_HOSTILE_SEEDS=<n> runs seeds
// 1..n, QUILLBOX_HOSTILE_FIRST_SEED=<s> starts them at s.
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

// Every failure the banner tells of is red; a read that succeeded leaves
// none of them up.
bool failureShown(Widget &w) { return w.ui->Dev_Sta_Dsp->styleSheet() == QLatin1String("color: rgb(220, 0, 0);"); }

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

    QtMessageHandler previous = nullptr;
    std::unique_ptr<Hostile> h;
    std::vector<fakehid::Keypad *> keypads;
    int saves = 0, checkedRecords = 0, checkedReads = 0;
    // Records that went out ahead of a save command that failed, as the wire
    // tells: the keypad may still hold those writes, also once it is opened
    // again, so Save sends them again, off the picture too, until a save
    // command after them goes out; or holds one back while the window has
    // read nothing of the keypad's own for it.
    bool owed[LAYER_COUNT * RECORDS_PER_LAYER] = {};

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
    // under its own key and layer. After a first connection, a record still
    // flagged holds the user's change, as `pending` (the active table before
    // the connection) had it.
    void checkStoredTables(const char *what, const QByteArray &pending = QByteArray())
    {
        fakehid::Keypad *kp = openKeypad();
        QVERIFY(kp);
        const bool newer = Is_New_Generation();
        const int count = newer ? 59 : 49, sent = kp->isNewer() ? 59 : 49;
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer)) {
                if (!pending.isEmpty() && KeyVale_ModifyFlag[layer * RECORDS_PER_LAYER + key] == 1) {
                    const int at = layer * LAYER_STRIDE + key * RECORD_SIZE;
                    QVERIFY2(QByteArray(reinterpret_cast<const char *>(Active_Key_Table() + at), RECORD_SIZE)
                                 == pending.mid(at, RECORD_SIZE),
                             qPrintable(QStringLiteral("%1: the change to record %2 of layer %3 is lost")
                                            .arg(QLatin1String(what)).arg(key).arg(layer + 1)));
                    continue;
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

    // Save, checking that the records flagged when it starts go out in
    // layer and record order, each addressed to its own key and layer; of
    // the slots, only those the picture has (an older keypad's LED record 0
    // is none) and those owed, and of those only an owed one may be held
    // back.
    void checkedSave(Widget &w)
    {
        std::vector<std::pair<int, int>> due;
        const bool newer = Is_New_Generation();
        if (KeyBoard_Connect_Sta == 1) {
            for (int layer = 0; layer < LAYER_COUNT; ++layer) {
                for (int r = 0; r < RECORDS_PER_LAYER; ++r) {
                    const int index = layer * RECORDS_PER_LAYER + r;
                    if (KeyVale_ModifyFlag[index] == 1 && (w.Slot_On_Picture(r) || (r == 0 && !newer) || owed[index]))
                        due.push_back({layer, r});
                }
            }
        }
        const size_t before = fakehid::writes().size();
        w.ui->download->click();
        ++saves;
        const bool anyNotOwed = std::any_of(due.begin(), due.end(), [this](const std::pair<int, int> &d) {
            return !owed[d.first * RECORDS_PER_LAYER + d.second];
        });
        if (fakehid::writes().size() == before && anyNotOwed) {
            // Refused: the keypad still owed replies, or its handle was dead.
            // Nothing was sent, the banner says so, the edits stay flagged.
            QVERIFY(failureShown(w));
            for (const auto &d : due)
                QCOMPARE(int(KeyVale_ModifyFlag[d.first * RECORDS_PER_LAYER + d.second]), 1);
            return;
        }

        size_t next = 0;
        std::vector<int> written; // records that went out since the last save command
        for (size_t i = before; i < fakehid::writes().size(); ++i) {
            const std::vector<unsigned char> &b = fakehid::writes()[i].bytes;
            const bool wentOut = fakehid::writes()[i].result >= 0;
            QCOMPARE(int(b.size()), REPORT_SIZE);
            QCOMPARE(int(b[0]), 0x03);
            if (isSaveCommand(b)) {
                for (int index : written)
                    owed[index] = !wentOut;
                written.clear();
            }
            const bool record = (b[1] == 0xFD && !isSaveCommand(b)) || (!newer && b[1] == 0xFE && b[2] == 0xB0);
            if (!record)
                continue;
            while (next < due.size() && owed[due[next].first * RECORDS_PER_LAYER + due[next].second]
                   && !sameRecord(b, due[next], newer))
                ++next;
            QVERIFY2(next < due.size(), "a record went out that was not flagged");
            const int layer = due[next].first, key = due[next].second;
            ++next;
            ++checkedRecords;
            if (wentOut)
                written.push_back(layer * RECORDS_PER_LAYER + key);
            if (key == 0 && !newer) {
                QCOMPARE((QList<int>{b[1], b[2], b[3]}), (QList<int>{0xFE, 0xB0, layer + 1}));
            } else {
                QCOMPARE((QList<int>{b[1], b[2], b[3]}), (QList<int>{0xFD, key, layer + 1}));
            }
        }
        for (; next < due.size(); ++next) {
            const int index = due[next].first * RECORDS_PER_LAYER + due[next].second;
            QVERIFY2(owed[index], "a flagged record was not sent");
            QCOMPARE(int(KeyVale_ModifyFlag[index]), 1); // held back, it waits for the next Save
        }
    }

    // Whether record write `b` is the one of `record` (layer, key).
    static bool sameRecord(const std::vector<unsigned char> &b, const std::pair<int, int> &record, bool newer)
    {
        if (record.second == 0 && !newer)
            return b[1] == 0xFE && b[2] == 0xB0 && b[3] == record.first + 1;
        return b[1] == 0xFD && b[2] == record.second && b[3] == record.first + 1;
    }

    void step(Widget &w)
    {
        switch (h->pick(0, 20)) {
        case 0: case 1: case 2:
            for (int n = h->pick(1, 3); n > 0; --n) {
                const bool linking = hid_info && KeyBoard_Connect_Sta == 0;
                const QByteArray pending(reinterpret_cast<const char *>(Active_Key_Table()), TABLE_SIZE);
                support::tick(w);
                if (linking && KeyBoard_Connect_Sta == 1 && !failureShown(w))
                    checkStoredTables("first connection", pending);
            }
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
            QTest::mouseClick(b, h->chance(0.9) ? Qt::LeftButton : Qt::RightButton);
            break;
        }
        case 10: {
            QWidget *page = w.ui->tabWidget->widget(w.ui->tabWidget->count() - 1);
            const auto buttons = page->findChildren<QPushButton *>();
            if (w.ui->tabWidget->count() > 6 && !buttons.isEmpty())
                buttons[h->pick(0, buttons.size() - 1)]->click();
            break;
        }
        case 11:
            if (QSpinBox *box = delay_spinBoxes[h->pick(0, 17)])
                box->setValue(h->from<int>({0, 1, 49, 50, 51, 300, 6000, 60000, 65535, 70000}));
            else
                w.ui->horizontalSlider->setValue(h->pick(0, 6000));
            break;
        case 12:
            w.Layer_Group->button(h->pick(0, 2))->click();
            break;
        case 13: {
            const bool linked = KeyBoard_Connect_Sta == 1 && w.ui->Read_Configuration->isEnabled();
            w.ui->Read_Configuration->click();
            if (linked && !failureShown(w))
                checkStoredTables("View");
            break;
        }
        case 14: case 15:
            checkedSave(w);
            break;
        case 16:
            (h->chance(0.5) ? w.ui->cancel : w.ui->cancel_2)->click();
            break;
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
        case 19:
            QMetaObject::invokeMethod(w.Model_Dialog, "on_changeButtonGroup", Q_ARG(int, h->pick(0, 7)));
            break;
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
    }

private slots:
    void init()
    {
        support::resetAll();
        keypads.clear();
        saves = checkedRecords = checkedReads = 0;
        std::fill(std::begin(owed), std::end(owed), false);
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
        std::printf("seed %d: %d reads checked, %d records saved\n", seed, checkedReads, checkedRecords);
    }
};

QTEST_MAIN(TestHostile)
#include "test_hostile.moc"
