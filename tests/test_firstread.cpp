// A first read that missed part of the keypad: the window reads it again by
// itself, for the model it has, and until then the banner says that the
// keypad is connected but not read. The real window against the emulated
// keypad, answering a report every 1 to 10 ms, with the user's change made
// before the keypad linked or after the read failed: the change stays, and
// a Save sends only it.
#include "core/banner.h"
#include "core/reports.h"
#include "dialogs/dialog1.h"
#include "editor/captions.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QtTest>

#include <memory>
#include <random>

using support::button;
using support::sentBytes;

namespace {

enum class Unit { Newer, Older, Chosen }; // Chosen: an older keypad that never reports its model, picked in the chooser
enum class Fault { Reply_Lost, Reply_Twice, Silent, Led_Lost };
enum class Change { Before_Link, After_Failure };

const QString Connected = QStringLiteral("Device Connect");
const QString Saved = QStringLiteral("Saved successfully");
const QString White = QStringLiteral("color: rgb(255, 255, 255);");
const QString Red = QStringLiteral("color: rgb(220, 0, 0);");
const QString Amber = QStringLiteral("color: rgb(255, 190, 0);");
constexpr int Rgb_Page = 3;
constexpr int User_Key = 4;     // the user gives it B, on layer 1
constexpr int Coloured_Key = 2; // the user colours it yellow, on layer 1 of the RGB page
const uchar Yellow[3] = {255, 255, 60};

struct Model
{
    uchar keys, knobs, variant;
};
Model modelOf(Unit unit)
{
    switch (unit) {
    case Unit::Newer:
        return {12, 2, 12};
    case Unit::Older:
        return {15, 3, 0};
    case Unit::Chosen:
        break;
    }
    return {9, 3, 0}; // chooser button 6
}

// A keyboard record of one key, in the keypad's layout.
void putKey(fakehid::Keypad &kp, int layer, int key, uchar usage)
{
    uchar *r = kp.record(layer, key);
    std::fill(r + 3, r + fakehid::kRecordBytes, uchar(0));
    r[3] = 1;
    if (kp.isNewer()) {
        r[5] = 1;
        r[8] = usage;
    } else {
        r[9] = 1;
        r[11] = usage;
    }
}

// Keys 1 to 3 of layer 1 hold A, B and C; every other record and the LED
// settings hold the pattern.
fakehid::Keypad &plugUnit(Unit unit, int intervalMs, std::mt19937 &rng)
{
    fakehid::Keypad &kp = fakehid::plug();
    const Model m = modelOf(unit);
    kp.setModel(m.keys, m.knobs, m.variant);
    kp.answersModel = unit != Unit::Chosen;
    kp.fillPattern(uchar(7 + int(unit)));
    for (int key = 1; key <= 3; ++key)
        putKey(kp, 0, key, uchar(0x03 + key));
    kp.intervalMs = intervalMs;
    kp.gridPhaseMs = std::uniform_int_distribution<int>(1, intervalMs)(rng);
    return kp;
}

// The record the window holds of `kp`'s record once read whole.
QByteArray keypadRecord(fakehid::Keypad &kp, int layer, int key)
{
    QByteArray r(RECORD_SIZE, '\0');
    const int last = kp.isNewer() ? 59 : 49;
    memcpy(r.data() + 1, kp.record(layer, key) + 1, size_t(last));
    r[0] = char(0xFD);
    r[1] = char(key);
    r[2] = char(layer + 1);
    return r;
}

QString banner(Widget &w) { return w.ui->Dev_Sta_Dsp->text(); }
QString caption(Widget &w, int n) { return w.Key_Slot_Button(n)->text(); }

int sentStartingWith(const char *hex)
{
    const QByteArray head = QByteArray::fromHex(hex);
    int n = 0;
    for (const QByteArray &r : sentBytes())
        n += r.startsWith(head) ? 1 : 0;
    return n;
}
// Layer reads and LED reads, the requests a read of the keypad sends.
int readRequests() { return sentStartingWith("03FA"); }

// The user gives key 4 of layer 1 the letter B on the basic page, and comes
// back to the page that was open.
void giveUserKeyB(Widget &w)
{
    const int page = w.ui->tabWidget->currentIndex();
    w.Layer_Group->button(0)->click();
    support::openTab(w, 0);
    w.KeyButton_Group->button(User_Key)->click();
    QTest::mouseClick(w.ui->pushButton_B, Qt::LeftButton);
    if (page != 0)
        support::openTab(w, page);
}

// On a newer keypad's RGB page: key 2 of layer 1 turns yellow.
void colourKey2(Widget &w)
{
    w.KeyButton_Group->button(Coloured_Key)->click();
    QTest::mouseClick(button(w, QStringLiteral("LED_color_3")), Qt::LeftButton);
}

// The keypad stops answering layer and LED reads while the flag returned is
// set; the keypad keeps it as long as it lives.
std::shared_ptr<bool> silenceReads(fakehid::Keypad &kp, bool silent)
{
    auto flag = std::make_shared<bool>(silent);
    kp.replyRule = [flag](fakehid::Keypad &, std::vector<unsigned char> reply) {
        std::vector<std::vector<unsigned char>> sent;
        if (!(*flag && reply.size() > 1 && reply[1] == 0xFA))
            sent.push_back(std::move(reply));
        return sent;
    };
    return flag;
}

} // namespace

class TestFirstRead : public QObject
{
    Q_OBJECT

    support::LogCapture *log = nullptr; // the reads log every record byte
    std::mt19937 rng;

    // Every key on the picture, on every layer, shows what `kp` holds; the
    // user's key shows B.
    void verifyCaptionsOfKeypad(Widget &w, fakehid::Keypad &kp, bool userKeyB)
    {
        const bool newer = kp.isNewer();
        const Caption_Table t{w.BasicKey_Code, w.BasicKey_EN, w.BasicKey_Range, w.BasicKey_Count};
        for (int layer = 0; layer < 3; ++layer) {
            w.Layer_Group->button(layer)->click();
            for (int n = 1; n <= 25; ++n) {
                if (!w.Slot_On_Picture(n))
                    continue;
                const QString want = layer == 0 && n == User_Key && userKeyB
                                         ? QStringLiteral("B")
                                         : Key_Slot_Caption(t, reinterpret_cast<const uchar *>(keypadRecord(kp, layer, n).constData()), newer);
                QVERIFY2(caption(w, n) == want, qPrintable(QStringLiteral("layer %1 key %2: %3, not %4").arg(layer + 1).arg(n).arg(caption(w, n), want)));
            }
        }
        w.Layer_Group->button(0)->click();
        QCOMPARE(caption(w, 1), QStringLiteral("A"));
        QCOMPARE(caption(w, 2), QStringLiteral("B"));
        QCOMPARE(caption(w, 3), QStringLiteral("C"));
    }

    // The RGB page shows layer 1's LED settings as `kp` holds them, key 2
    // yellow where the user coloured it.
    void verifyLedsOfKeypad(Widget &w, fakehid::Keypad &kp, bool userColour)
    {
        for (int n = 1; n <= 12; ++n) {
            const uchar *rgb = n == Coloured_Key && userColour ? Yellow : kp.ledColors[0] + 3 * (n - 1);
            QCOMPARE(w.Key_Slot_Button(n)->styleSheet(),
                     QStringLiteral("background-color: rgb(%1, %2, %3);").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]));
        }
    }

private slots:
    void init()
    {
        support::resetAll();
        log = new support::LogCapture;
    }
    void cleanup()
    {
        support::verifyLinkInvariants();
        delete log;
        log = nullptr;
    }

    void failedFirstReadIsReadAgain_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("interval");
        const char *const units[] = {"newer", "older", "older after a choice"};
        const char *const faults[] = {"layer reply lost", "reply sent twice", "silent after its model reply", "LED reply lost"};
        const char *const changes[] = {"change before linking", "change after the failure"};
        const char *const unitKeys[] = {"newer", "older", "chosen"};
        const QByteArray only = qgetenv("QUILLBOX_FIRSTREAD_UNIT"); // one unit's rows, by its key
        const int intervals[] = {1, 4, 10};
        int row = 0;
        for (int u = 0; u < 3; ++u) {
            if (!only.isEmpty() && only != unitKeys[u])
                continue;
            for (int f = 0; f < 4; ++f) {
                if (Fault(f) == Fault::Led_Lost && Unit(u) != Unit::Newer)
                    continue;
                for (int c = 0; c < 2; ++c) {
                    const int interval = intervals[row++ % 3];
                    QTest::addRow("%s, %s, %s, %d ms", units[u], faults[f], changes[c], interval) << u << f << c << interval;
                }
            }
        }
    }
    void failedFirstReadIsReadAgain()
    {
        QFETCH(int, unit);
        QFETCH(int, fault);
        QFETCH(int, change);
        QFETCH(int, interval);
        const Unit u = Unit(unit);
        const Fault f = Fault(fault);
        const Change c = Change(change);
        rng.seed(unsigned(unit * 16 + fault * 4 + change));
        auto w = support::makeWindow();
        const bool led = f == Fault::Led_Lost;
        if (led)
            support::openTab(*w, Rgb_Page);

        fakehid::Keypad &kp = plugUnit(u, interval, rng);
        const std::shared_ptr<bool> silent = silenceReads(kp, false);
        // The replies counted from here: a keypad that answers the model
        // query sends that reply first.
        auto armFault = [&] {
            const int first = kp.repliesSent + (u == Unit::Chosen ? 0 : 1);
            if (f == Fault::Reply_Lost)
                kp.dropReply = first + 30;
            else if (f == Fault::Reply_Twice)
                kp.duplicateReply = first + 30;
            else if (f == Fault::Led_Lost)
                kp.dropReply = first + 75; // after the three layers' 75
            else
                *silent = true;
        };
        if (u == Unit::Chosen) {
            // The model query goes unanswered: the user picks 9 keys and
            // 3 knobs, and the keypad is read as that model.
            armFault();
            QVERIFY(support::tickUntil(*w, [&] { return w->Model_Dialog->isVisible(); }) >= 0);
            w->Model_Dialog->buttonGroup->button(6)->click();
            if (c == Change::Before_Link)
                giveUserKeyB(*w);
        } else {
            // The keypad was linked before; unplugged, it is changed on its
            // picture, and plugged in again.
            QVERIFY(support::tickUntilLinked(*w) >= 0);
            kp.unplug();
            support::tick(*w, 2);
            if (c == Change::Before_Link)
                giveUserKeyB(*w);
            armFault();
            kp.replug();
        }
        QVERIFY(support::tickUntilLinked(*w, 20000) >= 0);
        const int modelQueries = sentStartingWith("03FBFBFB");

        // The read failed: why, held in red; nothing of the keypad shows.
        const QString failure = f == Fault::Reply_Twice ? QStringLiteral("Keypad replies out of step: nothing was read")
                                : led ? QStringLiteral("Keypad did not answer in time: LED settings not read")
                                      : QStringLiteral("Keypad did not answer in time: nothing was read");
        QCOMPARE(banner(*w), failure);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        if (!led)
            QCOMPARE(caption(*w, 1), QStringLiteral("NULL"));
        *silent = false; // the keypad answers again
        if (c == Change::After_Failure) {
            if (led)
                colourKey2(*w);
            else
                giveUserKeyB(*w);
        }
        const bool userKeyB = c == Change::Before_Link || !led;
        const bool userColour = c == Change::After_Failure && led;

        // Every poll until the window holds the keypad: the failure, then
        // "not read", then, once it has read the keypad again, connected.
        const QString notRead = Not_Read_Text(u != Unit::Chosen, true);
        const int requestsAtFailure = readRequests();
        QStringList before; // the banners of the polls before the read again
        QString after, afterStyle;
        const qint64 longest = support::tickUntil(*w, [&] {
            if (readRequests() == requestsAtFailure) {
                before << banner(*w) + QStringLiteral(" | ") + w->ui->Dev_Sta_Dsp->styleSheet();
                return false;
            }
            after = banner(*w);
            afterStyle = w->ui->Dev_Sta_Dsp->styleSheet();
            return true;
        }, 20000);
        QVERIFY2(longest >= 0, "the keypad was not read again");
        QVERIFY2(longest <= TRANSFER_WAIT_MS, qPrintable(QStringLiteral("a poll's waits spanned %1 ms").arg(longest)));
        QVERIFY(before.contains(notRead + QStringLiteral(" | ") + Amber));
        for (const QString &b : qAsConst(before))
            QVERIFY2(b == failure + QStringLiteral(" | ") + Red || b == notRead + QStringLiteral(" | ") + Amber, qPrintable(b));
        QCOMPARE(after, Connected);
        QCOMPARE(afterStyle, White);
        QCOMPARE(sentStartingWith("03FBFBFB"), modelQueries); // no new model query
        QVERIFY(w->Model_Dialog->isHidden());

        if (led) {
            verifyLedsOfKeypad(*w, kp, userColour);
            support::openTab(*w, 0);
        }
        verifyCaptionsOfKeypad(*w, kp, userKeyB);

        // A Save sends the user's change and nothing else.
        fakehid::clearWrites();
        w->ui->download->click();
        const QList<QByteArray> sent = sentBytes();
        QCOMPARE(banner(*w), Saved);
        if (userColour) {
            QCOMPARE(sent.size(), 1);
            QByteArray want = support::request("03FEB000");
            want[4] = char(kp.ledMode[0]);
            memcpy(want.data() + 5, kp.ledColors[0], 48);
            memcpy(want.data() + 5 + 3 * (Coloured_Key - 1), Yellow, 3);
            QCOMPARE(sent[0], want);
        } else {
            QCOMPARE(sent.size(), 2);
            QCOMPARE(support::recordWrites().size(), 1);
            QCOMPARE(sent[0].left(6), QByteArray::fromHex("03FD04010100"));
            QCOMPARE(sent[1], support::request("03FDFEFF"));
        }
    }

    // A keypad that stops answering after its model reply is asked again
    // a few times and then left alone: the banner never says it is read,
    // and nothing is written to it.
    void silentKeypadIsNotShownRead_data()
    {
        QTest::addColumn<int>("unit");
        QTest::newRow("newer") << int(Unit::Newer);
        QTest::newRow("older") << int(Unit::Older);
    }
    void silentKeypadIsNotShownRead()
    {
        QFETCH(int, unit);
        rng.seed(unsigned(unit));
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugUnit(Unit(unit), 4, rng);
        silenceReads(kp, true);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        // The request of layer 1: where each read of this keypad stops.
        const char *const firstLayer = unit == int(Unit::Newer) ? "03FA190001" : "03FA0F0301";

        // Every poll for 10 s and until the window has given up on it, and
        // as long again after.
        QElapsedTimer clock;
        clock.start();
        QStringList banners;
        int lastAttempt = 0;
        const qint64 longest = support::tickUntil(*w, [&] {
            banners << banner(*w);
            const int attempts = sentStartingWith(firstLayer);
            if (attempts > lastAttempt)
                lastAttempt = attempts;
            return clock.elapsed() > 10000 && attempts == 1 + READ_AGAIN_TIMES;
        }, 60000);
        QVERIFY2(longest >= 0, qPrintable(QStringLiteral("read %1 times").arg(lastAttempt)));
        QVERIFY2(longest <= TRANSFER_WAIT_MS, qPrintable(QStringLiteral("a poll's waits spanned %1 ms").arg(longest)));
        QVERIFY(support::tickUntil(*w, [&] { banners << banner(*w); return false; }, 2 * READ_AGAIN_MS) < 0);
        QCOMPARE(sentStartingWith(firstLayer), 1 + READ_AGAIN_TIMES);
        QVERIFY(!banners.contains(Connected));
        QVERIFY(banners.contains(Not_Read_Text(true, true)));
        QCOMPARE(sentStartingWith("03FBFBFB"), 1);
        QCOMPARE(sentStartingWith("03FD"), 0); // no record, no save command
        QCOMPARE(sentStartingWith("03FE"), 0); // no LED settings

        // In the window's other language too.
        w->Lang_Mode = 0;
        support::tick(*w);
        QCOMPARE(banner(*w), QStringLiteral("设备已连接但未读取：点击“查看配置”读取"));
    }

    // A keypad slow enough that its first read runs out of time keeps
    // sending the replies it owes, 900 ms apart, long after the read again
    // is due: the window waits for none of them, and reads the keypad again
    // only once the last has come.
    void noReadAgainWhileRepliesOwed()
    {
        rng.seed(5);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugUnit(Unit::Newer, 1, rng);
        kp.replyDelayMs = [](int n) { return n >= 10 && n <= 20 ? 900 : 0; }; // the model reply is number 0
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(banner(*w), QStringLiteral("Keypad did not answer in time: nothing was read"));
        const size_t failedAt = fakehid::reads().size();
        const int requests = readRequests();

        QVERIFY(support::tickUntil(*w, [&] { return readRequests() > requests; }, 30000) >= 0);
        // The read again's first request.
        fakehid::Report again;
        int seen = 0;
        for (const fakehid::Report &r : fakehid::sentReports()) {
            if (r.bytes[1] == 0xFA && seen++ == requests) {
                again = r;
                break;
            }
        }
        QCOMPARE(again.unread, 0); // nothing the keypad sent, or still had to send, was left
        // Until the request went out, the polls only read off what had come.
        for (size_t i = failedAt; i < fakehid::reads().size() && fakehid::reads()[i].beginNs < again.atNs; ++i)
            QCOMPARE(fakehid::reads()[i].timeoutMs, 0);
        QVERIFY(support::tickUntil(*w, [&] { return banner(*w) == Connected; }, 2 * READ_AGAIN_MS) >= 0);
        QCOMPARE(caption(*w, 1), QStringLiteral("A"));
    }

    // The banner says View reads what is not read: on the RGB page whose LED
    // settings could not be asked for, View reads them with the records. LED
    // settings read already are not asked for again.
    void viewReadsLedSettingsNotRead()
    {
        rng.seed(6);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugUnit(Unit::Newer, 3, rng);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        fakehid::failWrites([](int, const std::vector<unsigned char> &bytes) { return bytes[1] == 0xFA && bytes[2] == 0xB0; });
        support::openTab(*w, Rgb_Page);
        QCOMPARE(banner(*w), QStringLiteral("Writing to the keypad failed: LED settings not read"));
        fakehid::failWrites(nullptr);

        fakehid::clearWrites();
        w->ui->Read_Configuration->click();
        const QList<QByteArray> sent = sentBytes();
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[3], support::request("03FAB000"));
        QCOMPARE(banner(*w), Connected);
        verifyLedsOfKeypad(*w, kp, false);

        fakehid::clearWrites();
        w->ui->Read_Configuration->click();
        QCOMPARE(sentStartingWith("03FAB0"), 0);
        QCOMPARE(sentStartingWith("03FA"), 3);
    }

    // The chooser waits for the user: the keypad behind it is not read
    // again until a model is picked.
    void noReadAgainBehindTheChooser()
    {
        rng.seed(3);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugUnit(Unit::Chosen, 2, rng);
        kp.dropReply = 5;
        QVERIFY(support::tickUntilLinked(*w, 20000) >= 0);
        QVERIFY(w->Model_Dialog->isVisible());
        QCOMPARE(banner(*w), QStringLiteral("Keypad did not answer in time: nothing was read"));
        const int requests = readRequests();
        QVERIFY(support::tickUntil(*w, [] { return false; }, 2 * READ_AGAIN_MS) < 0);
        QCOMPARE(readRequests(), requests);
        QCOMPARE(banner(*w), Not_Read_Text(false, true));

        w->Model_Dialog->buttonGroup->button(6)->click();
        QVERIFY(support::tickUntil(*w, [&] { return banner(*w) == Connected; }, 2 * READ_AGAIN_MS) >= 0);
        QVERIFY(readRequests() > requests);
        QCOMPARE(caption(*w, 1), QStringLiteral("A"));
    }
};

QTEST_MAIN(TestFirstRead)
#include "test_firstread.moc"
