// Data safety end to end: the keypad receives only what the user set, and a
// failure is shown, not passed off as success. The real window against the
// emulated keypad: wire bytes, store, and the banner over time.
#include "core/reports.h"
#include "dialogs/dialog1.h"
#include "editor/pages.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using support::request;
using support::sentBytes;

namespace {

uchar *record(uchar *table, int layer, int key) { return Key_Record_At(table, layer, key); }

void selectKey(Widget &w, int key) { w.KeyButton_Group->button(key)->click(); }
using support::openTab;
using support::button;
using support::raw;

QPushButton *procreateButton(Widget &w, const QString &text)
{
    const auto buttons = w.ui->tabWidget->widget(w.ui->tabWidget->count() - 1)->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

bool isSave(const QByteArray &r) { return r.startsWith(QByteArray::fromHex("03FDFEFF")); }
bool isRecord(const QByteArray &r) { return r.startsWith(QByteArray::fromHex("03FD")) && !isSave(r); }

QList<QByteArray> recordReports()
{
    QList<QByteArray> out;
    for (const QByteArray &r : sentBytes())
        if (isRecord(r))
            out << r;
    return out;
}

int flagsSet()
{
    int n = 0;
    for (uchar f : KeyVale_ModifyFlag)
        n += f == 1;
    return n;
}

// A record of the active table as a keypad with nothing stored for it reads
// it back: every byte zero.
QByteArray emptyRecord(int layer, int key)
{
    uchar rec[RECORD_SIZE] = {};
    rec[0] = 0xFD;
    rec[1] = uchar(key);
    rec[2] = uchar(layer + 1);
    rec[3] = 1;
    return raw(rec, 64);
}

const QString Failure = QStringLiteral("Device Disconnect USB");
const QString NoAnswer = QStringLiteral("Keypad did not answer in time: nothing was read");
const QString OutOfStep = QStringLiteral("Keypad replies out of step: nothing was read");
const QString LedNoAnswer = QStringLiteral("Keypad did not answer in time: LED settings not read");
const QString FailureStyle = QStringLiteral("color: rgb(220, 0, 0);");

} // namespace

class TestSafety : public QObject
{
    Q_OBJECT

    support::LogCapture *log = nullptr;

private slots:
    void init()
    {
        support::resetAll();
        log = new support::LogCapture;
    }
    void cleanup()
    {
        delete log;
        log = nullptr;
        support::verifyLinkInvariants();
    }

    // ---- every writer addresses its record --------------------------------

    // Key 3 is selected, then View reads it from a keypad that holds nothing
    // for it; the next edit must still go out addressed to key 3.
    void writersAddressTheirRecord_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("spoiled"); // the header in the store is wrong before the edit
        for (bool spoiled : {false, true}) {
            const char *how = spoiled ? ", header spoiled" : "";
            QTest::addRow("entry delay%s", how) << "entry delay" << 12 << spoiled;
            QTest::addRow("Procreate%s", how) << "Procreate" << 12 << spoiled;
            QTest::addRow("single delay%s", how) << "single delay" << 0 << spoiled;
        }
    }
    void writersAddressTheirRecord()
    {
        QFETCH(QString, writer);
        QFETCH(int, variant);
        QFETCH(bool, spoiled);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, uchar(variant)); // holds nothing
        selectKey(*w, 3);
        w->ui->Read_Configuration->click();
        uchar *rec = record(Active_Key_Table(), 0, 3);
        QCOMPARE(int(rec[1]), 3); // the read keeps the record's own address
        if (spoiled)
            rec[1] = rec[2] = 0;

        if (writer == "entry delay") {
            openTab(*w, 5);
            w->findChild<QSpinBox *>("delay_spinBox_4")->setValue(1234);
        } else if (writer == "Procreate") {
            openTab(*w, 6);
            procreateButton(*w, "Copy")->click();
        } else {
            openTab(*w, 5);
            w->ui->horizontalSlider->setValue(500);
        }
        fakehid::clearWrites();
        w->ui->download->click();

        const QList<QByteArray> records = recordReports();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].left(4).toHex(' '), QByteArray("03 fd 03 01"));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
        const unsigned char *stored = kp.record(0, 3);
        QCOMPARE(raw(stored, newer ? 64 : 50), raw(rec, newer ? 64 : 50));
    }

    // ---- failed and short reads store nothing -----------------------------

    void viewStoresOnlyWholeReplies_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("banner");
        for (int variant : {0, 12}) {
            const char *gen = variant ? "newer" : "older";
            QTest::addRow("%s, replies withheld after 5", gen) << variant << "withheld" << NoAnswer;
            QTest::addRow("%s, sixth reply short", gen) << variant << "short" << NoAnswer;
            // Unplugged while the keypad sends the first layer: every read fails.
            QTest::addRow("%s, unplugged", gen) << variant << "unplugged" << Failure;
        }
    }
    void viewStoresOnlyWholeReplies()
    {
        QFETCH(int, variant);
        QFETCH(QString, failure);
        QFETCH(QString, banner);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(15, 3, uchar(variant));
        kp.fillPattern(5);
        support::tick(*w, 2);
        const QByteArray before = raw(Active_Key_Table(), TABLE_SIZE);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));

        kp.fillPattern(9);
        int replies = 0;
        kp.replyRule = [&replies, failure](fakehid::Keypad &k, std::vector<unsigned char> r) {
            std::vector<std::vector<unsigned char>> out;
            if (++replies <= 5) {
                out.push_back(r);
            } else if (replies == 6 && failure == "short") {
                r.resize(40);
                out.push_back(r);
            } else if (replies == 6 && failure == "unplugged") {
                k.unplug();
            }
            return out;
        };
        w->ui->Read_Configuration->click();
        const long long clicked = fakehid::nowNs();

        // Every record is as it was: the five replies that came are not
        // stored either, nor copied anywhere.
        QCOMPARE(raw(Active_Key_Table(), TABLE_SIZE), before);
        QCOMPARE(flagsSet(), 0);

        // The user sees the failure for 1.5 s, whatever the poll says.
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), banner);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), FailureStyle);
        if (failure != "unplugged") {
            // Held against the poll, for 1.5 s from the read that failed on
            // (a coarse timer's 5 % early at most), however far a busy
            // machine lets the wait run.
            const long long readEnded = fakehid::reads().back().endNs;
            QTest::qWait(1200);
            support::tick(*w);
            if (Dev_Sta_Ds_Flag == 1)
                QCOMPARE(w->ui->Dev_Sta_Dsp->text(), banner);
            else
                QVERIFY(fakehid::nowNs() - readEnded >= 1425 * waits::Ms);
            // Its timer started before the click returned: 1.5 s from then
            // (a coarse timer's 5 % late at most), it is due, and the event
            // loop ends the hold, however late it turns.
            for (long long left = clicked + 1575 * waits::Ms - fakehid::nowNs(); left > 0;
                 left = clicked + 1575 * waits::Ms - fakehid::nowNs())
                QTest::qWait(int(left / waits::Ms) + 1);
            QVERIFY(w->findChild<QTimer *>("Banner_Timer")->remainingTime() <= 0);
            QTRY_COMPARE(Dev_Sta_Ds_Flag, uchar(0));
            support::tick(*w);
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
        }
    }

    // A keypad that stops answering during its first read: what it did not
    // send holds no assignment, never the previous keypad's, and nothing of
    // it is flagged or sent.
    void connectionEmptiesUnreadRecords_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("older") << 0;
        QTest::newRow("newer") << 12;
    }
    void connectionEmptiesUnreadRecords()
    {
        QFETCH(int, variant);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();
        fakehid::Keypad &first = fakehid::plug();
        first.setModel(15, 3, uchar(variant));
        first.fillPattern(5);
        support::tick(*w, 2);
        first.unplug();
        support::tick(*w, 2);

        fakehid::Keypad &second = fakehid::plug();
        second.setModel(15, 3, uchar(variant));
        second.fillPattern(9);
        second.repliesBeforeSilence = 1 + 7; // the model and seven records
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));

        const std::vector<int> order = Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer);
        // Not even the seven records that came: the read did not end whole.
        for (int layer = 0; layer < 3; ++layer) {
            for (int key : order)
                QCOMPARE(raw(record(Active_Key_Table(), layer, key), 64), emptyRecord(layer, key));
        }
        QCOMPARE(w->ui->pushButton_K1->text(), QStringLiteral("NULL"));
        QCOMPARE(flagsSet(), 0);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), NoAnswer);
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1)); // held against the poll's connect text
        support::tick(*w, 3);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), NoAnswer);

        second.repliesBeforeSilence = -1;
        fakehid::clearWrites();
        w->ui->download->click();
        QVERIFY(recordReports().isEmpty());
    }

    // Unplugged in the middle of the first read: the failure shows, the link
    // is closed at the next tick, and nothing goes to the closed handle.
    void unpluggedDuringFirstConnection()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(12, 2, 12);
        int replies = 0;
        kp.replyRule = [&replies](fakehid::Keypad &k, std::vector<unsigned char> r) {
            if (++replies == 20)
                k.unplug();
            return std::vector<std::vector<unsigned char>>{r};
        };
        support::tick(*w, 2);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), Failure);
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));
        support::tick(*w);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QCOMPARE(fakehid::calls().openHandles, 0);
        fakehid::clearWrites();
        w->ui->download->click();
        w->ui->Read_Configuration->click();
        QVERIFY(fakehid::writes().empty());
    }

    // ---- only the keypad's answers become data -----------------------------

    // A keypad used while the window talks to it (short reports of its own),
    // replies that come late, a keypad that answers slowly, and the keypad
    // connected before. Whatever comes, every record read holds the keypad's
    // bytes; only under the failure banner may a record the keypad did not
    // answer in time be empty. The next Save sends the keypad its own record
    // and an LED record made only of the user's click since it connected.
    void onlyWholeTimelyRepliesAreData_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("before");    // variant of a keypad connected earlier, -1: none
        QTest::addColumn<bool>("rgbPage");  // the RGB page is open when the keypad connects
        QTest::addColumn<bool>("view");     // injected during a View, not the connection
        QTest::addColumn<QString>("inject");
        QTest::addColumn<int>("at");        // before reply number `at` of the connection or View
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("failure");  // the banner must say so
        // On a newer keypad with the RGB page open, the connection's replies
        // are the model (0), 75 records (1..75) and the LED settings (76).
        QTest::newRow("key report before the model reply") << 12 << -1 << false << false << "key" << 0 << 0 << false;
        QTest::newRow("knob report before the model reply, older after newer")
            << 0 << 12 << false << false << "knob" << 0 << 0 << false;
        QTest::newRow("key report in a layer read") << 0 << -1 << false << false << "key" << 30 << 0 << false;
        QTest::newRow("knob report in a layer read") << 12 << -1 << false << false << "knob" << 30 << 0 << false;
        QTest::newRow("key report before the LED reply") << 12 << -1 << true << false << "key" << 76 << 0 << false;
        QTest::newRow("knob report before the LED reply") << 12 << -1 << true << false << "knob" << 76 << 0 << false;
        QTest::newRow("knob turned during View") << 12 << -1 << false << true << "knob" << 40 << 0 << false;
        QTest::newRow("key pressed during View, older") << 0 << -1 << false << true << "key" << 20 << 0 << false;
        for (int ms : {20, 60, 150})
            QTest::addRow("model reply %d ms late", ms) << 0 << -1 << false << false << "late" << 0 << ms << false;
        // The read gives up on it, unless a busy host began the read that
        // waits for it late enough to take it; the LED request would go out
        // while it is still owed, so it is not sent.
        QTest::newRow("layer reply late before the LED read")
            << 12 << -1 << true << false << "late" << 75 << REPLY_WAIT_MS + 100 << true;
        QTest::newRow("LED mode saved on the keypad before") << 0 << 0 << false << false << "none" << 0 << 0 << false;
        // Its model reply is awaited in the polls that follow; its layers do
        // not come within the read's bound.
        QTest::newRow("keypad answering every 200 ms") << 0 << -1 << false << false << "slow" << 0 << 200 << true;
    }
    void onlyWholeTimelyRepliesAreData()
    {
        QFETCH(int, variant);
        QFETCH(int, before);
        QFETCH(bool, rgbPage);
        QFETCH(bool, view);
        QFETCH(QString, inject);
        QFETCH(int, at);
        QFETCH(int, ms);
        QFETCH(bool, failure);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();

        if (before >= 0) {
            fakehid::Keypad &earlier = support::connect(*w, 12, 2, uchar(before));
            earlier.fillPattern(1);
            if (before < 10) {
                openTab(*w, 3);
                QTest::mouseClick(button(*w, "LED_Mode_3"), Qt::LeftButton);
                w->ui->download->click();
                QCOMPARE(int(earlier.record(0, 0)[11]), 0x53); // mode 3, colour 5
                QMetaObject::invokeMethod(w.get(), "onTimeupDestroy"); // the saved banner's time is up
            }
            openTab(*w, 0);
            earlier.unplug();
            support::tick(*w, 2);
        }
        if (rgbPage)
            openTab(*w, 3);

        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(newer ? 12 : 15, newer ? 2 : 3, uchar(variant));
        kp.fillPattern(7);
        int paused = -1; // the reply paused before
        auto injectNow = [&kp, &paused, inject, at, ms]() {
            const int first = kp.repliesSent + at;
            paused = first;
            if (inject == "key")
                kp.sendOwnReport(fakehid::keyboardReport(), first);
            else if (inject == "knob")
                kp.sendOwnReport(fakehid::consumerReport(), first);
            else if (inject == "late")
                kp.replyDelayMs = [first, ms](int n) { return n == first ? ms : 0; };
            else if (inject == "slow")
                kp.replyDelayMs = [ms](int) { return ms; };
        };
        if (!view)
            injectNow();
        support::tick(*w);
        const qint64 longestTick = support::tickUntilLinked(*w);
        QVERIFY(longestTick >= 0);
        if (view) {
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
            injectNow();
            w->ui->Read_Configuration->click();
        }
        if (failure && inject == "late")
            failure = waits::missedItsWait(paused);

        // The model is the keypad's, however late its reply.
        QVERIFY(w->Model_Dialog->isHidden());
        QVERIFY(w->ui->Read_Configuration->isEnabled());
        QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), raw(&kp.keyCount, 1) + raw(&kp.knobCount, 1) + raw(&kp.variant, 1));
        QCOMPARE(Is_New_Generation(), newer);

        // Every record is the keypad's; after a failed read, every one is empty.
        const int last = newer ? 59 : 49;
        for (int layer = 0; layer < 3; ++layer) {
            for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer)) {
                const uchar *rec = record(Active_Key_Table(), layer, key);
                const QString where = QStringLiteral("record %1 of layer %2").arg(key).arg(layer + 1);
                if (failure)
                    QVERIFY2(raw(rec, 64) == emptyRecord(layer, key), qPrintable(where + " is not empty"));
                else
                    QVERIFY2(raw(rec + 1, last) == raw(kp.record(layer, key) + 1, last), qPrintable(where + " is not the keypad's"));
            }
        }
        if (!failure)
            QCOMPARE(raw(record(Active_Key_Table(), 0, 3) + 1, last), raw(kp.record(0, 3) + 1, last));
        if (rgbPage && failure) {
            QVERIFY(!Led_Layer_Marked(0));
            for (const QByteArray &r : sentBytes())
                QVERIFY(!r.startsWith(QByteArray::fromHex("03FAB0")));
        } else if (rgbPage) {
            QVERIFY(Led_Layer_Marked(0));
            QCOMPARE(int(RGB_LED_Md[0]), int(kp.ledMode[0]));
            QCOMPARE(raw(KeyBoard_KeyLed, 48), raw(kp.ledColors[0], 48));
        }
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), failure ? NoAnswer : QStringLiteral("Device Connect"));
        if (inject == "slow") {
            QVERIFY2(longestTick <= TRANSFER_WAIT_MS, qPrintable(QStringLiteral("a poll's waits spanned %1 ms").arg(longestTick)));
            return; // its owed replies keep coming for seconds: a Save now is refused
        }
        // A Save waits for the replies still owed.
        QVERIFY(support::tickUntil(*w, [&w] { return w->Link.Owed_Replies() == 0; }, 3000) >= 0);

        // Save: key 3 of layer 1 flagged as an edit would flag it, and an LED
        // colour chosen.
        const unsigned char ledMode = kp.ledMode[0];
        const QByteArray ledColours = raw(kp.ledColors[0], 48);
        w->Flag_KeyVale_Modify(0, 3);
        if (newer && rgbPage && !failure) {
            selectKey(*w, 1);
            QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
        } else if (!newer) {
            openTab(*w, 3);
            QTest::mouseClick(button(*w, "LED_color_1"), Qt::LeftButton);
        }
        fakehid::clearWrites();
        w->ui->download->click();

        // The keypad's own record, or, after a read that failed, the empty
        // record that the window shows.
        QByteArray keyRecord = request("03FD0301");
        keyRecord.replace(2, last, failure ? emptyRecord(0, 3).mid(1, last) : raw(kp.record(0, 3) + 1, last));
        QVERIFY(sentBytes().contains(keyRecord));
        if (!newer) // what a fresh record becomes with red chosen, whatever came before
            QVERIFY(sentBytes().contains(request("03FEB001080000000000010010")));
        if (newer && rgbPage && !failure) {
            QCOMPARE(int(kp.ledMode[0]), int(ledMode));
            QCOMPARE(raw(kp.ledColors[0], 3), raw(KeyBoard_KeyLed, 3));
            QVERIFY(raw(KeyBoard_KeyLed, 3) != ledColours.left(3));
            QCOMPARE(raw(kp.ledColors[0] + 3, 45), ledColours.mid(3));
        }
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
    }

    // ---- replies owed after a wait ran out ---------------------------------

    // A keypad that answers in order but pauses: the replies that come after
    // their wait are still owed, and they are read off before the next
    // request instead of being taken for its answers. A late model reply is
    // the model. A reply too many fails the read, and nothing of it is kept.
    void owedRepliesAreReadOff_data()
    {
        QTest::addColumn<int>("variant");
        // view: View, then View again at once; view+poll: the same with a
        // poll after the owed replies came; led: the LED read of layer 2
        // on the RGB page, then layer 3 picked at once; model: the model
        // reply; duplicate: a reply sent twice during View.
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("at"); // reply number within that operation, from 0
        QTest::addColumn<int>("ms"); // the pause before it
        QTest::addColumn<bool>("whole"); // everything read in the end, no failure
        for (int variant : {0, 12}) {
            const char *gen = variant ? "newer" : "older";
            for (int ms : {1300, 2000})
                QTest::addRow("%s: View paused %d ms at reply 10, View again", gen, ms) << variant << "view" << 9 << ms << true;
            QTest::addRow("%s: reply duplicated mid-layer during View", gen) << variant << "duplicate" << 5 << 0 << false;
        }
        QTest::newRow("newer: View paused 1300 ms at reply 10, a poll, View again") << 12 << "view+poll" << 9 << 1300 << true;
        QTest::newRow("LED read paused 1300 ms, layer 3 picked") << 12 << "led" << 0 << 1300 << true;
        for (int ms : {20, 60, 150})
            QTest::addRow("newer: model reply %d ms late", ms) << 12 << "model" << 0 << ms << true;
        QTest::newRow("older: model reply 300 ms late") << 0 << "model" << 0 << 300 << true;
        for (int ms : {600, 1500})
            QTest::addRow("older: model reply %d ms late", ms) << 0 << "model" << 0 << ms << true;
    }
    void owedRepliesAreReadOff()
    {
        QFETCH(int, variant);
        QFETCH(QString, when);
        QFETCH(int, at);
        QFETCH(int, ms);
        QFETCH(bool, whole);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(newer ? 12 : 15, newer ? 2 : 3, uchar(variant));
        kp.fillPattern(7);
        int paused = -1; // the reply paused before
        auto inject = [&kp, &paused, when, at, ms] {
            const int n = kp.repliesSent + at;
            paused = n;
            if (when == "duplicate")
                kp.duplicateReply = n;
            else
                kp.replyDelayMs = [n, ms](int reply) { return reply == n ? ms : 0; };
        };
        // The read fails where the read that waited for the paused reply
        // gave up on it; a busy host that began that read late took it in
        // time, and the read did not fail.
        auto failureSeen = [&w, &paused, when] {
            if (!waits::missedItsWait(paused)) {
                QCOMPARE(Dev_Sta_Ds_Flag, uchar(0));
                return;
            }
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), when == "led" ? LedNoAnswer : NoAnswer);
            QMetaObject::invokeMethod(w.get(), "onTimeupDestroy"); // its banner's time is up
        };

        if (when == "model")
            inject();
        support::tick(*w);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QByteArray before = raw(Active_Key_Table(), TABLE_SIZE);
        if (when != "led" && when != "model") {
            kp.fillPattern(9);
            inject();
            w->ui->Read_Configuration->click();
            if (when != "duplicate") {
                failureSeen();
                if (when == "view+poll") {
                    QTest::qWait(400);
                    support::tick(*w);
                }
                w->ui->Read_Configuration->click();
            }
        } else if (when == "led") {
            openTab(*w, 3); // reads layer 1's LED settings
            inject();
            w->Layer_Group->button(1)->click();
            failureSeen();
            QCOMPARE(Led_Layer_Marked(1), !waits::missedItsWait(paused));
            w->Layer_Group->button(2)->click();
        }

        const QByteArray model = raw(&kp.keyCount, 1) + raw(&kp.knobCount, 1) + raw(&kp.variant, 1);
        const int last = newer ? 59 : 49;
        const std::vector<int> order = Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer);
        for (int layer = 0; layer < 3; ++layer) {
            for (int key : order) {
                const QByteArray rec = raw(record(Active_Key_Table(), layer, key), RECORD_SIZE);
                const QString where = QStringLiteral("record %1 of layer %2").arg(key).arg(layer + 1);
                if (whole) {
                    QVERIFY2(rec.mid(1, last) == raw(kp.record(layer, key) + 1, last), qPrintable(where));
                } else {
                    // As it was before the read.
                    const int at = layer * LAYER_STRIDE + key * RECORD_SIZE;
                    QVERIFY2(rec == before.mid(at, RECORD_SIZE), qPrintable(where + " changed"));
                }
            }
        }
        if (!whole) {
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), OutOfStep);
            QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));
            return;
        }
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(0)); // no failure shown since the one seen
        QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), model);
        QCOMPARE(raw(KeyBoard_KeyNum, 3), model);
        QVERIFY(w->Model_Dialog->isHidden());
        QVERIFY(w->ui->Read_Configuration->isEnabled());
        if (when == "model") {
            // Read with the generation the late reply names.
            const QByteArray n = newer ? "19" : "0F", m = newer ? "00" : "03";
            QCOMPARE(sentBytes(), (QList<QByteArray>{request("03FBFBFB"), request("03FA" + n + m + "01"),
                                                     request("03FA" + n + m + "02"), request("03FA" + n + m + "03")}));
        }
        const uchar ledMode2 = kp.ledMode[1], ledMode3 = kp.ledMode[2];
        const QByteArray ledColours2 = raw(kp.ledColors[1], 48), ledColours3 = raw(kp.ledColors[2], 48);
        if (when == "led") {
            QVERIFY(Led_Layer_Marked(2));
            QCOMPARE(int(RGB_LED_Md[2]), int(ledMode3));
            QCOMPARE(raw(KeyBoard_KeyLed + 96, 48), ledColours3);
            selectKey(*w, 1);
            QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
        }

        // Save: each flagged record goes out with the keypad's own bytes, as
        // after reading a keypad that answers at once.
        // The last record read that the picture has: a 12+2 keypad's second
        // knob ends at slot 21.
        const std::vector<std::pair<int, int>> edited{{0, 3}, {1, 12}, {2, newer ? 21 : order.back()}};
        for (const auto &e : edited)
            w->Flag_KeyVale_Modify(uchar(e.first), uchar(e.second));
        fakehid::clearWrites();
        w->ui->download->click();
        QList<QByteArray> expected;
        for (const auto &e : edited) {
            QByteArray r = request("03FD");
            r.replace(2, last, raw(kp.record(e.first, e.second) + 1, last));
            r[2] = char(e.second);
            r[3] = char(e.first + 1);
            expected << r;
        }
        QCOMPARE(recordReports(), expected);
        if (when == "led") {
            // Layer 3 keeps its own settings but the colour chosen; layer 2,
            // never read, is not written.
            QCOMPARE(int(kp.ledMode[2]), int(ledMode3));
            QCOMPARE(raw(kp.ledColors[2] + 3, 45), ledColours3.mid(3));
            QCOMPARE(raw(kp.ledColors[2], 3), raw(KeyBoard_KeyLed + 96, 3));
            QCOMPARE(int(kp.ledMode[1]), int(ledMode2));
            QCOMPARE(raw(kp.ledColors[1], 48), ledColours2);
        }
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
    }

    // A model query whose read fails, or that gets two replies, leaves the
    // model unknown: this keypad's layers are not read with the last
    // keypad's model, nothing of the last keypad stays, a Save sends nothing
    // and says why, and the model is asked again on a later poll.
    void failedModelQueryEndsTheConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("banner");
        // Plugged in again: it is still there, so not called disconnected.
        QTest::newRow("read fails") << "read fails" << QStringLiteral("Reading from the keypad failed: nothing was read");
        QTest::newRow("reply twice") << "reply twice" << OutOfStep;
    }
    void failedModelQueryEndsTheConnection()
    {
        QFETCH(QString, how);
        QFETCH(QString, banner);
        auto w = support::makeWindow();
        fakehid::Keypad &earlier = support::connect(*w, 12, 2, 12);
        earlier.fillPattern(1);
        w->ui->Read_Configuration->click();
        earlier.unplug();
        support::tick(*w, 2);

        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(15, 3, 0);
        kp.fillPattern(7);
        if (how == "read fails") {
            // Plugged in again at once: the keypad stays, its handle is dead.
            kp.replyRule = [](fakehid::Keypad &k, std::vector<unsigned char> r) {
                k.unplug();
                k.replug();
                return std::vector<std::vector<unsigned char>>{r};
            };
        } else {
            kp.duplicateReply = 0;
        }
        fakehid::clearWrites();
        support::tick(*w, 2);

        QCOMPARE(fakehid::writes().size(), size_t(1)); // the model query alone
        QCOMPARE(support::bytesOf(fakehid::writes()[0]), request("03FBFBFB"));
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QCOMPARE(int(Cur_KeyBoard_KeyNum[0]), 12);
        QVERIFY(!w->ui->Read_Configuration->isEnabled());
        for (int layer = 0; layer < 3; ++layer) {
            for (int key : Layer_Read_Order(25, 0, true))
                QCOMPARE(raw(record(PHY2_KEY_Value, layer, key), 64), emptyRecord(layer, key));
        }
        QCOMPARE(w->ui->pushButton_K1->text(), QStringLiteral("NULL"));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), banner);
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));

        // An edit is kept, not saved.
        w->Flag_KeyVale_Modify(0, 3);
        w->ui->download->click();
        QCOMPARE(fakehid::writes().size(), size_t(1));
        QCOMPARE(KeyVale_ModifyFlag[3], uchar(1));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Keypad model not known yet: nothing was saved"));
        if (how == "read fails") {
            support::tick(*w);
            QCOMPARE(fakehid::calls().openHandles, 0); // its handle is dead: closed
            return;
        }

        // Asked again, the keypad answers once: it is read with its own model.
        support::tick(*w);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), QByteArray::fromHex("0F0300"));
        QCOMPARE(sentBytes().mid(1), (QList<QByteArray>{request("03FBFBFB"), request("03FA0F0301"),
                                                        request("03FA0F0302"), request("03FA0F0303")}));
        QCOMPARE(raw(record(PHY_KEY_Value, 2, 17) + 1, 49), raw(kp.record(2, 17) + 1, 49));
        // The failure is over; the edit, made for the last keypad's model, is dropped.
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Unsaved changes dropped: another keypad model was connected"));
        QCOMPARE(KeyVale_ModifyFlag[3], uchar(0));
        QVERIFY(w->ui->Read_Configuration->isEnabled());
    }

    // ---- the link follows the keypad that is open -------------------------

    void twoKeypadsWithTheSameIds()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &a = fakehid::plug();
        fakehid::Keypad &b = fakehid::plug();
        a.setModel(15, 3, 0);
        b.setModel(15, 3, 0);
        a.fillPattern(1);
        b.fillPattern(2);
        support::tick(*w, 2);
        QCOMPARE(fakehid::calls().lastOpenedPath, a.pathOf(0));

        // The other keypad still enumerates with the same ids: the open one
        // is gone all the same.
        a.unplug();
        support::tick(*w);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QCOMPARE(fakehid::calls().openHandles, 0);
        support::tick(*w, 2);
        QCOMPARE(fakehid::calls().lastOpenedPath, b.pathOf(0));
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(raw(record(PHY_KEY_Value, 1, 4) + 1, 49), raw(b.record(1, 4) + 1, 49));

        // View reaches the keypad now open.
        fakehid::clearWrites();
        w->ui->Read_Configuration->click();
        QCOMPARE(fakehid::writes().size(), size_t(3));
        for (const fakehid::Report &r : fakehid::writes())
            QCOMPARE(r.keypadId, b.id);
    }

    // Unplugged and plugged back in between two ticks: the keypad enumerates
    // at its old path, but the handle opened before is dead. The link closes
    // and opens the keypad again instead of failing every transfer for good.
    void replugBetweenTwoTicks()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 12);
        kp.fillPattern(4);
        kp.unplug();
        kp.replug();
        support::tick(*w);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QCOMPARE(fakehid::calls().openHandles, 0);
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(fakehid::calls().opens, 2);
        QCOMPARE(raw(record(PHY2_KEY_Value, 2, 7) + 1, 59), raw(kp.record(2, 7) + 1, 59));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));

        fakehid::clearWrites();
        w->ui->Read_Configuration->click();
        QCOMPARE(fakehid::sentReports().size(), size_t(3));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
    }

    // The search tries every interface-0 entry in id order until one opens.
    void searchOpensTheNextKeypadWhenOneFails()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &broken = fakehid::plug(0x1189, 0x8842);
        fakehid::Keypad &sameIds = fakehid::plug(0x1189, 0x8842);
        fakehid::Keypad &later = fakehid::plug(0x9A27, 0x8840);
        broken.openFails = true;
        sameIds.openFails = true;
        support::tick(*w);
        QCOMPARE(fakehid::calls().openFailures, 2);
        QCOMPARE(fakehid::calls().lastOpenedPath, later.pathOf(0));
        QCOMPARE(VID, quint16(0x9A27));
        QCOMPARE(PID, quint16(0x8840));
        QVERIFY(hid_info != nullptr);

        sameIds.openFails = false;
        later.unplug();
        support::tick(*w, 2);
        QCOMPARE(fakehid::calls().lastOpenedPath, sameIds.pathOf(0));
        QCOMPARE(VID, quint16(0x1189));
        QCOMPARE(PID, quint16(0x8842));
    }

    // ---- LED settings of newer keypads -------------------------------------

    void unsavedLedChangesSurvive()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 12);
        for (int layer = 0; layer < 3; ++layer) {
            kp.ledMode[layer] = uchar(layer + 1);
            for (int c = 0; c < 48; ++c)
                kp.ledColors[layer][c] = uchar(10 * layer + c);
        }
        openTab(*w, 3); // reads layer 1
        selectKey(*w, 2);
        button(*w, "LED_color_1")->click();
        const QByteArray chosen = raw(KeyBoard_KeyLed + 3, 3);
        QVERIFY(chosen != raw(kp.ledColors[0] + 3, 3));
        button(*w, "LED_Mode_5")->click();

        // Another layer and back, another page and back: the layer is read
        // again, and the user's colour and mode stay.
        w->ui->Layer2->click();
        w->ui->Layer1->click();
        openTab(*w, 0);
        openTab(*w, 3);
        QCOMPARE(raw(KeyBoard_KeyLed + 3, 3), chosen);
        QCOMPARE(int(RGB_LED_Md[0]), 5);
        QCOMPARE(raw(KeyBoard_KeyLed, 3), raw(kp.ledColors[0], 3));
        QCOMPARE(w->ui->LED_Mode_5->styleSheet(), QStringLiteral("color: #000000; background-color: white;"));

        // An LED read without a reply leaves layer 3 as it was, and unmarked;
        // the user is told that the page does not show the keypad's settings.
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
        kp.repliesBeforeSilence = 0;
        const QByteArray layer3 = raw(KeyBoard_KeyLed + 96, 48);
        w->ui->Layer3->click();
        QCOMPARE(raw(KeyBoard_KeyLed + 96, 48), layer3);
        QVERIFY(!Led_Layer_Marked(2));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), LedNoAnswer);
        support::tick(*w);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), LedNoAnswer);
        kp.repliesBeforeSilence = -1;

        fakehid::clearWrites();
        w->ui->download->click();
        QByteArray layer1 = request("03FEB00005");
        layer1.replace(5, 48, raw(kp.ledColors[0], 48));
        layer1.replace(8, 3, chosen);
        QByteArray layer2 = request("03FEB00102");
        layer2.replace(5, 48, raw(kp.ledColors[1], 48));
        // Layer 3 was never read from this keypad: it is not sent.
        QCOMPARE(sentBytes(), (QList<QByteArray>{layer1, layer2}));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
    }

    // A colour chosen on a layer the keypad did not answer for waits: the
    // save says it failed, and the colour goes out with the keypad's other
    // colours once the layer has been read.
    void ledChangeOnUnreadLayerWaitsForItsRead()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 12);
        for (int c = 0; c < 48; ++c)
            kp.ledColors[0][c] = uchar(200 - c);
        kp.repliesBeforeSilence = 0;
        openTab(*w, 3);
        QVERIFY(!Led_Layer_Marked(0));
        selectKey(*w, 1);
        button(*w, "LED_color_2")->click();
        const QByteArray chosen = raw(KeyBoard_KeyLed, 3);

        fakehid::clearWrites();
        w->ui->download->click();
        QVERIFY(sentBytes().isEmpty());
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("LED colours of layer 1 not saved: never read from the keypad"));
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), FailureStyle);
        QCOMPARE(int(RgbLED_Change_Flag), 1);

        kp.repliesBeforeSilence = -1;
        w->ui->Layer2->click();
        w->ui->Layer1->click();
        fakehid::clearWrites();
        w->ui->download->click();
        QByteArray layer1 = request("03FEB00000");
        layer1.replace(5, 48, raw(kp.ledColors[0], 48));
        layer1.replace(5, 3, chosen);
        QVERIFY(sentBytes().contains(layer1));
        QCOMPARE(int(RgbLED_Change_Flag), 0);
    }

    // ---- the banner --------------------------------------------------------

    // The poll sets the same text and style every tick: the banner is not
    // re-polished for it.
    void bannerNotRestyledByEveryTick()
    {
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        support::tick(*w);
        struct Counter : QObject
        {
            int styleChanges = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                styleChanges += e->type() == QEvent::StyleChange;
                return false;
            }
        } counter;
        w->ui->Dev_Sta_Dsp->installEventFilter(&counter);
        support::tick(*w, 10);
        QCOMPARE(counter.styleChanges, 0);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), QStringLiteral("color: rgb(255, 255, 255);"));
    }

    // Unplugged during a save: the failure is shown and held.
    void unpluggedDuringSave()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 12);
        for (int key : {2, 5, 9}) {
            record(PHY2_KEY_Value, 0, key)[8] = 0x04;
            w->Flag_KeyVale_Modify(0, uchar(key));
        }
        int writes = 0;
        fakehid::failWrites([&writes, &kp](int, const std::vector<unsigned char> &) {
            if (++writes == 2)
                kp.unplug();
            return false;
        });
        w->ui->download->click();
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), Failure);
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));
        support::tick(*w, 3);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), Failure);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
    }
};

QTEST_MAIN(TestSafety)
#include "test_safety.moc"
