// "Try again" end to end: changes that have not reached the keypad survive
// a reconnection of the same model and go out with the next Save; a keypad
// of another model drops them and says so. And the failure texts of a View
// that sent nothing and of a keypad still busy with an earlier request.
// The real window against the emulated keypad, at 1 ms a report.
#include "core/banner.h"
#include "core/reports.h"
#include "dialogs/dialog1.h"
#include "editor/pages.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using support::request;
using support::sentBytes;
using support::button;
using support::raw;

namespace {

const QString Connected = QStringLiteral("Device Connect");
const QString Saved = QStringLiteral("Saved successfully");
const QString Dropped = QStringLiteral("Unsaved changes dropped: another keypad model was connected");
const QString DroppedCn = QStringLiteral("未保存的更改已丢弃：连接了其他型号的设备");
const QString Chosen = QStringLiteral("Unsaved changes dropped: another keypad model was chosen");
const QString ChosenCn = QStringLiteral("未保存的更改已丢弃：选择了其他型号的设备");
const QString NothingSaved = QStringLiteral("Writing to the keypad failed: nothing was saved, try again");
const QString SomeNotSaved = QStringLiteral("Writing to the keypad failed: some settings not saved, try again");
const QString NoAnswer = QStringLiteral("Keypad did not answer in time: nothing was read");
const QString LedNoAnswer = QStringLiteral("Keypad did not answer in time: LED settings not read");
const QString Red = QStringLiteral("color: rgb(220, 0, 0);");

uchar flagOf(int layer, int key) { return KeyVale_ModifyFlag[layer * RECORDS_PER_LAYER + key]; }
QString banner(Widget &w) { return w.ui->Dev_Sta_Dsp->text(); }
QByteArray table() { return raw(Active_Key_Table(), TABLE_SIZE); }

// Every record the keypad stores, bytes 0..63.
QByteArray keypadRecords(fakehid::Keypad &kp) { return raw(kp.records, sizeof kp.records); }

// A keypad with recognisable records, key 3 holding nothing on every layer
// (so that a key can be added to it), which commits record writes only with
// the save command and loses the others when it restarts.
fakehid::Keypad &plugKeypad(uchar keys, uchar knobs, uchar variant)
{
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(keys, knobs, variant);
    kp.fillPattern(5);
    for (int layer = 0; layer < 3; ++layer) {
        memset(kp.record(layer, 3), 0, fakehid::kRecordBytes);
        const unsigned char header[4] = {0xFD, 3, uchar(layer + 1), 1};
        memcpy(kp.record(layer, 3), header, sizeof header);
    }
    kp.commitsOnSave = true;
    return kp;
}

// The user gives `key` of `layer` the letter on `letter`, a button of the
// basic page.
void giveKey(Widget &w, int layer, int key, QPushButton *letter)
{
    w.Layer_Group->button(layer)->click();
    w.KeyButton_Group->button(key)->click();
    w.ui->tabWidget->setCurrentIndex(0);
    QTest::mouseClick(letter, Qt::LeftButton);
}

// The user gives key 3 of `layer` the letter B.
void giveKey3B(Widget &w, int layer) { giveKey(w, layer, 3, w.ui->pushButton_B); }

// The caption `key` shows on `layer`.
QString keyCaption(Widget &w, int layer, int key)
{
    w.Layer_Group->button(layer)->click();
    return w.Key_Slot_Button(key)->text();
}

QString key3Caption(Widget &w, int layer) { return keyCaption(w, layer, 3); }

// The write of the Save numbered `at` (from 0) finds the keypad restarting:
// it fails, and so do the writes after it on the dead handle. The keypad is
// back at once, as `variant` (the same model unless changed).
void restartAtWrite(fakehid::Keypad &kp, int at, int keys = -1, int knobs = -1, int variant = -1)
{
    const int index = int(fakehid::writes().size()) + at;
    fakehid::failWrites([&kp, index, keys, knobs, variant](int i, const std::vector<unsigned char> &) {
        if (i != index)
            return false;
        kp.unplug();
        if (variant >= 0)
            kp.setModel(uchar(keys), uchar(knobs), uchar(variant));
        kp.replug();
        return true;
    });
}

// Polls until the window has noticed the restart and linked the keypad again.
void relink(Widget &w)
{
    support::tick(w); // the dead handle is noticed
    QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
    fakehid::failWrites(nullptr);
    QVERIFY(support::tickUntilLinked(w) >= 0);
}

// A keypad of the model with records other than plugKeypad's (key 3 holds
// an assignment), which also commits only with the save command.
fakehid::Keypad &plugOtherUnit(uchar keys, uchar knobs, uchar variant)
{
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(keys, knobs, variant);
    kp.fillPattern(9);
    kp.commitsOnSave = true;
    return kp;
}

// Whether every record a layer read of `kp` fills shows the keypad's own
// bytes, except the records in `except` (layer * 60 + key).
bool showsKeypadRecords(fakehid::Keypad &kp, const QList<int> &except = {})
{
    const bool newer = kp.isNewer();
    const int last = newer ? 59 : 49;
    for (int layer = 0; layer < 3; ++layer) {
        for (int key : Layer_Read_Order(newer ? 25 : 15, newer ? 0 : 3, newer)) {
            if (except.contains(layer * RECORDS_PER_LAYER + key))
                continue;
            QByteArray expected = raw(kp.record(layer, key) + 1, last);
            expected[0] = char(key);
            expected[1] = char(layer + 1);
            if (raw(Key_Record_At(Active_Key_Table(), layer, key) + 1, last) != expected) {
                qWarning("record %d of layer %d is not the keypad's", key, layer + 1);
                return false;
            }
        }
    }
    return true;
}

bool noFlags()
{
    for (uchar flag : KeyVale_ModifyFlag) {
        if (flag)
            return false;
    }
    return true;
}

// The user picks a model in the chooser: 1 is 12 keys and 2 knobs, 6 is 9
// keys and 3 knobs.
void choose(Widget &w, int id)
{
    w.Model_Dialog->buttonGroup->button(id)->click();
}

// A row of an older and one of a newer keypad, by its variant byte.
void generationRows()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("older") << 0;
    QTest::newRow("newer") << 12;
}

// The user gives key 5 of layer 1 a C and saves: `sent` gets the Save's
// reports, one record ahead of key 5's and the save command after them.
void saveKey5C(Widget &w, QList<QByteArray> &sent)
{
    giveKey(w, 0, 5, w.ui->pushButton_C);
    fakehid::clearWrites();
    w.ui->download->click();
    QCOMPARE(banner(w), Saved);
    sent = sentBytes();
    QCOMPARE(sent.size(), 3);
    QVERIFY(sent[1].startsWith(QByteArray::fromHex("03FD050101")));
    QCOMPARE(sent[2], request("03FDFEFF"));
}

int recordWrites(const QList<QByteArray> &sent)
{
    int n = 0;
    for (const QByteArray &r : sent)
        n += r.startsWith(QByteArray::fromHex("03FD")) && !r.startsWith(QByteArray::fromHex("03FDFEFF"));
    return n;
}

} // namespace

class TestRetry : public QObject
{
    Q_OBJECT

    support::LogCapture *log = nullptr; // keeps the program's debug lines off the console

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
        fakehid::failWrites(nullptr);
        support::verifyLinkInvariants();
    }

    // Key 3 gets B on layers 1 and 2; the keypad restarts during the Save and
    // is back at once as the same model. After the reconnection the changes
    // are still shown and flagged, and the next Save leaves the keypad as a
    // Save without the restart does.
    void restartDuringSave_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("restartAt"); // the Save's write that finds the keypad restarting
        QTest::addColumn<bool>("layer1Committed");
        QTest::addColumn<QString>("text");
        // Older: record of layer 1, save, record of layer 2, save.
        QTest::newRow("older, at the first save command") << 0 << 1 << false << NothingSaved;
        QTest::newRow("older, at layer 2's record") << 0 << 2 << true << SomeNotSaved;
        QTest::newRow("older, at the last save command") << 0 << 3 << true << SomeNotSaved;
        // Newer: both records, then one save command.
        QTest::newRow("newer, at layer 2's record") << 12 << 1 << false << NothingSaved;
        QTest::newRow("newer, at the save command") << 12 << 2 << false << NothingSaved;
    }
    void restartDuringSave()
    {
        QFETCH(int, variant);
        QFETCH(int, restartAt);
        QFETCH(bool, layer1Committed);
        QFETCH(QString, text);
        const bool newer = variant >= 10;
        const uchar keys = newer ? 12 : 15, knobs = newer ? 2 : 3;

        // The keypad after the same Save without the restart.
        QByteArray expected;
        {
            auto w = support::makeWindow();
            fakehid::Keypad &kp = plugKeypad(keys, knobs, uchar(variant));
            support::tick(*w, 2);
            giveKey3B(*w, 0);
            giveKey3B(*w, 1);
            w->ui->download->click();
            QCOMPARE(banner(*w), Saved);
            expected = keypadRecords(kp);
        }
        support::resetAll();

        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugKeypad(keys, knobs, uchar(variant));
        support::tick(*w, 2);
        const QByteArray untouched = keypadRecords(kp);
        QVERIFY(expected != untouched);
        giveKey3B(*w, 0);
        giveKey3B(*w, 1);
        restartAtWrite(kp, restartAt);
        w->ui->download->click();
        QCOMPARE(banner(*w), text);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        QCOMPARE(flagOf(0, 3), uchar(!layer1Committed));
        QCOMPARE(flagOf(1, 3), uchar(1));
        // What was not committed is lost.
        QCOMPARE(raw(kp.record(1, 3), 64), untouched.mid((1 * 60 + 3) * 64, 64));

        relink(*w);
        QCOMPARE(banner(*w), Connected);
        QCOMPARE(flagOf(0, 3), uchar(!layer1Committed));
        QCOMPARE(flagOf(1, 3), uchar(1));
        QCOMPARE(key3Caption(*w, 0), QStringLiteral("B"));
        QCOMPARE(key3Caption(*w, 1), QStringLiteral("B"));
        QCOMPARE(key3Caption(*w, 2), QStringLiteral("NULL"));

        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(recordWrites(sentBytes()), layer1Committed ? 1 : 2);
        QCOMPARE(keypadRecords(kp), expected);
        QVERIFY(kp.uncommitted.empty());
        for (uchar flag : KeyVale_ModifyFlag)
            QCOMPARE(flag, uchar(0));
    }

    // The keypad comes back as another model: the changes are dropped, the
    // banner says so, and the next Save writes nothing.
    void restartAsAnotherModel_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QList<int>>("before"); // keys, knobs, variant
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("rgbPage"); // open as the keypad comes back: its LED settings are read too
        QTest::addColumn<QString>("text");
        const QList<int> newer{12, 2, 12}, older{15, 3, 0};
        QTest::newRow("newer to older") << 1 << newer << older << false << Dropped;
        QTest::newRow("newer to older, Chinese") << 0 << newer << older << false << DroppedCn;
        QTest::newRow("older to newer, same keys and knobs") << 1 << QList<int>{12, 2, 0} << newer << false << Dropped;
        QTest::newRow("newer, another variant") << 1 << newer << QList<int>{12, 2, 10} << false << Dropped;
        QTest::newRow("newer, another variant, RGB page") << 1 << newer << QList<int>{12, 2, 10} << true << Dropped;
    }
    void restartAsAnotherModel()
    {
        QFETCH(int, lang);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(bool, rgbPage);
        QFETCH(QString, text);
        auto w = support::makeWindow();
        w->Lang_Mode = lang;
        fakehid::Keypad &kp = plugKeypad(uchar(before[0]), uchar(before[1]), uchar(before[2]));
        support::tick(*w, 2);
        giveKey3B(*w, 0);
        giveKey3B(*w, 1);
        const bool newerBefore = before[2] >= 10;
        if (newerBefore) {
            // An LED colour too, on the layer read from the keypad.
            support::openTab(*w, 3);
            w->KeyButton_Group->button(2)->click();
            QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
            QVERIFY(Led_Layer_Changed(1)); // layer 2 is shown
            if (!rgbPage)
                support::openTab(*w, 0);
        }
        restartAtWrite(kp, 0, after[0], after[1], after[2]);
        w->ui->download->click();
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        const QByteArray onKeypad = keypadRecords(kp);

        relink(*w);
        QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), (QByteArray() + char(after[0]) + char(after[1]) + char(after[2])));
        QCOMPARE(banner(*w), text);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1)); // held against the poll's connect text
        for (uchar flag : KeyVale_ModifyFlag)
            QCOMPARE(flag, uchar(0));
        QCOMPARE(RgbLED_Change_Flag, uchar(0));
        for (int layer = 0; layer < 3; ++layer)
            QVERIFY(!Led_Layer_Changed(layer));
        QCOMPARE(Led_Layer_Marked(1), rgbPage);
        // The store holds the keypad's records.
        const int last = after[2] >= 10 ? 59 : 49;
        QCOMPARE(raw(Key_Record_At(Active_Key_Table(), 0, 3) + 1, last), raw(kp.record(0, 3) + 1, last));
        QCOMPARE(key3Caption(*w, 1), QStringLiteral("NULL"));

        fakehid::clearWrites();
        w->ui->download->click();
        QVERIFY(fakehid::writes().empty());
        QCOMPARE(keypadRecords(kp), onKeypad);
    }

    // Changes made with no keypad linked, on the model chosen in the
    // chooser: kept for a keypad of that model, dropped for another.
    void changesBeforeAnyKeypad_data()
    {
        QTest::addColumn<bool>("choose");  // 12 keys, 2 knobs picked in the chooser; else the default picture
        QTest::addColumn<int>("variant"); // of the keypad that connects, with the keys and knobs shown
        QTest::addColumn<bool>("kept");
        QTest::newRow("the chosen model") << true << 0 << true;
        QTest::newRow("the chosen keys and knobs, newer") << true << 12 << false;
        QTest::newRow("the default picture's model") << false << 0 << true;
        QTest::newRow("the default picture's keys and knobs, newer") << false << 10 << false;
    }
    void changesBeforeAnyKeypad()
    {
        QFETCH(bool, choose);
        QFETCH(int, variant);
        QFETCH(bool, kept);
        auto w = support::makeWindow();
        if (choose) {
            w->Model_Dialog->show();
            QMetaObject::invokeMethod(w->Model_Dialog, "on_changeButtonGroup", Q_ARG(int, 1)); // 12 keys, 2 knobs
            QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), QByteArray::fromHex("0C0200"));
        }
        giveKey3B(*w, 0);
        giveKey3B(*w, 1);
        QCOMPARE(flagOf(0, 3), uchar(1));
        QVERIFY(fakehid::writes().empty());

        const uchar keys = choose ? 12 : 15, knobs = choose ? 2 : 3;
        fakehid::Keypad &kp = plugKeypad(keys, knobs, uchar(variant));
        const QByteArray untouched = keypadRecords(kp);
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(banner(*w), kept ? Connected : Dropped);
        QCOMPARE(flagOf(0, 3), uchar(kept));
        QCOMPARE(flagOf(1, 3), uchar(kept));
        QCOMPARE(key3Caption(*w, 0), kept ? QStringLiteral("B") : QStringLiteral("NULL"));
        QCOMPARE(key3Caption(*w, 1), kept ? QStringLiteral("B") : QStringLiteral("NULL"));

        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        if (!kept) {
            QVERIFY(fakehid::writes().empty());
            QCOMPARE(keypadRecords(kp), untouched);
            return;
        }
        const QList<QByteArray> expected{request("03FD03010100000000000100" "05"), request("03FDFEFF"),
                                         request("03FD03020100000000000100" "05"), request("03FDFEFF")};
        QCOMPARE(sentBytes(), expected);
        QCOMPARE(raw(kp.record(1, 3), 13), expected[2].mid(1, 13));
    }

    // A first connection that fails keeps the changes, shown and flagged,
    // for the next one that succeeds.
    void failedFirstConnectionKeepsChanges_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("model reply twice") << "twice" << QStringLiteral("Keypad replies out of step: nothing was read");
        QTest::newRow("model query not written") << "not written" << QStringLiteral("Writing to the keypad failed: nothing was read");
    }
    void failedFirstConnectionKeepsChanges()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        auto w = support::makeWindow();
        fakehid::Keypad &first = plugKeypad(12, 2, 12);
        support::tick(*w, 2);
        giveKey3B(*w, 0);
        giveKey3B(*w, 1);
        first.unplug();
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        const QByteArray changed = table();

        fakehid::Keypad &kp = plugKeypad(12, 2, 12);
        if (fault == "twice") {
            kp.duplicateReply = 0;
        } else {
            bool failed = false;
            fakehid::failWrites([failed](int, const std::vector<unsigned char> &b) mutable {
                const bool fail = !failed && b[1] == 0xFB;
                failed = failed || fail;
                return fail;
            });
        }
        fakehid::clearWrites();
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QCOMPARE(banner(*w), text);
        QCOMPARE(flagOf(0, 3), uchar(1));
        QCOMPARE(flagOf(1, 3), uchar(1));
        for (int layer = 0; layer < 2; ++layer) {
            const int at = layer * LAYER_STRIDE + 3 * RECORD_SIZE;
            QCOMPARE(table().mid(at, RECORD_SIZE), changed.mid(at, RECORD_SIZE));
        }
        QCOMPARE(button(*w, "pushButton_K3")->text(), QStringLiteral("B")); // layer 2 is shown
        w->ui->download->click();
        QCOMPARE(banner(*w), QStringLiteral("Keypad model not known yet: nothing was saved"));

        // Asked again, the keypad answers: the changes go over its records.
        fakehid::failWrites(nullptr);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(banner(*w), Connected);
        QCOMPARE(key3Caption(*w, 0), QStringLiteral("B"));
        QCOMPARE(raw(Key_Record_At(PHY2_KEY_Value, 0, 7) + 1, 59), raw(kp.record(0, 7) + 1, 59));
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(sentBytes(), (QList<QByteArray>{request("03FD0301010001000005"), request("03FD0302010001000005"),
                                                 request("03FDFEFF")}));
        QCOMPARE(raw(kp.record(1, 3), 9), QByteArray::fromHex("FD0302010001000005"));
    }

    // LED settings changed and not written survive a reconnection of the
    // same model: laid over the layer read from this keypad, held back for a
    // layer not read yet, and written once it has been read.
    void ledChangesSurviveReconnection()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugKeypad(12, 2, 12);
        support::tick(*w, 2);
        support::openTab(*w, 3); // reads layer 1's LED settings
        w->KeyButton_Group->button(2)->click();
        QTest::mouseClick(button(*w, "LED_color_2"), Qt::LeftButton);
        const QByteArray colour = raw(KeyBoard_KeyLed + 3, 3);
        QVERIFY(colour != raw(kp.ledColors[0] + 3, 3));
        w->Layer_Group->button(1)->click(); // reads layer 2's
        QTest::mouseClick(button(*w, "LED_Mode_4"), Qt::LeftButton);
        QVERIFY(kp.ledMode[1] != 4);
        w->Layer_Group->button(0)->click();

        // The keypad restarts before anything was saved, and is back at once.
        kp.unplug();
        kp.replug();
        relink(*w);
        QVERIFY(support::tickUntil(*w, [] { return Led_Layer_Marked(0); }, 3000) >= 0); // the RGB page reads layer 1
        QCOMPARE(RgbLED_Change_Flag, uchar(1));
        QVERIFY(!Led_Layer_Marked(1));
        QCOMPARE(raw(KeyBoard_KeyLed + 3, 3), colour);
        QCOMPARE(raw(KeyBoard_KeyLed + 6, 42), raw(kp.ledColors[0] + 6, 42));
        QCOMPARE(w->ui->pushButton_K2->styleSheet(), QStringLiteral("background-color: rgb(%1, %2, %3);")
                                                         .arg(uchar(colour[0]))
                                                         .arg(uchar(colour[1]))
                                                         .arg(uchar(colour[2])));

        // Layer 2 has not been read from this keypad: its change waits.
        const uchar mode1 = kp.ledMode[0];
        const QByteArray layer2 = raw(kp.ledColors[1], 48);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(sentBytes().size(), 1);
        QCOMPARE(banner(*w), QStringLiteral("LED colours of layer 2 not saved: never read from the keypad"));
        QCOMPARE(raw(kp.ledColors[0] + 3, 3), colour);
        QCOMPARE(kp.ledMode[0], mode1);
        QVERIFY(kp.ledMode[1] != 4);
        QCOMPARE(RgbLED_Change_Flag, uchar(1));

        w->Layer_Group->button(1)->click(); // reads layer 2 from this keypad
        QVERIFY(Led_Layer_Marked(1));
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(kp.ledMode[1], uchar(4));
        QCOMPARE(raw(kp.ledColors[1], 48), layer2);
        QCOMPARE(RgbLED_Change_Flag, uchar(0));
    }

    // Older keypads keep a layer's LED settings in its record 0, which no
    // read fills: one the user changed survives a restart of the keypad too.
    void olderLedRecordSurvivesReconnection()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugKeypad(15, 3, 0);
        support::tick(*w, 2);
        support::openTab(*w, 3);
        QTest::mouseClick(button(*w, "LED_Mode_3"), Qt::LeftButton);
        QCOMPARE(flagOf(0, 0), uchar(1));
        const QByteArray led = raw(Key_Record_At(PHY_KEY_Value, 0, 0), 50);

        kp.unplug();
        kp.replug();
        relink(*w);
        QCOMPARE(flagOf(0, 0), uchar(1));
        QCOMPARE(raw(Key_Record_At(PHY_KEY_Value, 0, 0), 50), led);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(sentBytes(), (QList<QByteArray>{request("03" + led.toHex()), request("03FDFEFF")}));
        QCOMPARE(int(kp.record(0, 0)[11]), 0x53); // mode 3, colour 5
    }

    // A View puts the keypad's own records back on screen: what the user had
    // changed in them is over, though Save still sends them. Another unit
    // plugged in afterwards gets none of the first one's records, and a
    // keypad of another model drops nothing.
    void viewEndsTheChange_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("clearAll"); // else key 3 of layer 1 gets B
        QTest::addColumn<bool>("otherModel");
        for (int variant : {0, 12}) {
            const char *gen = variant ? "newer" : "older";
            QTest::addRow("%s, key 3, another unit", gen) << variant << false << false;
            QTest::addRow("%s, Clear All, another unit", gen) << variant << true << false;
            QTest::addRow("%s, key 3, another model", gen) << variant << false << true;
            QTest::addRow("%s, Clear All, another model", gen) << variant << true << true;
        }
    }
    void viewEndsTheChange()
    {
        QFETCH(int, variant);
        QFETCH(bool, clearAll);
        QFETCH(bool, otherModel);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();
        fakehid::Keypad &first = plugKeypad(newer ? 12 : 15, newer ? 2 : 3, uchar(variant));
        support::tick(*w, 2);
        if (clearAll) {
            w->Layer_Group->button(0)->click();
            w->ui->cancel_2->click();
        } else {
            giveKey3B(*w, 0);
        }
        QCOMPARE(flagOf(0, 3), uchar(1));
        w->ui->Read_Configuration->click();
        QCOMPARE(banner(*w), Connected);
        QVERIFY(showsKeypadRecords(first));
        QCOMPARE(key3Caption(*w, 0), QStringLiteral("NULL"));
        QCOMPARE(flagOf(0, 3), uchar(1)); // Save would send it again

        first.unplug();
        support::tick(*w);
        const bool secondNewer = otherModel ? !newer : newer;
        fakehid::Keypad &second = plugOtherUnit(secondNewer ? 12 : 15, secondNewer ? 2 : 3, secondNewer ? 12 : 0);
        const QByteArray untouched = keypadRecords(second);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(banner(*w), Connected);
        QVERIFY(showsKeypadRecords(second));
        QVERIFY(key3Caption(*w, 0) != QStringLiteral("NULL"));
        QVERIFY(noFlags());

        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        QVERIFY(fakehid::writes().empty());
        QCOMPARE(keypadRecords(second), untouched);
    }

    // A keypad that holds record writes until a save command: key 3's write
    // went through, its save command did not. A View shows the keypad's own
    // key 3 again; Save then stores that key 3, over the write still held,
    // with the user's key 5.
    void refusedSaveCommandThenView_data() { generationRows(); }
    void refusedSaveCommandThenView()
    {
        QFETCH(int, variant);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugKeypad(newer ? 12 : 15, newer ? 2 : 3, uchar(variant));
        support::tick(*w, 2);
        const QByteArray key3 = raw(kp.record(0, 3), 64);
        giveKey3B(*w, 0);
        fakehid::failWrites([](int, const std::vector<unsigned char> &b) { return b[1] == 0xFD && b[2] == 0xFE; });
        w->ui->download->click();
        QCOMPARE(banner(*w), NothingSaved);
        QCOMPARE(int(kp.uncommitted.size()), 1);
        fakehid::failWrites(nullptr);

        w->ui->Read_Configuration->click();
        QCOMPARE(key3Caption(*w, 0), QStringLiteral("NULL"));
        w->KeyButton_Group->button(5)->click();
        QTest::mouseClick(w->ui->pushButton_C, Qt::LeftButton);
        const QByteArray key5 = raw(Key_Record_At(Active_Key_Table(), 0, 5), newer ? 64 : 50);
        QVERIFY(key5 != raw(kp.record(0, 5), key5.size()));

        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(raw(kp.record(0, 3), 64), key3);
        QCOMPARE(raw(kp.record(0, 5), key5.size()), key5);
        QVERIFY(kp.uncommitted.empty());
        QVERIFY(noFlags());
    }

    // A keypad that never answers its model, and holds record writes until
    // a save command: the user's B on a key holding C went out, the save
    // command after it did not, so the keypad may still hold the write. A
    // model picked in the chooser drops the change, and the key shows C
    // again; the next Save, of the user's C on key 5, sends the key's C too,
    // ahead of the save command that would otherwise store the B. So the
    // keypad ends holding what the window shows, also when the key is off
    // the chosen picture, and when layer 2's save command has already
    // stored the B.
    void refusedSaveCommandThenChoice_data()
    {
        QTest::addColumn<int>("choice"); // chooser button: 6 is 9 keys and 3 knobs, 1 is 12 keys and 2 knobs
        QTest::addColumn<int>("key");    // of layer 1, given B
        QTest::addColumn<bool>("layer2"); // the Save also gives key 3 of layer 2 a B, whose save command goes out
        QTest::newRow("9 keys chosen") << 6 << 3 << false;
        QTest::newRow("12 keys chosen") << 1 << 3 << false;
        QTest::newRow("9 keys chosen, the key off its picture") << 6 << 12 << false;
        QTest::newRow("12 keys chosen, layer 2's save command stored the B") << 1 << 3 << true;
    }
    void refusedSaveCommandThenChoice()
    {
        QFETCH(int, choice);
        QFETCH(int, key);
        QFETCH(bool, layer2);
        // Record `k` of `layer` (1..3) in the older layout: an entry count
        // and the entries, two bytes each.
        auto olderKey = [](int k, int layer, const char *entries) {
            return request("03FD" + QByteArray::number(k, 16).rightJustified(2, '0') + "0" + QByteArray::number(layer)
                           + "01" + "0000000000" + entries);
        };
        const QByteArray keyC = olderKey(key, 1, "01" "0006"), key5C = olderKey(5, 1, "01" "0006");
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugOtherUnit(15, 3, 0);
        kp.answersModel = false;
        // The key holds C on every layer, key 5 nothing.
        for (int layer = 1; layer <= 3; ++layer) {
            memcpy(kp.record(layer - 1, key), olderKey(key, layer, "01" "0006").constData() + 1, fakehid::kRecordBytes);
            memcpy(kp.record(layer - 1, 5), olderKey(5, layer, "").constData() + 1, fakehid::kRecordBytes);
        }
        QVERIFY(support::tickUntilLinked(*w, 3 * QUIET_MS) >= 0);
        QVERIFY(!w->Model_Dialog->isHidden());
        QCOMPARE(keyCaption(*w, 0, key), QStringLiteral("C"));
        const QByteArray before = keypadRecords(kp);

        giveKey(*w, 0, key, w->ui->pushButton_B);
        if (layer2)
            giveKey3B(*w, 1);
        auto saveCommands = std::make_shared<int>(0);
        fakehid::failWrites([saveCommands](int, const std::vector<unsigned char> &b) {
            return b[1] == 0xFD && b[2] == 0xFE && (*saveCommands)++ == 0;
        });
        fakehid::clearWrites();
        w->ui->download->click();
        fakehid::failWrites(nullptr);
        QCOMPARE(banner(*w), layer2 ? SomeNotSaved : NothingSaved);
        const QList<QByteArray> written = support::recordWrites();
        QCOMPARE(written.size(), layer2 ? 2 : 1);
        QCOMPARE(written[0], olderKey(key, 1, "02" "0006" "0005")); // C, then B
        if (layer2)
            QCOMPARE(written[1], olderKey(3, 2, "02" "0006" "0005"));
        QCOMPARE(int(kp.uncommitted.size()), layer2 ? 0 : 1);
        if (layer2)
            QCOMPARE(raw(kp.record(0, key), 64), written[0].mid(1, 64)); // stored by layer 2's save command
        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy"); // its time is over

        choose(*w, choice);
        QCOMPARE(banner(*w), Chosen);
        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy");
        support::tick(*w); // lays the chosen model out
        QVERIFY(w->Model_Dialog->isHidden());
        const bool onPicture = key != 12;
        QCOMPARE(!w->Key_Slot_Button(key)->isHidden(), onPicture);
        if (onPicture)
            QCOMPARE(keyCaption(*w, 0, key), QStringLiteral("C"));
        giveKey(*w, 0, 5, w->ui->pushButton_C);

        fakehid::clearWrites();
        log->lines.clear();
        {
            support::ProgramLogOn logOn;
            w->ui->download->click();
        }
        QCOMPARE(banner(*w), Saved);
        // The debug log says what becomes of the key the picture lacks.
        if (!onPicture)
            QVERIFY(log->lines.contains(
                QStringLiteral("record 12 of layer 0: no such key on this keypad, sent as the keypad gave it, over a pending write")));
        // Records go out in key order, the layer's save command after them.
        QCOMPARE(sentBytes(), key < 5 ? (QList<QByteArray>{keyC, key5C, request("03FDFEFF")})
                                      : (QList<QByteArray>{key5C, keyC, request("03FDFEFF")}));
        QByteArray expected = before;
        expected.replace(5 * 64, 64, key5C.mid(1, 64));
        if (layer2)
            expected.replace((60 + 3) * 64, 64, written[1].mid(1, 64));
        QCOMPARE(keypadRecords(kp), expected);
        QVERIFY(kp.uncommitted.empty());
        if (onPicture)
            QCOMPARE(keyCaption(*w, 0, key), QStringLiteral("C"));
        QCOMPARE(keyCaption(*w, 0, 5), QStringLiteral("C"));
        if (layer2)
            QCOMPARE(keyCaption(*w, 1, 3), QStringLiteral("CB"));
        QVERIFY(noFlags());
    }

    // As above, but the keypad then misses a poll, keeping its power and
    // the write it holds, and the window opens it again: the next Save, of
    // key 5's C, sends key 3 as this read of the keypad gave it, ahead of
    // the save command that would otherwise store the B.
    void reopenKeepsOwedWrite_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("choice"); // the keypad never answers its model: a model chosen ends the change, not a View
        QTest::newRow("older, View") << 0 << false;
        QTest::newRow("older, another model chosen") << 0 << true;
        QTest::newRow("newer, View") << 12 << false;
    }
    void reopenKeepsOwedWrite()
    {
        QFETCH(int, variant);
        QFETCH(bool, choice);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugKeypad(newer ? 12 : 15, newer ? 2 : 3, uchar(variant));
        kp.answersModel = !choice;
        QVERIFY(support::tickUntilLinked(*w, 3 * QUIET_MS) >= 0);
        const QByteArray before = keypadRecords(kp);
        giveKey3B(*w, 0);
        fakehid::failWrites([](int, const std::vector<unsigned char> &b) { return b[1] == 0xFD && b[2] == 0xFE; });
        w->ui->download->click();
        fakehid::failWrites(nullptr);
        QCOMPARE(banner(*w), NothingSaved);
        QCOMPARE(int(kp.uncommitted.size()), 1);
        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy");

        if (choice) {
            choose(*w, 1); // 12 keys and 2 knobs: key 3 is on the picture
            QCOMPARE(banner(*w), Chosen);
            QMetaObject::invokeMethod(w.get(), "onTimeupDestroy");
            support::tick(*w);
            QVERIFY(w->Model_Dialog->isHidden());
        } else {
            w->ui->Read_Configuration->click();
        }
        QCOMPARE(key3Caption(*w, 0), QStringLiteral("NULL"));

        kp.unplug(true);
        kp.replug();
        support::tick(*w); // the dead handle is noticed
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QVERIFY(support::tickUntilLinked(*w, 3 * QUIET_MS) >= 0);
        QCOMPARE(int(kp.uncommitted.size()), 1); // the B, still pending
        QCOMPARE(key3Caption(*w, 0), QStringLiteral("NULL"));
        QList<QByteArray> sent;
        saveKey5C(*w, sent);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(sent[0], request("03FD030101")); // key 3 as the keypad holds it
        QByteArray expected = before;
        expected.replace(5 * 64, 64, sent[1].mid(1, 64));
        QCOMPARE(keypadRecords(kp), expected);
        QVERIFY(kp.uncommitted.empty());
        QVERIFY(showsKeypadRecords(kp));
        QCOMPARE(key3Caption(*w, 0), QStringLiteral("NULL"));
        QCOMPARE(keyCaption(*w, 0, 5), QStringLiteral("C"));
        QVERIFY(noFlags());
    }

    // A keypad that never answers its model and holds record writes until a
    // save command; the user's change went out, its save command did not,
    // and the window never read the keypad's own record: an older keypad's
    // LED record, which no read fills, or key 3 of a keypad that sent none
    // of its layers. Another model chosen cannot put back what the keypad
    // holds: the change stays, shown, and the next Save sends it with key
    // 5's C, so the keypad ends with what the window shows. No key record 0
    // goes out.
    void owedChangeNeverReadStays_data()
    {
        QTest::addColumn<bool>("led"); // else key 3 of a keypad silent for its reads
        QTest::newRow("older LED record") << true;
        QTest::newRow("key of a layer not read") << false;
    }
    void owedChangeNeverReadStays()
    {
        QFETCH(bool, led);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugKeypad(15, 3, 0);
        kp.answersModel = false;
        if (!led)
            kp.repliesBeforeSilence = 0;
        QVERIFY(support::tickUntilLinked(*w, 3 * QUIET_MS) >= 0);
        QVERIFY(!w->Model_Dialog->isHidden());
        if (!led)
            QVERIFY(support::tickUntil(*w, [&] { return w->Link.Owed_Replies() == 0; }, 3 * QUIET_MS) >= 0);
        const QByteArray before = keypadRecords(kp);

        if (led) {
            support::openTab(*w, 3);
            QTest::mouseClick(button(*w, "LED_Mode_3"), Qt::LeftButton);
        } else {
            giveKey3B(*w, 0);
        }
        const int index = led ? 0 : 3;
        const QByteArray change = raw(Key_Record_At(PHY_KEY_Value, 0, index), 50);
        fakehid::failWrites([](int, const std::vector<unsigned char> &b) { return b[1] == 0xFD && b[2] == 0xFE; });
        fakehid::clearWrites();
        w->ui->download->click();
        fakehid::failWrites(nullptr);
        QCOMPARE(banner(*w), NothingSaved);
        QCOMPARE(sentBytes().size(), 1); // the record, not its save command
        QCOMPARE(sentBytes().value(0), request("03" + change.toHex()));
        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy");

        choose(*w, 1); // 12 keys and 2 knobs
        QVERIFY(banner(*w) != Chosen); // nothing was dropped
        support::tick(*w);
        QVERIFY(w->Model_Dialog->isHidden());
        QCOMPARE(raw(Key_Record_At(PHY_KEY_Value, 0, index), 50), change);
        if (!led)
            QCOMPARE(key3Caption(*w, 0), QStringLiteral("B"));
        support::openTab(*w, 0);
        QList<QByteArray> sent;
        saveKey5C(*w, sent);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(sent[0], request("03" + change.toHex()));
        for (const QByteArray &r : sent)
            QVERIFY2(!r.startsWith(QByteArray::fromHex("03FD00")), "a key record 0 went to an older keypad");
        QByteArray expected = before;
        expected.replace(index * 64, 64, request(change.toHex()).left(64));
        expected.replace(5 * 64, 64, sent[1].mid(1, 64));
        QCOMPARE(keypadRecords(kp), expected);
        QVERIFY(kp.uncommitted.empty());
        if (led)
            QVERIFY(showsKeypadRecords(kp)); // and record 0 holds what the keypad's does
        else
            QCOMPARE(key3Caption(*w, 0), QStringLiteral("B"));
        QCOMPARE(keyCaption(*w, 0, 5), QStringLiteral("C"));
        QVERIFY(noFlags());
    }

    // Clear All on keys that were empty already is still the user's change:
    // another unit of the model gets its keys cleared too.
    void clearAllOnEmptyKeys_data() { generationRows(); }
    void clearAllOnEmptyKeys()
    {
        QFETCH(int, variant);
        const bool newer = variant >= 10;
        const uchar keys = newer ? 12 : 15, knobs = newer ? 2 : 3;
        auto w = support::makeWindow();
        fakehid::Keypad &blank = fakehid::plug();
        blank.setModel(keys, knobs, uchar(variant));
        support::tick(*w, 2);
        const QByteArray before = table();
        w->Layer_Group->button(0)->click();
        w->ui->cancel_2->click();
        for (int key = 1; key <= 25; ++key) {
            if (!w->Key_Slot_Button(key)->isHidden())
                QCOMPARE(table().mid(key * RECORD_SIZE, RECORD_SIZE), before.mid(key * RECORD_SIZE, RECORD_SIZE));
        }

        blank.unplug();
        support::tick(*w);
        fakehid::Keypad &kp = plugOtherUnit(keys, knobs, uchar(variant));
        const QByteArray untouched = keypadRecords(kp);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(banner(*w), Connected);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);

        const int last = newer ? 59 : 49;
        QByteArray expected = untouched;
        int cleared = 0;
        for (int key = 1; key <= 25; ++key) {
            if (w->Key_Slot_Button(key)->isHidden())
                continue;
            ++cleared;
            const int at = key * 64;
            QCOMPARE(raw(kp.record(0, key) + 4, last - 3), QByteArray(last - 3, '\0'));
            expected.replace(at, 64, raw(kp.record(0, key), 64));
        }
        QVERIFY(cleared >= keys);
        QCOMPARE(keypadRecords(kp), expected); // nothing else
    }

    // A change belongs to the model shown when it was made: a choice of
    // another model in the chooser drops it, with a keypad linked or not;
    // a choice of the same model keeps it.
    void chooserChoiceDropsChanges_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("keys"); // of the keypad edited, which has 3 knobs and is older
        QTest::addColumn<bool>("linked"); // the silent keypad is read as the model shown before the choice
        QTest::addColumn<QString>("text");
        QTest::newRow("chosen while searching") << 1 << 15 << false << Chosen;
        QTest::newRow("chosen while searching, Chinese") << 0 << 15 << false << ChosenCn;
        QTest::newRow("chosen with the silent keypad linked") << 1 << 15 << true << Chosen;
        QTest::newRow("the same model chosen") << 1 << 9 << false << QString();
    }
    void chooserChoiceDropsChanges()
    {
        QFETCH(int, lang);
        QFETCH(int, keys);
        QFETCH(bool, linked);
        QFETCH(QString, text);
        const bool kept = text.isEmpty();
        auto w = support::makeWindow();
        w->Lang_Mode = lang;
        fakehid::Keypad &first = plugKeypad(uchar(keys), 3, 0);
        support::tick(*w, 2);
        w->Layer_Group->button(0)->click();
        w->KeyButton_Group->button(5)->click();
        QTest::mouseClick(w->ui->pushButton_B, Qt::LeftButton);
        QCOMPARE(flagOf(0, 5), uchar(1));
        first.unplug();
        support::tick(*w);

        fakehid::Keypad &silent = plugOtherUnit(uchar(keys), 3, 0);
        silent.answersModel = false;
        const QByteArray silentRecords = keypadRecords(silent);
        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());
        if (linked) {
            QVERIFY(support::tickUntilLinked(*w) >= 0); // read as the model shown
            QCOMPARE(button(*w, "pushButton_K5")->text(), QStringLiteral("B"));
        } else {
            silent.unplug();
            support::tick(*w);
        }

        choose(*w, 6); // 9 keys, 3 knobs
        if (kept) {
            QVERIFY(banner(*w) != Chosen);
            QCOMPARE(flagOf(0, 5), uchar(1));
        } else {
            QCOMPARE(banner(*w), text);
            QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
            QVERIFY(noFlags());
            QMetaObject::invokeMethod(w.get(), "onTimeupDestroy"); // its time is over
        }
        if (linked) {
            support::tick(*w); // lays the chosen model out
            QVERIFY(w->Model_Dialog->isHidden());
            // Key 5 shows the silent keypad's own record again.
            QVERIFY(showsKeypadRecords(silent));
            fakehid::clearWrites();
            w->ui->download->click();
            QCOMPARE(banner(*w), Saved);
            QVERIFY(fakehid::writes().empty());
            QCOMPARE(keypadRecords(silent), silentRecords);
            return;
        }

        fakehid::Keypad &kp = plugOtherUnit(9, 3, 0);
        const QByteArray untouched = keypadRecords(kp);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(banner(*w), lang == 1 ? Connected : QStringLiteral("设备已连接")); // nothing more to drop
        QCOMPARE(button(*w, "pushButton_K5")->text() == QLatin1String("B"), kept);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), lang == 1 ? Saved : QStringLiteral("保存成功"));
        QCOMPARE(recordWrites(sentBytes()), kept ? 1 : 0);
        QCOMPARE(keypadRecords(kp).mid(5 * 64, 64) != untouched.mid(5 * 64, 64), kept);
        QCOMPARE(keypadRecords(kp).mid(6 * 64), untouched.mid(6 * 64));
    }

    // A choice in the chooser changes nothing of what the keypad holds: a
    // newer keypad whose first model reply was lost, picked as another model
    // meanwhile, is read as the model it then reports, and an LED layer
    // read from it is written at the next Save.
    void chooserChoiceKeepsLedLayersRead()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &first = plugKeypad(12, 2, 12);
        support::tick(*w, 2);
        first.unplug();
        support::tick(*w);
        fakehid::Keypad &kp = plugOtherUnit(12, 2, 12);
        kp.dropReply = 0; // the model reply
        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());
        choose(*w, 2); // 5 keys, no knob: nothing was pending
        QCOMPARE(int(KeyBoard_KeyNum[0]), 5);
        support::openTab(*w, 3);
        QVERIFY(support::tickUntilLinked(*w, 3 * QUIET_MS) >= 0); // asked again, answered
        QCOMPARE(raw(KeyBoard_KeyNum, 3), QByteArray::fromHex("0C020C"));
        QVERIFY(Led_Layer_Marked(0));
        QCOMPARE(banner(*w), Connected);
        w->KeyButton_Group->button(1)->click();
        QTest::mouseClick(button(*w, "LED_color_1"), Qt::LeftButton);
        const QByteArray colour = raw(KeyBoard_KeyLed, 3);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(banner(*w), Saved);
        QCOMPARE(raw(kp.ledColors[0], 3), colour);
        QCOMPARE(raw(kp.ledColors[0] + 3, 45), raw(KeyBoard_KeyLed + 3, 45));
    }

    // A keypad of another model whose first layer read goes out of step:
    // the failure is said first, and the drop once its time is over.
    void failedReadThenDrop_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("dropped");
        QTest::newRow("English") << 1 << "Keypad replies out of step: nothing was read" << Dropped;
        QTest::newRow("Chinese") << 0 << "设备应答错乱：未读取任何设置" << DroppedCn;
    }
    void failedReadThenDrop()
    {
        QFETCH(int, lang);
        QFETCH(QString, failure);
        QFETCH(QString, dropped);
        auto w = support::makeWindow();
        w->Lang_Mode = lang;
        fakehid::Keypad &first = plugKeypad(12, 2, 12);
        support::tick(*w, 2);
        giveKey3B(*w, 0);
        first.unplug();
        support::tick(*w);

        fakehid::Keypad &kp = plugOtherUnit(15, 3, 0);
        kp.duplicateReply = 1; // the first reply of the first layer read; reply 0 is the model's
        const QByteArray untouched = keypadRecords(kp);
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(banner(*w), failure);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        QVERIFY(noFlags());
        support::tick(*w);
        QCOMPARE(banner(*w), failure); // held against the poll

        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy"); // its time is over
        QCOMPARE(banner(*w), dropped);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));
        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy");
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(0)); // said once
        support::tick(*w);
        QVERIFY(banner(*w) != dropped);

        fakehid::clearWrites();
        w->ui->download->click();
        QVERIFY(fakehid::writes().empty());
        QCOMPARE(keypadRecords(kp), untouched);
    }

    // A View whose every layer request fails to go out read nothing; with
    // one layer read, not every layer.
    void viewWithNoRequestSent_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("failedLayers"); // bit L-1: layer L's request fails
        QTest::addColumn<QString>("text");
        QTest::newRow("older, none sent") << 0 << 1 << 7 << "Writing to the keypad failed: nothing was read";
        QTest::newRow("newer, none sent") << 12 << 1 << 7 << "Writing to the keypad failed: nothing was read";
        QTest::newRow("newer, none sent, Chinese") << 12 << 0 << 7 << "写入设备失败：未读取任何设置";
        QTest::newRow("newer, only layer 3 sent") << 12 << 1 << 3 << "Writing to the keypad failed: not every layer was read";
    }
    void viewWithNoRequestSent()
    {
        QFETCH(int, variant);
        QFETCH(int, lang);
        QFETCH(int, failedLayers);
        QFETCH(QString, text);
        auto w = support::makeWindow();
        w->Lang_Mode = lang;
        fakehid::Keypad &kp = plugKeypad(variant >= 10 ? 12 : 15, variant >= 10 ? 2 : 3, uchar(variant));
        support::tick(*w, 2);
        kp.fillPattern(9);
        const QByteArray before = table();
        fakehid::clearWrites();
        fakehid::failWrites([failedLayers](int, const std::vector<unsigned char> &b) {
            return b[1] == 0xFA && b[4] >= 1 && b[4] <= 3 && (failedLayers & (1 << (b[4] - 1)));
        });
        w->ui->Read_Configuration->click();
        QCOMPARE(banner(*w), text);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        const int stride = LAYER_STRIDE;
        for (int layer = 0; layer < 3; ++layer) {
            const bool read = !(failedLayers & (1 << layer));
            QCOMPARE(table().mid(layer * stride, stride) == before.mid(layer * stride, stride), !read);
        }
        QCOMPARE(int(fakehid::sentReports().size()), 3 - qPopulationCount(uint(failedLayers)));
    }

    // A keypad answering every 900 ms: View gives up at the bound; View
    // again at once, and an LED read, find its replies still coming.
    void slowKeypadStillBusy_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("ledBusy");
        QTest::newRow("English") << 1 << "Keypad busy: nothing was read" << "Keypad busy: LED settings not read";
        QTest::newRow("Chinese") << 0 << "设备忙：未读取任何设置" << "设备忙：未读取LED设置";
    }
    void slowKeypadStillBusy()
    {
        QFETCH(int, lang);
        QFETCH(QString, busy);
        QFETCH(QString, ledBusy);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugKeypad(12, 2, 12);
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        kp.fillPattern(9);
        kp.intervalMs = 900;
        const QByteArray before = table();
        const QByteArray ledBefore = raw(KeyBoard_KeyLed, sizeof KeyBoard_KeyLed);

        w->ui->Read_Configuration->click();
        QCOMPARE(banner(*w), NoAnswer); // in English: the language changes below
        QVERIFY(table() == before);
        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy");
        w->Lang_Mode = lang;

        // What the keypad still owes decides: whether a reply came while it
        // was waited for, and whether the request went out at all (only once
        // every owed reply had come, which takes a minute).
        auto outcome = [](size_t firstRead, size_t firstWrite, const QString &busyText, const QString &unanswered) {
            bool came = false, sent = false;
            for (size_t i = firstRead; i < fakehid::reads().size(); ++i)
                came = came || fakehid::reads()[i].result == REPLY_SIZE;
            for (size_t i = firstWrite; i < fakehid::writes().size(); ++i)
                sent = sent || fakehid::writes()[i].bytes[1] == 0xFA;
            return sent ? QString() : came ? busyText : unanswered;
        };
        size_t reads = fakehid::reads().size(), writes = fakehid::writes().size();
        w->ui->Read_Configuration->click();
        QString expected = outcome(reads, writes, busy, lang == 1 ? NoAnswer : QStringLiteral("设备未及时应答：未读取任何设置"));
        if (!expected.isEmpty())
            QCOMPARE(banner(*w), expected);
        else
            QVERIFY(banner(*w) != busy);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), Red);
        QVERIFY(table() == before);
        QMetaObject::invokeMethod(w.get(), "onTimeupDestroy");

        reads = fakehid::reads().size();
        writes = fakehid::writes().size();
        support::openTab(*w, 3); // the LED read of layer 1
        expected = outcome(reads, writes, ledBusy, lang == 1 ? LedNoAnswer : QStringLiteral("设备未及时应答：未读取LED设置"));
        if (!expected.isEmpty())
            QCOMPARE(banner(*w), expected);
        else
            QVERIFY(banner(*w) != ledBusy);
        QVERIFY(!Led_Layer_Marked(0));
        QCOMPARE(raw(KeyBoard_KeyLed, sizeof KeyBoard_KeyLed), ledBefore);
    }
};

QTEST_MAIN(TestRetry)
#include "test_retry.moc"
