// Which keypad the window believes it has: each keypad is read and written
// in its own generation's record layout, never in the one of the keypad
// before it, and a model chosen in the chooser is an older keypad's; a
// change belongs to the model of the picture it was made on; only what the
// user did is a change, not what the window loads into a control. The real
// window against the emulated keypad, at 1 ms a report.
#include "core/reports.h"
#include "dialogs/dialog1.h"
#include "editor/pages.h"
#include "layouts/layoutmath.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using support::button;
using support::raw;
using support::recordWrites;
using support::request;
using support::sentBytes;

namespace {

const QString Connected = QStringLiteral("Device Connect");
const QString Saved = QStringLiteral("Saved successfully");
const QString Dropped = QStringLiteral("Unsaved changes dropped: another keypad model was connected");
const QString Chosen = QStringLiteral("Unsaved changes dropped: another keypad model was chosen");
const QString KeysMissing = QStringLiteral("Unsaved changes dropped: keys this keypad does not have");
const QString NothingSaved = QStringLiteral("Writing to the keypad failed: nothing was saved, try again");

// A keypad that never answers the model query is asked twice, each time
// awaited until the line has been quiet QUIET_MS: this much pausing between
// polls is room enough for it.
constexpr int Silent_Link_Ms = 3 * QUIET_MS;

const QByteArray ModelQuery = request("03FBFBFB");
QByteArray olderRead(int layer) { return request("03FA0F030" + QByteArray::number(layer)); }
QByteArray newerRead(int layer) { return request("03FA19000" + QByteArray::number(layer)); }
const QByteArray SaveCommand = request("03FDFEFF");

QString banner(Widget &w) { return w.ui->Dev_Sta_Dsp->text(); }
void endHold(Widget &w) { QMetaObject::invokeMethod(&w, "onTimeupDestroy"); }
void choose(Widget &w, int id) { w.Model_Dialog->buttonGroup->button(id)->click(); }

// The keys (record numbers) of the record writes that went out.
QList<int> keysWritten()
{
    QList<int> keys;
    for (const QByteArray &r : recordWrites())
        keys << uchar(r[2]);
    return keys;
}

// The user gives `key` of layer 1 the letter on button `letter` of the basic page.
void giveKey(Widget &w, int key, const char *letter)
{
    w.Layer_Group->button(0)->click();
    support::openTab(w, 0);
    w.KeyButton_Group->button(key)->click();
    QTest::mouseClick(button(w, QString::fromLatin1(letter)), Qt::LeftButton);
}

QString caption(Widget &w, int key) { return button(w, QStringLiteral("pushButton_K%1").arg(key))->text(); }

fakehid::Keypad &plugSilent(uchar keys, uchar knobs)
{
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(keys, knobs, 0);
    kp.answersModel = false;
    return kp;
}

// Polls until the open keypad's first connection has run to its end.
void link(Widget &w)
{
    QVERIFY(support::tickUntilLinked(w, Silent_Link_Ms) >= 0);
}

// Key 1 of layer 1 of an older keypad holding B and then A: two bytes an
// entry, after the entry count.
const QByteArray OlderKey1BA = QByteArray::fromHex("03FD01010100000000000200050004");

} // namespace

class TestIdentity : public QObject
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
        fakehid::failWrites(nullptr);
        support::verifyLinkInvariants();
        delete log;
        log = nullptr;
    }

    // A keypad that never answers the model query is an older keypad, in
    // every run: read with the older request and written in the older
    // layout, whatever keypad came before it and whether or not the user
    // picks a model meanwhile.
    void silentKeypadIsOlder_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("choice"); // chooser button, 0: none
        for (const char *before : {"none", "newer", "older"}) {
            QTest::addRow("%s keypad before, no choice", before) << before << 0;
            QTest::addRow("%s keypad before, 5 keys chosen", before) << before << 2;
        }
    }
    void silentKeypadIsOlder()
    {
        QFETCH(QString, before);
        QFETCH(int, choice);
        auto w = support::makeWindow();
        if (before != "none") {
            fakehid::Keypad &first = before == "newer" ? support::connect(*w, 12, 2, 10) : support::connect(*w, 9, 3, 0);
            QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
            first.unplug();
            support::tick(*w);
        }
        fakehid::Keypad &silent = plugSilent(5, 0);
        // Key 1 holds B, as an older keypad stores it.
        memcpy(silent.record(0, 1), QByteArray::fromHex("FD0101010000000000010005").constData(), 12);
        fakehid::clearWrites();
        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());
        if (choice)
            choose(*w, choice);
        link(*w);
        QCOMPARE(sentBytes(), (QList<QByteArray>{ModelQuery, ModelQuery, olderRead(1), olderRead(2), olderRead(3)}));
        QCOMPARE(int(Cur_KeyBoard_KeyNum[2]), 0);
        QCOMPARE(int(KeyBoard_KeyNum[2]), 0);
        QVERIFY(!w->ui->Read_Configuration->isEnabled()); // its model is still not known
        QCOMPARE(caption(*w, 1), QStringLiteral("B"));

        giveKey(*w, 1, "pushButton_A");
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(sentBytes(), (QList<QByteArray>{request(OlderKey1BA.toHex()), SaveCommand}));
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(raw(silent.record(0, 1), 14), OlderKey1BA.mid(1));
    }

    // A newer keypad whose first model reply is lost is asked again before
    // it is taken for one that never answers: it is read and written as a
    // newer keypad, whatever keypad came before it. So is one that answers
    // after the silent keypad.
    void newerKeypadAskedAgain_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("intervalMs"); // the host's polls of the keypad
        QTest::addColumn<int>("phaseMs");    // when the first reply comes
        QTest::newRow("first in a run, reply lost") << "none" << true << 1 << 1;
        QTest::newRow("first in a run, reply lost, 10 ms a report") << "none" << true << 10 << 7;
        QTest::newRow("plugged in again, reply lost") << "itself" << true << 1 << 1;
        QTest::newRow("after an older keypad, reply lost") << "older" << true << 1 << 1;
        QTest::newRow("after the silent keypad, reply lost") << "silent" << true << 1 << 1;
        QTest::newRow("after the silent keypad, answering") << "silent" << false << 1 << 1;
        QTest::newRow("after the silent keypad, answering at 10 ms a report") << "silent" << false << 10 << 10;
    }
    void newerKeypadAskedAgain()
    {
        QFETCH(QString, before);
        QFETCH(bool, lost);
        QFETCH(int, intervalMs);
        QFETCH(int, phaseMs);
        auto w = support::makeWindow();
        fakehid::Keypad *kp = nullptr;
        if (before == "itself") {
            kp = &support::connect(*w, 12, 2, 10);
            kp->unplug();
            support::tick(*w);
            kp->replug();
        } else {
            if (before == "older") {
                support::connect(*w, 15, 3, 0).unplug();
                support::tick(*w);
            } else if (before == "silent") {
                fakehid::Keypad &silent = plugSilent(15, 3);
                link(*w);
                silent.unplug();
                support::tick(*w);
            }
            kp = &fakehid::plug();
            kp->setModel(12, 2, 10);
        }
        kp->intervalMs = intervalMs;
        kp->gridPhaseMs = phaseMs;
        if (lost)
            kp->dropReply = kp->repliesSent; // the model reply
        fakehid::clearWrites();
        support::tick(*w, 2);
        link(*w);
        QList<QByteArray> expected{ModelQuery};
        if (lost)
            expected << ModelQuery;
        expected << newerRead(1) << newerRead(2) << newerRead(3);
        QCOMPARE(sentBytes(), expected);
        QCOMPARE(raw(KeyBoard_KeyNum, 3), QByteArray::fromHex("0C020A"));
        QVERIFY(w->Model_Dialog->isHidden());
        QVERIFY(w->ui->Read_Configuration->isEnabled());

        giveKey(*w, 1, "pushButton_A");
        fakehid::clearWrites();
        w->ui->download->click();
        const QList<QByteArray> records = recordWrites();
        QCOMPARE(records.size(), 1);
        // Three bytes an entry: its delay, then the key.
        QVERIFY2(records[0].startsWith(QByteArray::fromHex("03FD01010100010000" "04")), records[0].toHex(' ').constData());
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(raw(kp->record(0, 1), 64), records[0].mid(1));
    }

    // A choice in the chooser is drawn at once, also while the window is
    // searching: an edit made before it, on the other picture, is dropped
    // and said, and one made after it belongs to the chosen model. Nothing
    // of a key the keypad lacks reaches it.
    void choiceWhileSearching_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("editBefore"); // key 15 given A on the 15+3 picture first
        QTest::addColumn<int>("keys");        // the keypad then plugged in
        QTest::addColumn<int>("knobs");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("kept");       // key 5's change survives
        QTest::newRow("5 keys, a 5-key keypad") << 2 << true << 5 << 0 << false << true;
        QTest::newRow("5 keys, the silent keypad again") << 2 << true << 15 << 3 << true << true;
        QTest::newRow("9 keys, a 9+3 keypad") << 6 << false << 9 << 3 << false << true;
        QTest::newRow("9 keys, a 12+2 keypad") << 6 << false << 12 << 2 << false << false;
    }
    void choiceWhileSearching()
    {
        QFETCH(int, choice);
        QFETCH(bool, editBefore);
        QFETCH(int, keys);
        QFETCH(int, knobs);
        QFETCH(bool, silent);
        QFETCH(bool, kept);
        auto w = support::makeWindow();
        fakehid::Keypad &first = plugSilent(15, 3);
        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());
        if (editBefore)
            giveKey(*w, 15, "pushButton_A");
        first.unplug();
        support::tick(*w);
        QVERIFY(!w->Model_Dialog->isHidden());

        choose(*w, choice);
        const int chosenKeys = choice == 2 ? 5 : 9;
        QCOMPARE(int(KeyBoard_KeyNum[0]), chosenKeys);
        QVERIFY(w->ui->pushButton_K15->isHidden());
        if (editBefore) {
            QCOMPARE(banner(*w), Chosen);
            endHold(*w);
        }
        giveKey(*w, 5, "pushButton_B");

        fakehid::Keypad *kp = &first;
        if (silent) {
            first.replug();
        } else {
            kp = &fakehid::plug();
            kp->setModel(uchar(keys), uchar(knobs), 0);
        }
        fakehid::clearWrites();
        support::tick(*w);
        link(*w);
        // A keypad that does not answer is asked for its model again.
        QCOMPARE(w->Model_Dialog->isHidden(), !silent);
        QCOMPARE(banner(*w), kept ? Connected : Dropped);
        if (!kept)
            endHold(*w);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(keysWritten(), kept ? QList<int>{5} : QList<int>{});
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(kp->record(0, 15)[3], uchar(0)); // never written
    }

    // The control: a choice with the silent keypad linked, then an edit.
    void choiceWhileSilentKeypadLinked()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &silent = plugSilent(15, 3);
        link(*w);
        choose(*w, 6); // 9 keys, 3 knobs
        support::tick(*w);
        QVERIFY(w->Model_Dialog->isHidden());
        giveKey(*w, 5, "pushButton_B");
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(keysWritten(), QList<int>{5});
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(silent.record(0, 5)[11], uchar(0x05)); // B, in the older layout
    }

    // A model chosen in the chooser is an older keypad's: an edit made after
    // the choice is recorded in the older layout and kept for the silent
    // keypad, whatever keypad was linked before and whether the choice came
    // in its wait or while searching. A newer keypad that answers the second
    // query instead is another model: the edit is dropped and said.
    void choiceIsAnOlderKeypad_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("choice");
        for (const char *before : {"no keypad", "a newer 12+2 keypad", "an older keypad, then a newer 12+2 one"}) {
            for (const char *when : {"in the wait", "while searching", "newer keypad answers again"})
                QTest::addRow("%s before, 6+2 %s", before, when) << before << when << 4;
        }
        // Only the variant tells this choice from the model drawn.
        QTest::newRow("a newer 12+2 keypad before, 12+2 in the wait") << "a newer 12+2 keypad" << "in the wait" << 1;
    }
    void choiceIsAnOlderKeypad()
    {
        QFETCH(QString, before);
        QFETCH(QString, when);
        QFETCH(int, choice);
        const Chooser_Model &chosen = *Chooser_Model_Of(choice);
        const QByteArray chosenModel = QByteArray() + char(chosen.keys) + char(chosen.knobs) + '\0';
        auto w = support::makeWindow();
        if (before.startsWith("an older keypad")) {
            // Its key 1 holds A: nothing of it may reach the silent keypad.
            fakehid::Keypad &older = fakehid::plug();
            older.setModel(9, 3, 0);
            memcpy(older.record(0, 1), QByteArray::fromHex("FD0101010000000000010004").constData(), 12);
            support::tick(*w, 2);
            QCOMPARE(caption(*w, 1), QStringLiteral("A"));
            older.unplug();
            support::tick(*w);
        }
        if (before != "no keypad") {
            support::connect(*w, 12, 2, 12).unplug();
            support::tick(*w);
            QCOMPARE(raw(KeyBoard_KeyNum, 3), QByteArray::fromHex("0C020C"));
        }
        const bool answers = when == "newer keypad answers again";
        fakehid::Keypad &kp = answers ? fakehid::plug() : plugSilent(chosen.keys, chosen.knobs);
        if (answers) {
            kp.setModel(12, 2, 12);
            kp.dropReply = kp.repliesSent; // the first model reply
        }
        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());
        if (when == "while searching") {
            kp.unplug();
            support::tick(*w);
            QVERIFY(!w->Model_Dialog->isHidden());
        }

        choose(*w, choice);
        QCOMPARE(raw(KeyBoard_KeyNum, 3), chosenModel);
        QVERIFY(!Is_New_Generation());
        QCOMPARE(caption(*w, 1), QStringLiteral("NULL"));
        giveKey(*w, 1, "pushButton_B");
        if (when == "while searching")
            kp.replug();
        fakehid::clearWrites();
        support::tick(*w);
        link(*w);
        QCOMPARE(banner(*w), answers ? Dropped : Connected);
        if (answers) {
            endHold(*w);
            QCOMPARE(raw(KeyBoard_KeyNum, 3), QByteArray::fromHex("0C020C"));
        } else {
            QCOMPARE(raw(KeyBoard_KeyNum, 3), chosenModel);
        }
        QCOMPARE(caption(*w, 1), answers ? QStringLiteral("NULL") : QStringLiteral("B"));

        fakehid::clearWrites();
        w->ui->download->click();
        const QByteArray olderKey1B = request("03FD010101" "0000" "000000" "01" "0005");
        QCOMPARE(sentBytes(), answers ? QList<QByteArray>{} : (QList<QByteArray>{olderKey1B, SaveCommand}));
        QCOMPARE(raw(kp.record(0, 1), 12), answers ? QByteArray(12, '\0') : olderKey1B.mid(1, 12));
    }

    // A choice on the RGB page of a newer keypad turns it into the older
    // keypads' page, which edits the layer's LED record and no key: the key
    // is let go and the slots lose their LED colours.
    void choiceOnNewerRgbPage()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &newer = support::connect(*w, 12, 2, 12);
        support::openTab(*w, 3);
        w->KeyButton_Group->button(2)->click();
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("LED_color_3")), Qt::LeftButton);
        newer.unplug();
        support::tick(*w);
        plugSilent(6, 2);
        support::tick(*w, 2);
        QVERIFY(w->ui->pushButton_K2->styleSheet() != Key_Style()); // the colour the user gave it
        choose(*w, 4);
        QCOMPARE(int(Select_PHY_Key), 0);
        for (int key = 1; key <= 6; ++key)
            QCOMPARE(w->KeyButton_Group->button(key)->styleSheet(), Key_Style());
    }

    // Whatever flagged it, a record of a slot the picture does not have is
    // not sent: it is dropped and said, never passed over under "Saved
    // successfully". (A hidden slot's button, clicked from code, stands for
    // any such path.) After a failed write, the failure is said first.
    void saveSendsOnlyKeysShown_data()
    {
        QTest::addColumn<bool>("writeFails");
        QTest::newRow("written") << false;
        QTest::newRow("a write fails") << true;
    }
    void saveSendsOnlyKeysShown()
    {
        QFETCH(bool, writeFails);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 12);
        QVERIFY(w->ui->pushButton_K14->isHidden());
        giveKey(*w, 3, "pushButton_B");
        const QByteArray shown14 = raw(Key_Record_At(PHY2_KEY_Value, 0, 14), RECORD_SIZE);
        giveKey(*w, 14, "pushButton_A");
        fakehid::clearWrites();
        if (writeFails)
            fakehid::failWritesAfter(0);
        w->ui->download->click();
        QCOMPARE(keysWritten(), writeFails ? QList<int>{} : QList<int>{3});
        QCOMPARE(raw(Key_Record_At(PHY2_KEY_Value, 0, 14), RECORD_SIZE), shown14);
        QCOMPARE(kp.record(0, 14)[3], uchar(0));
        if (writeFails) {
            QCOMPARE(banner(*w), NothingSaved);
            endHold(*w);
        }
        QCOMPARE(banner(*w), KeysMissing);
        QVERIFY(log->lines.contains(QStringLiteral("record 14 of layer 0: no such key on this keypad, not sent")));

        // Nothing of it is left for the next Save.
        endHold(*w);
        fakehid::failWrites(nullptr);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(keysWritten(), writeFails ? QList<int>{3} : QList<int>{});
        QCOMPARE(banner(*w), Saved);
    }

    // Delays the delay page loads into its boxes change nothing: nothing of
    // the key reaches the next keypad, and nothing is said dropped for it.
    // A delay the user sets stays a change of theirs.
    void loadedDelaysAreNoChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sameModel");
        for (bool same : {true, false}) {
            const char *next = same ? "another unit" : "another model";
            QTest::addRow("key selected on the page, %s", next) << "select" << same;
            QTest::addRow("page opened with the key selected, %s", next) << "open" << same;
            QTest::addRow("delay set by the user, %s", next) << "user" << same;
        }
    }
    void loadedDelaysAreNoChange()
    {
        QFETCH(QString, how);
        QFETCH(bool, sameModel);
        auto w = support::makeWindow();
        fakehid::Keypad &first = fakehid::plug();
        first.setModel(12, 2, 12);
        // Key 5 of layer 1: A after a 300 ms delay.
        memcpy(first.record(0, 5), QByteArray::fromHex("FD0501010001012C04").constData(), 9);
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));

        if (how == "open") {
            w->KeyButton_Group->button(5)->click();
            support::openTab(*w, 5);
        } else {
            support::openTab(*w, 5);
            w->KeyButton_Group->button(5)->click();
        }
        QCOMPARE(delay_spinBoxes[0]->value(), 300);
        QCOMPARE(delay_spinBoxes[1]->value(), DELAY_ENTRY_FLOOR);
        if (how == "user")
            delay_spinBoxes[0]->setValue(1000);

        first.unplug();
        support::tick(*w);
        fakehid::Keypad &next = fakehid::plug();
        next.setModel(12, 2, sameModel ? 12 : 11);
        fakehid::clearWrites();
        support::tick(*w);
        link(*w);
        const bool userChanged = how == "user";
        QCOMPARE(banner(*w), userChanged && !sameModel ? Dropped : Connected);
        endHold(*w);

        giveKey(*w, 3, "pushButton_B");
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        const bool keyFiveSent = userChanged && sameModel;
        QCOMPARE(keysWritten(), keyFiveSent ? (QList<int>{3, 5}) : QList<int>{3});
        if (keyFiveSent)
            QCOMPARE(raw(next.record(0, 5) + 5, 4), QByteArray::fromHex("0103E804")); // 1000 ms, then A
        else
            QCOMPARE(next.record(0, 5)[3], uchar(0));
    }
};

QTEST_MAIN(TestIdentity)
#include "test_identity.moc"
