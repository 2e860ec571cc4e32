// A keypad paced as USB paces it (one report per frame: at once, 1 or 3 ms
// apart, or slow), that sends a reply twice, pauses, answers its model late
// or twice. Whatever it does, what the window stores, shows and saves is the
// keypad's own, or the read fails, stores nothing and says so; the read
// after it gives the keypad's records, and the next Save sends what it sends
// after a keypad without the fault.
//
// Each row plays its scenario twice, on a keypad with the fault and on one
// without, and compares the Save's reports.
#include "core/reports.h"
#include "dialogs/dialog1.h"
#include "editor/records.h"
#include "support.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <thread>

using support::request;
using support::sentBytes;
using support::button;
using support::raw;

namespace {

const QString Connected = QStringLiteral("Device Connect");
const QString NoAnswer = QStringLiteral("Keypad did not answer in time: nothing was read");
const QString OutOfStep = QStringLiteral("Keypad replies out of step: nothing was read");
const QString LedNoAnswer = QStringLiteral("Keypad did not answer in time: LED settings not read");
const QString LedOutOfStep = QStringLiteral("Keypad replies out of step: LED settings not read");
const QString ModelUnknown = QStringLiteral("Keypad model not known yet: nothing was saved");
const QString ChangesDropped = QStringLiteral("Unsaved changes dropped: another keypad model was connected");

// The records a full read of the active generation fills, bytes 1..last.
QByteArray storedRecords()
{
    const bool newer = Is_New_Generation();
    const int last = newer ? 59 : 49;
    QByteArray out;
    for (int layer = 0; layer < 3; ++layer)
        for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer))
            out += raw(Key_Record_At(Active_Key_Table(), layer, key) + 1, last);
    return out;
}

// The same records as the keypad holds them.
QByteArray keypadRecords(fakehid::Keypad &kp)
{
    const bool newer = kp.isNewer();
    const int last = newer ? 59 : 49;
    QByteArray out;
    for (int layer = 0; layer < 3; ++layer)
        for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer))
            out += raw(kp.record(layer, key) + 1, last);
    return out;
}

QByteArray ledOf(int layer) { return raw(&RGB_LED_Md[layer], 1) + raw(KeyBoard_KeyLed + 48 * layer, 48); }
QByteArray keypadLedOf(fakehid::Keypad &kp, int layer) { return raw(&kp.ledMode[layer], 1) + raw(kp.ledColors[layer], 48); }

bool ledReadSent()
{
    for (const QByteArray &r : sentBytes())
        if (r.startsWith(QByteArray::fromHex("03FAB0")))
            return true;
    return false;
}

} // namespace

class TestPacing : public QObject
{
    Q_OBJECT

    std::unique_ptr<Widget> w;
    fakehid::Keypad *kp = nullptr;
    QList<QByteArray> saved; // the reports of the scenario's Save
    support::LogCapture *log = nullptr;

    QString banner() const { return w->ui->Dev_Sta_Dsp->text(); }

    // Plugs a keypad in and polls until its first connection has run.
    void connectKeypad(int variant, int intervalMs)
    {
        kp = &fakehid::plug();
        kp->setModel(variant >= 10 ? 12 : 15, variant >= 10 ? 2 : 3, uchar(variant));
        kp->fillPattern(7);
        kp->intervalMs = intervalMs;
        support::tick(*w);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
    }

    // The reply the keypad sends `ahead` replies from now.
    int replyAhead(int ahead) const { return kp->repliesSent + ahead; }

    // What every row ends with: View gives the keypad's records, then key 3
    // gets B added and Save sends it.
    void viewEditSave()
    {
        kp->fillPattern(11);
        w->ui->Read_Configuration->click();
        QCOMPARE(banner(), Connected);
        QVERIFY(storedRecords() == keypadRecords(*kp));
        w->KeyButton_Group->button(3)->click();
        support::openTab(*w, 0);
        QTest::mouseClick(button(*w, "pushButton_B"), Qt::LeftButton);
        fakehid::clearWrites();
        w->ui->download->click();
        saved = sentBytes();
        QCOMPARE(banner(), QStringLiteral("Saved successfully"));
    }

    // A View that gets one reply twice (reply 3, or reply 61 with the keypad's
    // own reports just before its last reply), or pauses 2.3 s before the
    // last reply of layer 1, then View again at once.
    void viewFault(const QString &fault, int variant, int intervalMs, int shortReports, bool faulty)
    {
        int paused = -1;
        connectKeypad(variant, intervalMs);
        const QByteArray before = storedRecords();
        kp->fillPattern(9);
        if (faulty && fault == "twice") {
            kp->duplicateReply = replyAhead(2);
        } else if (faulty && fault == "twice, keys tapped") {
            // The reply too many, the last, comes behind the taps' reports.
            kp->duplicateReply = replyAhead(60);
            kp->tapKey(replyAhead(variant >= 10 ? 74 : 71), shortReports / 2);
        } else if (faulty) {
            paused = replyAhead(variant >= 10 ? 24 : 23);
            kp->replyDelayMs = [paused](int n) { return n == paused ? 2300 : 0; };
        }
        w->ui->Read_Configuration->click();
        // A busy host that began the read waiting for the paused reply late
        // enough takes it in time: then the View is whole.
        if (faulty && (fault != "pause" || waits::missedItsWait(paused))) {
            QCOMPARE(banner(), fault == "pause" ? NoAnswer : OutOfStep);
            QVERIFY(storedRecords() == before);
        }
        viewEditSave();
    }

    // A slow keypad (95 ms a report): View gives up in layer 2, and the RGB
    // page is opened at once. Its LED request does not go out while the
    // rest of the View is still coming.
    void slowViewThenRgbPage(bool faulty)
    {
        connectKeypad(12, 1);
        const QByteArray before = storedRecords(), ledBefore = ledOf(0);
        kp->fillPattern(9);
        if (faulty)
            kp->intervalMs = 95;
        fakehid::clearWrites();
        const int layer1Last = replyAhead(24);
        w->ui->Read_Configuration->click();
        if (faulty) {
            QCOMPARE(banner(), NoAnswer);
            QVERIFY(storedRecords() == before);
            QVERIFY(w->Link.Owed_Replies() > 0);
            // Layer 1 ends 25 frames after its request, within the bound by
            // 125 ms: layer 2's request goes out once its last reply was
            // taken, and the View gives up in layer 2. A busy host that
            // reached that reply's read past the bound gives up in layer 1.
            QCOMPARE(sentBytes().contains(request("03FA190002")), !waits::missedItsWait(layer1Last));
            QVERIFY(!sentBytes().contains(request("03FA190003")));
        }
        fakehid::clearWrites();
        fakehid::setReadNote([this] { return w->Link.Settle_Ms(); });
        const size_t first = fakehid::reads().size();
        const long long opening = fakehid::nowNs();
        support::openTab(*w, 3);
        fakehid::setReadNote(nullptr);
        if (faulty) {
            // The rest of layer 2 takes nearly all of the page's bound: either
            // it is still coming when the bound runs out, and the LED request
            // does not go out, or it has all come and the request goes out.
            // Its settle (the last read, from the reply before it on) then
            // does not fit in what is left of the bound, and the read fails;
            // it fits only where the machine was slow to open the page.
            bool settled = false;
            if (ledReadSent()) {
                QCOMPARE(fakehid::sentReports().back().unread, 0);
                const std::vector<fakehid::Read> &reads = fakehid::reads();
                const fakehid::Read &reply = reads[reads.size() - 2], &settle = reads.back();
                const long long boundFrom = opening + TRANSFER_WAIT_MS * waits::Ms,
                                boundBy = reads[first].beginNs + TRANSFER_WAIT_MS * waits::Ms;
                settled = banner() == Connected;
                if (reply.endNs + settle.note * waits::Ms > boundBy)
                    QVERIFY2(!settled, "a settle cut by the bound was taken for whole");
                if (settle.beginNs + settle.note * waits::Ms <= boundFrom)
                    QVERIFY2(settled, "a settle within the bound failed the read");
                QCOMPARE(banner(), settled ? Connected : LedNoAnswer);
            } else {
                QCOMPARE(banner(), LedOutOfStep);
            }
            QCOMPARE(Led_Layer_Marked(0), settled);
            QCOMPARE(ledOf(0), settled ? keypadLedOf(*kp, 0) : ledBefore);
            // Once the rest has come, the page entered again reads the
            // keypad's own settings, however slow.
            QVERIFY(support::tickUntil(*w, [this] { return w->Link.Owed_Replies() == 0; }, 6000) >= 0);
            support::openTab(*w, 3);
            QCOMPARE(banner(), Connected);
        }
        QVERIFY(Led_Layer_Marked(0));
        QCOMPARE(ledOf(0), keypadLedOf(*kp, 0));
        kp->intervalMs = 1;
        w->KeyButton_Group->button(1)->click();
        QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
        viewEditSave();
    }

    // The LED read of layer 2 pauses before its reply, and layer 3 is picked
    // at once or `laterMs` later: layer 3 gets its own settings, not layer
    // 2's. Layer 2 picked again reads its own.
    void ledReadPaused(int pauseMs, int laterMs, int intervalMs, bool faulty)
    {
        connectKeypad(12, intervalMs);
        support::openTab(*w, 3);
        const QByteArray layer2Before = ledOf(1);
        const int next = replyAhead(0);
        if (faulty)
            kp->replyDelayMs = [next, pauseMs](int n) { return n == next ? pauseMs : 0; };
        w->Layer_Group->button(1)->click();
        // Unless a busy host began the read waiting for it late enough to
        // take it in time.
        if (faulty && waits::missedItsWait(next)) {
            QCOMPARE(banner(), LedNoAnswer);
            QVERIFY(!Led_Layer_Marked(1));
            QCOMPARE(ledOf(1), layer2Before);
        }
        for (int waited = 0; waited < laterMs; waited += 100) {
            QTest::qWait(100);
            support::tick(*w);
        }
        w->Layer_Group->button(2)->click();
        QCOMPARE(banner(), Connected);
        QCOMPARE(ledOf(2), keypadLedOf(*kp, 2));
        w->Layer_Group->button(1)->click();
        QCOMPARE(ledOf(1), keypadLedOf(*kp, 1));
        w->KeyButton_Group->button(1)->click();
        QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
        w->Layer_Group->button(0)->click();
        viewEditSave();
    }

    // An older keypad whose model reply comes `lateMs` after the query: the
    // chooser shows meanwhile and nothing is read; when it comes, it is the
    // model, and the keypad is read with it.
    void modelLate(int lateMs, int intervalMs, bool faulty)
    {
        kp = &fakehid::plug();
        kp->setModel(15, 3, 0);
        kp->fillPattern(7);
        kp->intervalMs = intervalMs;
        if (faulty)
            kp->replyDelayMs = [lateMs](int n) { return n == 0 ? lateMs : 0; };
        support::tick(*w, 2);
        if (faulty) {
            QVERIFY(!w->Model_Dialog->isHidden());
            QVERIFY(!w->ui->Read_Configuration->isEnabled());
            QCOMPARE(sentBytes(), QList<QByteArray>{request("03FBFBFB")});
        }
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), QByteArray::fromHex("0F0300"));
        QCOMPARE(raw(KeyBoard_KeyNum, 3), QByteArray::fromHex("0F0300"));
        QVERIFY(w->Model_Dialog->isHidden());
        QVERIFY(w->ui->Read_Configuration->isEnabled());
        QCOMPARE(sentBytes(), (QList<QByteArray>{request("03FBFBFB"), request("03FA0F0301"), request("03FA0F0302"),
                                                 request("03FA0F0303")}));
        QVERIFY(storedRecords() == keypadRecords(*kp));
        QCOMPARE(banner(), Connected);
        viewEditSave();
    }

    // A keypad that sends its model reply twice, fresh or (an older one)
    // after a newer keypad, or with its own reports between the two, the
    // first of them `gridPhaseMs` after the query: the model stays unknown,
    // nothing is read, an edit is not saved into it meanwhile, and the model
    // is asked again on the next poll.
    void modelTwice(bool afterNewer, int variant, int intervalMs, int gridPhaseMs, int shortReports, bool faulty)
    {
        QByteArray edited;
        if (afterNewer) {
            connectKeypad(12, intervalMs);
            w->ui->Read_Configuration->click();
            kp->unplug();
            support::tick(*w, 2);
        }
        const QByteArray model = variant >= 10 ? QByteArray::fromHex("0C02") : QByteArray::fromHex("0F03");
        kp = &fakehid::plug();
        kp->setModel(uchar(model[0]), uchar(model[1]), uchar(variant));
        kp->fillPattern(7);
        kp->intervalMs = intervalMs;
        kp->gridPhaseMs = gridPhaseMs;
        if (faulty) {
            kp->duplicateReply = 0;
            kp->tapKey(0, shortReports / 2, true);
        }
        fakehid::clearWrites();
        support::tick(*w, 2);
        if (faulty) {
            QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
            QCOMPARE(banner(), OutOfStep);
            QVERIFY(!w->ui->Read_Configuration->isEnabled());
            w->KeyButton_Group->button(3)->click();
            QTest::mouseClick(button(*w, "pushButton_B"), Qt::LeftButton);
            edited = raw(Key_Record_At(Active_Key_Table(), 0, 3), 65);
            w->ui->download->click();
            QCOMPARE(banner(), ModelUnknown);
            QCOMPARE(sentBytes(), QList<QByteArray>{request("03FBFBFB")});
            support::tick(*w);
        }
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), model + char(variant));
        // The edit was made on the picture shown: fresh, the default model,
        // which an older keypad of 15 keys is, so it stays, shown and flagged
        // for the next Save; for any other model it is dropped and the user
        // is told.
        const bool kept = faulty && !afterNewer && variant < 10;
        QCOMPARE(KeyVale_ModifyFlag[3], uchar(kept));
        QByteArray expected = keypadRecords(*kp);
        if (kept) {
            QCOMPARE(raw(Key_Record_At(Active_Key_Table(), 0, 3), 65), edited);
            const std::vector<int> order = Layer_Read_Order(15, 3, false);
            const int at = int(std::find(order.begin(), order.end(), 3) - order.begin());
            expected.replace(at * 49, 49, edited.mid(1, 49)); // layer 1's records come first, bytes 1..49
        }
        QVERIFY(storedRecords() == expected);
        QCOMPARE(banner(), faulty && !kept ? ChangesDropped : Connected);
        viewEditSave();
    }

    // Sleeps until the host's next poll of the keypad is `ms` away.
    void awaitPollIn(int ms) const
    {
        const long long now = fakehid::nowNs();
        const long long poll = kp->nextPollNs(now + ms * waits::Ms);
        std::this_thread::sleep_for(std::chrono::nanoseconds(poll - ms * waits::Ms - now));
    }

    // The RGB page open, its layers picked one after another, each just
    // before a poll of the host's: many LED reads of a single reply, each
    // answered soon after its request. Then the reply of one more comes
    // twice, the keypad's own reports between it and its copy: the read
    // fails and stores nothing; the layer picked again reads the keypad's
    // settings.
    void ledReadTwiceAfterManyReads(int reads, int intervalMs, int shortReports, bool faulty)
    {
        connectKeypad(12, intervalMs);
        support::openTab(*w, 3);
        for (int i = 1; i <= reads; ++i) {
            awaitPollIn(2);
            w->Layer_Group->button(i % 3)->click();
            QCOMPARE(banner(), Connected);
        }
        const int layer = (reads + 1) % 3;
        const QByteArray before = ledOf(layer);
        kp->fillPattern(9);
        QVERIFY(keypadLedOf(*kp, layer) != before);
        if (faulty) {
            kp->duplicateReply = replyAhead(0);
            kp->tapKey(replyAhead(0), shortReports / 2, true);
        }
        w->Layer_Group->button(layer)->click();
        if (faulty) {
            QCOMPARE(banner(), LedOutOfStep);
            QCOMPARE(ledOf(layer), before);
            w->Layer_Group->button(layer)->click();
        }
        QCOMPARE(banner(), Connected);
        QCOMPARE(ledOf(layer), keypadLedOf(*kp, layer));
        w->KeyButton_Group->button(1)->click();
        QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
        w->Layer_Group->button(0)->click();
        viewEditSave();
    }

    void play(const QString &scenario, int variant, int intervalMs, int gridPhaseMs, int shortReports, bool faulty)
    {
        support::resetAll();
        saved.clear();
        w = support::makeWindow();
        if (scenario == "View, a reply twice")
            viewFault("twice", variant, intervalMs, shortReports, faulty);
        else if (scenario == "View, reply 61 twice, keys tapped before the last reply")
            viewFault("twice, keys tapped", variant, intervalMs, shortReports, faulty);
        else if (scenario == "View paused 2.3 s at the end of layer 1, View again")
            viewFault("pause", variant, intervalMs, shortReports, faulty);
        else if (scenario == "slow keypad: View, then the RGB page")
            slowViewThenRgbPage(faulty);
        else if (scenario == "LED read paused 2.1 s, layer 3 at once")
            ledReadPaused(2100, 0, intervalMs, faulty);
        else if (scenario == "LED read paused 2.8 s, layer 3 200 ms later")
            ledReadPaused(2800, 200, intervalMs, faulty);
        else if (scenario == "model reply 900 ms late")
            modelLate(900, intervalMs, faulty);
        else if (scenario == "model reply 1200 ms late")
            modelLate(1200, intervalMs, faulty);
        else if (scenario == "model reply twice" || scenario == "model reply twice, keys tapped between")
            modelTwice(false, variant, intervalMs, gridPhaseMs, shortReports, faulty);
        else if (scenario == "model reply twice, older after newer")
            modelTwice(true, variant, intervalMs, gridPhaseMs, shortReports, faulty);
        else if (scenario == "LED reply twice, keys tapped between, after 36 LED reads")
            ledReadTwiceAfterManyReads(36, intervalMs, shortReports, faulty);
        else
            QFAIL("no such scenario");
        support::verifyLinkInvariants();
        w.reset();
    }

private slots:
    void init() { log = new support::LogCapture; }
    void cleanup()
    {
        w.reset();
        delete log;
        log = nullptr;
    }

    void scenarios_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("gridPhaseMs"); // the model reply after its query; -1: a whole interval
        QTest::addColumn<int>("shortReports"); // the keypad's own, sent in the reply stream
        for (int ms : {0, 1, 3}) {
            for (int variant : {0, 12}) {
                const char *gen = variant ? "newer" : "older";
                for (const char *s : {"View, a reply twice", "View paused 2.3 s at the end of layer 1, View again"})
                    QTest::addRow("%s, %s, %d ms", s, gen, ms) << s << variant << ms << -1 << 0;
            }
            for (const char *s : {"LED read paused 2.1 s, layer 3 at once", "LED read paused 2.8 s, layer 3 200 ms later"})
                QTest::addRow("%s, %d ms", s, ms) << s << 12 << ms << -1 << 0;
            for (const char *s : {"model reply 900 ms late", "model reply 1200 ms late", "model reply twice",
                                  "model reply twice, older after newer"})
                QTest::addRow("%s, %d ms", s, ms) << s << 0 << ms << -1 << 0;
        }
        // The keypad's own reports take its frames: a reply too many behind
        // them comes later than a settle of its pace alone.
        for (int ms : {2, 3, 8, 10}) {
            const int reports = ms == 2 ? 10 : 4;
            for (int variant : {0, 12}) {
                const char *s = "View, reply 61 twice, keys tapped before the last reply";
                QTest::addRow("%s, %s, %d ms, %d reports", s, variant ? "newer" : "older", ms, reports)
                    << s << variant << ms << -1 << reports;
            }
        }
        for (int ms : {3, 10}) {
            const char *s = "model reply twice, keys tapped between";
            QTest::addRow("%s, %d ms, 4 reports", s, ms) << s << 0 << ms << -1 << 4;
        }
        // The host polls the keypad on a grid of its interval: a reply comes
        // at the first poll after its request, any fraction of an interval
        // later. The settle after the model reply, the first of the keypad's,
        // must still span the keypad's own reports and the copy behind them.
        // Each phase is played with one tap and with two, on one generation
        // each.
        for (int ms : {8, 10}) {
            for (int variant : {0, 12}) {
                const int phases[] = {1, 2, 3, ms - 1};
                for (int i = 0; i < 4; ++i) {
                    const int reports = (i + (variant ? 1 : 0)) % 2 ? 4 : 2;
                    const char *s = "model reply twice, keys tapped between";
                    QTest::addRow("%s, %s, %d ms, first reply after %d ms, %d reports", s, variant ? "newer" : "older", ms,
                                  phases[i], reports)
                        << s << variant << ms << phases[i] << reports;
                }
            }
        }
        // Each LED read is a single reply, here each asked for just before a
        // poll of the host's: none of them may shorten the settle.
        {
            const char *s = "LED reply twice, keys tapped between, after 36 LED reads";
            QTest::addRow("%s, 8 ms, 6 reports", s) << s << 12 << 8 << -1 << 6;
        }
        QTest::newRow("slow keypad: View, then the RGB page") << "slow keypad: View, then the RGB page" << 12 << 95 << -1 << 0;
    }
    void scenarios()
    {
        QFETCH(QString, scenario);
        QFETCH(int, variant);
        QFETCH(int, intervalMs);
        QFETCH(int, gridPhaseMs);
        QFETCH(int, shortReports);
        play(scenario, variant, intervalMs, gridPhaseMs, shortReports, false);
        if (QTest::currentTestFailed())
            return;
        const QList<QByteArray> clean = saved;
        QVERIFY(!clean.isEmpty());
        play(scenario, variant, intervalMs, gridPhaseMs, shortReports, true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(saved, clean);
    }

    // The RGB page is open when a newer keypad connects, and the LED reply
    // is lost or comes twice: the records are read, stored and shown, the LED
    // settings are not, and the banner says so and nothing more. Then key 1
    // is coloured and key 3 given B on that layer: Save stores the record,
    // holds the colours back and says why.
    void ledSettingsNotRead_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("readBanner");
        QTest::addColumn<QString>("saveBanner");
        const QString unsaved = QStringLiteral("LED colours of layer 1 not saved: never read from the keypad");
        for (int ms : {1, 3, 8, 10}) {
            QTest::addRow("lost, %d ms", ms) << "lost" << ms << 1 << LedNoAnswer << unsaved;
            QTest::addRow("twice, %d ms", ms) << "twice" << ms << 1 << LedOutOfStep << unsaved;
        }
        const QString unsavedCn = QStringLiteral("第1层LED颜色未保存：尚未从设备读取");
        QTest::newRow("lost, 3 ms, Chinese") << "lost" << 3 << 0 << QStringLiteral("设备未及时应答：未读取LED设置") << unsavedCn;
        QTest::newRow("twice, 3 ms, Chinese") << "twice" << 3 << 0 << QStringLiteral("设备应答错乱：未读取LED设置") << unsavedCn;
    }
    void ledSettingsNotRead()
    {
        QFETCH(QString, fault);
        QFETCH(int, intervalMs);
        QFETCH(int, lang);
        QFETCH(QString, readBanner);
        QFETCH(QString, saveBanner);
        support::resetAll();
        w = support::makeWindow();
        w->Lang_Mode = lang;
        support::openTab(*w, 3);
        const QByteArray ledBefore = ledOf(0);
        kp = &fakehid::plug();
        kp->setModel(12, 2, 12);
        kp->fillPattern(7);
        uchar *key5 = kp->record(0, 5); // sends A
        memset(key5 + 3, 0, 61);
        key5[3] = 1;
        key5[New_Code_Byte(0)] = 0x04;
        kp->intervalMs = intervalMs;
        const int ledReply = 1 + 75; // after the model reply and the 75 records
        if (fault == "lost")
            kp->dropReply = ledReply;
        else
            kp->duplicateReply = ledReply;
        support::tick(*w);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(kp->repliesSent, ledReply + 1); // the LED request went out
        QCOMPARE(banner(), readBanner);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), QStringLiteral("color: rgb(220, 0, 0);"));
        QVERIFY(storedRecords() == keypadRecords(*kp));
        QCOMPARE(w->ui->pushButton_K5->text(), QStringLiteral("A"));
        QVERIFY(!Led_Layer_Marked(0));
        QCOMPARE(ledOf(0), ledBefore);

        const QByteArray keypadLed = keypadLedOf(*kp, 0);
        w->KeyButton_Group->button(1)->click();
        QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
        support::openTab(*w, 0);
        w->KeyButton_Group->button(3)->click();
        QTest::mouseClick(button(*w, "pushButton_B"), Qt::LeftButton);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(), saveBanner);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), QStringLiteral("color: rgb(220, 0, 0);"));
        // The record went out and was committed; the colours did not.
        QCOMPARE(sentBytes().size(), 2);
        QCOMPARE(raw(kp->record(0, 3), 64), raw(Key_Record_At(PHY2_KEY_Value, 0, 3), 64));
        QCOMPARE(kp->saveCount, 1);
        QCOMPARE(KeyVale_ModifyFlag[3], uchar(0));
        QCOMPARE(keypadLedOf(*kp, 0), keypadLed);
        QCOMPARE(int(RgbLED_Change_Flag), 1);
        support::verifyLinkInvariants();
    }

    // A keypad answering every 200 ms connects while the RGB page is open:
    // its layers cannot come within the read's bound, and no poll waits on
    // it past that bound meanwhile. Nothing of the read is stored.
    void slowFirstConnectionOnTheRgbPage()
    {
        support::resetAll();
        w = support::makeWindow();
        support::openTab(*w, 3);
        kp = &fakehid::plug();
        kp->setModel(12, 2, 12);
        kp->fillPattern(7);
        kp->intervalMs = 200;
        support::tick(*w);
        const qint64 longest = support::tickUntilLinked(*w);
        QVERIFY(longest >= 0);
        QVERIFY2(longest <= TRANSFER_WAIT_MS, qPrintable(QStringLiteral("a poll's waits spanned %1 ms").arg(longest)));
        QCOMPARE(banner(), NoAnswer);
        for (int layer = 0; layer < 3; ++layer)
            for (int key = 1; key <= 25; ++key)
                QCOMPARE(raw(Key_Record_At(PHY2_KEY_Value, layer, key) + 4, 60), QByteArray(60, '\0'));
        QVERIFY(!Led_Layer_Marked(0));
        QVERIFY(!ledReadSent());
        support::verifyLinkInvariants();
    }
};

QTEST_MAIN(TestPacing)
#include "test_pacing.moc"
