// Editing in the real window: layers, the clears, key selection, page
// buttons resolved through their texts, the editor tabs and the language
// switch; end to end against the emulated keypad.
#include "support.h"

#include "ui_widget.h"

#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <map>

using support::raw;

namespace {

// Stylesheets are compared as exact strings, so any change in spacing or order breaks the frame
// tests. The selected form only adds the 4-pixel border.
const QString Key_Slot_Style =
    "QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:10px;color:#FFFFFF;}";
const QString Selected_Key_Slot_Style =
    "QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:10px;color:#FFFFFF;border:4px solid #e1e100;}";
// The chosen layer button and the other two swap background and text colours.
const QString Layer_Chosen = "QPushButton{background-color: #FFFFFF;color:#383838;}";
const QString Layer_Other = "QPushButton{background-color: #383838;color:#FFFFFF;}";

uchar *record(uchar *table, int layer, int key) { return Key_Record_At(table, layer, key); }
// The flags form one flat array, indexed layer * RECORDS_PER_LAYER + key.
uchar flagOf(int layer, int key) { return KeyVale_ModifyFlag[layer * RECORDS_PER_LAYER + key]; }
// The tests only ever see flags of 0 or 1, so the sum counts the records marked to be sent at the
// next save.
int flagCount()
{
    int n = 0;
    for (uchar f : KeyVale_ModifyFlag)
        n += f;
    return n;
}

// "3=01 8=F1" -> {3: 0x01, 8: 0xF1}
std::map<int, uchar> bytesOf(const QString &pairs)
{
    std::map<int, uchar> out;
    // Indexes are decimal and values are hex, so "11=0C" puts 0x0C at byte 11. An empty string
    // gives an empty map, which the dispatch rows use for "nothing before".
    for (const QString &item : pairs.split(' ', Qt::SkipEmptyParts)) {
        const QStringList kv = item.split('=');
        out[kv[0].toInt()] = uchar(kv[1].toUInt(nullptr, 16));
    }
    return out;
}

// Only the listed bytes are written; every other byte of the record keeps its value.
void putBytes(uchar *rec, const QString &pairs)
{
    for (const auto &kv : bytesOf(pairs))
        rec[kv.first] = kv.second;
}

// Slots and delay boxes are found by object name, pushButton_K<n> and delay_spinBox_<n>.
QPushButton *slot(Widget &w, int n) { return w.findChild<QPushButton *>(QStringLiteral("pushButton_K%1").arg(n)); }
QSpinBox *delayBox(Widget &w, int n) { return w.findChild<QSpinBox *>(QStringLiteral("delay_spinBox_%1").arg(n)); }

// A page button by object name, with its page made current first.
QPushButton *pageButton(Widget &w, const QString &name)
{
    // The button is searched for across every page. Making its page current fires currentChanged,
    // which sets Select_PHY_Key_Mode (see pageActionTypes), so the later click acts under that
    // page's action type.
    auto *button = w.ui->tabWidget->findChild<QPushButton *>(name);
    for (int i = 0; i < w.ui->tabWidget->count(); ++i) {
        if (button && w.ui->tabWidget->widget(i)->isAncestorOf(button))
            w.ui->tabWidget->setCurrentIndex(i);
    }
    return button;
}

void clickSlot(Widget &w, int n) { QTest::mouseClick(slot(w, n), Qt::LeftButton); }

// Changing a box's value can store into the selected key's newer record (see clearSelectedKey), so
// the tests call this before selecting.
void setAllDelayBoxes(Widget &w, int value)
{
    for (int n = 1; n <= 18; ++n)
        delayBox(w, n)->setValue(value);
}

// Hex is expanded and then padded with zeros to 65 bytes; for example, wire("03FDFEFF") gives 4
// bytes followed by 61 zeros.
QByteArray wire(const QString &hex, int total = 65)
{
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    bytes.append(QByteArray(total - bytes.size(), '\0'));
    return bytes;
}

QByteArray bytesOfReport(const fakehid::Report &r)
{
    return raw(r.bytes.data(), int(r.bytes.size()));
}

// Variant 0 stands for the older generation and 12 for the newer; these tests treat a variant of
// 10 or more as newer.
void generationRows()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("older") << 0;
    QTest::newRow("newer") << 12;
}

} // namespace

class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    // Tables, flags, the selection and the action type are all globals, so each case starts from a
    // reset.
    void init() { support::resetAll(); }

    void layerButtonSwitchesLayer_data();
    void layerButtonSwitchesLayer();
    void layerChangeOnNewerRgbPageReadsThatLayersLeds();

    void clearSelectedKey_data();
    void clearSelectedKey();
    void clearWithoutSelectionChangesNoRecord();
    void clearAllZeroesAndFlagsTheLayer_data();
    void clearAllZeroesAndFlagsTheLayer();
    void clearAllReachesTheKeypad_data();
    void clearAllReachesTheKeypad();

    void keyClickSelects_data();
    void keyClickSelects();
    void keyClickOnDelayPageLoadsDelays();
    void frameOperations();

    void pageReleaseWritesRecord_data();
    void pageReleaseWritesRecord();
    void releaseWithoutSelectedKeyWritesNothing();
    void fullRecordKeepsItsCaption();
    void delayPageReleaseIsSwallowedAndButtonComesUp();
    void newerRgbPageReleasePassesThrough();
    void olderLedButtonsWriteOnlyTheLedRecord();
    void gestureButtonsAssignInBothLanguages();

    void pageActionTypes_data();
    void pageActionTypes();
    void leavingRgbPageRestoresFrames_data();
    void leavingRgbPageRestoresFrames();
    void enteringDelayPageSetsRanges();
    void otherGenerationOnOpenRgbPageResetsSelection();
    void mousePageFollowsVariant_data();
    void mousePageFollowsVariant();
    void languageSwitch();

    void assignAndSaveThroughTheWindow_data();
    void assignAndSaveThroughTheWindow();
};

// ---------------------------------------------------------------- layers

void TestEditing::layerButtonSwitchesLayer_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("layer 1") << 0;
    QTest::newRow("layer 2") << 1;
    QTest::newRow("layer 3") << 2;
}

void TestEditing::layerButtonSwitchesLayer()
{
    QFETCH(int, index);
    auto w = support::makeWindow();
    // Key 3 holds "A", "B", "C" on the three layers (older layout).
    for (int layer = 0; layer < 3; ++layer)
        putBytes(record(PHY_KEY_Value, layer, 3), QStringLiteral("3=01 9=01 11=%1").arg(4 + layer, 2, 16, QChar('0')));
    // Key 5 is selected first so the test can see the layer switch drop the selection.
    clickSlot(*w, 5);
    QCOMPARE(int(Select_PHY_Key), 5);

    QPushButton *const layers[3] = {w->ui->Layer1, w->ui->Layer2, w->ui->Layer3};
    QTest::mouseClick(layers[index], Qt::LeftButton);

    QCOMPARE(int(Select_PHY_Key_Layer), index);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(layers[i]->styleSheet(), i == index ? Layer_Chosen : Layer_Other);
    QCOMPARE(int(Select_PHY_Key), 0);
    QCOMPARE(w->ui->pushButton_SeleKey->text(), QStringLiteral("NULL"));
    QCOMPARE(w->ui->lineEdit->toPlainText(), QString());
    QCOMPARE(slot(*w, 3)->text(), QString(QChar('A' + index)));
    // Slot 4's record holds nothing, so it shows NULL.
    QCOMPARE(slot(*w, 4)->text(), QStringLiteral("NULL"));
}

void TestEditing::layerChangeOnNewerRgbPageReadsThatLayersLeds()
{
    auto w = support::makeWindow();
    // Links an emulated keypad with 12 keys, 2 knobs and variant 10, which is the newer
    // generation.
    support::connect(*w, 12, 2, 10);

    fakehid::clearWrites();
    QTest::mouseClick(w->ui->Layer2, Qt::LeftButton);
    QVERIFY(fakehid::writes().empty()); // basic keys page: the store only

    w->ui->tabWidget->setCurrentIndex(3);
    fakehid::clearWrites();
    // On tab 3, the RGB page, the same kind of click sends exactly one report.
    QTest::mouseClick(w->ui->Layer3, Qt::LeftButton);
    QCOMPARE(int(fakehid::writes().size()), 1);
    QCOMPARE(bytesOfReport(fakehid::writes()[0]), wire("03FAB002"));
}

// ---------------------------------------------------------------- clears

void TestEditing::clearSelectedKey_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("boxesAt50");
    QTest::newRow("older, boxes above 50") << 0 << false;
    QTest::newRow("older, boxes at 50") << 0 << true;
    QTest::newRow("newer, boxes above 50") << 12 << false;
    QTest::newRow("newer, boxes at 50") << 12 << true;
}

void TestEditing::clearSelectedKey()
{
    QFETCH(int, variant);
    QFETCH(bool, boxesAt50);
    auto w = support::makeWindow();
    // The variant is set directly, with no keypad linked.
    Cur_KeyBoard_KeyNum[2] = uchar(variant);

    QTest::mouseClick(w->ui->Layer2, Qt::LeftButton);
    for (uchar *table : {PHY_KEY_Value, PHY2_KEY_Value}) {
        uchar *rec = record(table, 1, 5);
        memset(rec + 3, 0xAA, 62);
        rec[3] = 2;
    }
    // The boxes show the key's delays: a delay of 50 or less as 50.
    for (int k = 1; boxesAt50 && k < 18; ++k)
        Set_Entry_Delay(record(PHY2_KEY_Value, 1, 5), k, 20);
    clickSlot(*w, 5);
    QCOMPARE(delayBox(*w, 2)->value(), boxesAt50 ? 50 : 6000);
    // Fake captions, so the test can see the clear reset them.
    slot(*w, 5)->setText("Mute");
    w->ui->lineEdit->setText("Mute");
    QCOMPARE(flagCount(), 0);

    QTest::mouseClick(w->ui->cancel, Qt::LeftButton);

    const uchar *older = record(PHY_KEY_Value, 1, 5);
    const uchar *newer = record(PHY2_KEY_Value, 1, 5);
    for (const uchar *rec : {older, newer}) {
        QCOMPARE(int(rec[3]), 2); // the header stays, action type included
        QCOMPARE(int(rec[64]), 0xAA);
    }
    QCOMPARE(int(record(Active_Key_Table(), 1, 5)[1]), 5);
    for (int i = 4; i < 64; ++i)
        QCOMPARE(int(older[i]), 0);
    // The delay spin boxes store into the newer record as they move.
    for (int k = 0; k < 18; ++k) {
        const int delay = (newer[6 + 3 * k] << 8) | newer[7 + 3 * k];
        QCOMPARE(delay, k == 0 || boxesAt50 ? 0 : 50);
        QCOMPARE(int(newer[8 + 3 * k]), 0);
    }
    QCOMPARE(int(newer[4]), 0);
    QCOMPARE(int(newer[5]), 0);
    for (int i = 60; i < 64; ++i)
        QCOMPARE(int(newer[i]), 0);

    // Exactly one record is flagged, layer index 1 key 5, whichever generation is active.
    QCOMPARE(int(flagOf(1, 5)), 1);
    QCOMPARE(flagCount(), 1);
    QCOMPARE(slot(*w, 5)->text(), QStringLiteral("NULL"));
    QCOMPARE(w->ui->lineEdit->toPlainText(), QString());
    QCOMPARE(delayBox(*w, 1)->value(), 0);
    for (int n = 2; n <= 18; ++n)
        QCOMPARE(delayBox(*w, n)->value(), 50);
}

void TestEditing::clearWithoutSelectionChangesNoRecord()
{
    auto w = support::makeWindow();
    // Older keypad on its RGB page: the layer's LED record is record 0.
    w->ui->tabWidget->setCurrentIndex(3);
    putBytes(record(PHY_KEY_Value, 0, 0), "0=FE 1=B0 2=01 3=08 9=01 11=52");
    putBytes(record(PHY2_KEY_Value, 0, 0), "5=03 8=04");
    // Both whole tables are captured so any stray write fails the comparison.
    const QByteArray before = raw(PHY_KEY_Value, TABLE_SIZE) + raw(PHY2_KEY_Value, TABLE_SIZE);
    w->ui->lineEdit->setText("LED Mode2   Cyan");

    QTest::mouseClick(w->ui->cancel, Qt::LeftButton);

    QVERIFY(raw(PHY_KEY_Value, TABLE_SIZE) + raw(PHY2_KEY_Value, TABLE_SIZE) == before);
    QCOMPARE(flagCount(), 0);
    // The layer's LED record and its text stay.
    QCOMPARE(w->ui->lineEdit->toPlainText(), QStringLiteral("LED Mode2   Cyan"));
}

void TestEditing::clearAllZeroesAndFlagsTheLayer_data() { generationRows(); }

void TestEditing::clearAllZeroesAndFlagsTheLayer()
{
    QFETCH(int, variant);
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = uchar(variant);
    // Layer3 is layer index 2.
    QTest::mouseClick(w->ui->Layer3, Qt::LeftButton);
    // Payloads everywhere, up to byte 63; records 1..25 of layer 3 keep the
    // default header FD 00 01 as if never selected.
    for (uchar *table : {PHY_KEY_Value, PHY2_KEY_Value}) {
        for (int layer = 0; layer < 3; ++layer) {
            for (int key = 0; key < RECORDS_PER_LAYER; ++key)
                memset(record(table, layer, key) + 4, 0x5A, 61);
        }
    }
    const QByteArray before = raw(PHY2_KEY_Value, TABLE_SIZE);
    // All 27 slots get captions; every one must read NULL afterwards.
    for (int n = 1; n <= 27; ++n)
        slot(*w, n)->setText("A");
    w->ui->lineEdit->setText("A");

    QTest::mouseClick(w->ui->cancel_2, Qt::LeftButton);

    for (uchar *table : {PHY_KEY_Value, PHY2_KEY_Value}) {
        for (int key = 1; key <= 25; ++key) {
            const uchar *rec = record(table, 2, key);
            QCOMPARE(int(rec[0]), 0xFD);
            QCOMPARE(int(rec[1]), key);
            // Byte 2 is the layer index plus one, 3 here. clearAllReachesTheKeypad sees 2 for
            // Layer2.
            QCOMPARE(int(rec[2]), 3);
            QCOMPARE(int(rec[3]), 1);
            for (int i = 4; i < 64; ++i)
                QCOMPARE(int(rec[i]), 0); // newer bytes 59..63 too
            // Byte 64 lies past the cleared range 4..63.
            QCOMPARE(int(rec[64]), 0x5A);
            // The default 15 keys and 3 knobs use slots 1..24: slot 25 has
            // no key on this keypad and is not sent.
            QCOMPARE(int(flagOf(2, key)), key <= 24 ? 1 : 0);
        }
        // Record 0 and record 26 of this layer, and record 5 of another layer, are untouched: the
        // clear covers records 1..25 of the current layer only.
        QCOMPARE(int(record(table, 2, 0)[4]), 0x5A);
        QCOMPARE(int(record(table, 2, 26)[4]), 0x5A);
        QCOMPARE(int(record(table, 1, 5)[4]), 0x5A);
    }
    QCOMPARE(flagCount(), 24);
    for (int n = 1; n <= 27; ++n)
        QCOMPARE(slot(*w, n)->text(), QStringLiteral("NULL"));
    QCOMPARE(w->ui->lineEdit->toPlainText(), QString());
    // The first two layers of the newer table, 2 * LAYER_STRIDE bytes, must equal their earlier
    // copy.
    QVERIFY(raw(PHY2_KEY_Value, 2 * LAYER_STRIDE)
            == before.left(2 * LAYER_STRIDE));
}

void TestEditing::clearAllReachesTheKeypad_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("sentBytes");
    // The number of record bytes the keypad receives per generation: 50 for the older, 64 for the
    // newer.
    QTest::newRow("older") << 0 << 50;
    QTest::newRow("newer") << 12 << 64;
}

void TestEditing::clearAllReachesTheKeypad()
{
    QFETCH(int, variant);
    QFETCH(int, sentBytes);
    auto w = support::makeWindow();
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(15, 3, uchar(variant));
    // Gives the keypad's records content that the sent clear has to overwrite.
    kp.fillPattern(7);
    // Two poll ticks link the keypad, which the next line checks.
    support::tick(*w, 2);
    QCOMPARE(int(KeyBoard_Connect_Sta), 1);
    const QByteArray otherLayers = raw(kp.records[0], sizeof kp.records[0])
                                   + raw(kp.records[2], sizeof kp.records[2]);

    const QByteArray otherRecord25 = raw(kp.record(1, 25), fakehid::kRecordBytes);
    QTest::mouseClick(w->ui->Layer2, Qt::LeftButton);
    QTest::mouseClick(w->ui->cancel_2, Qt::LeftButton);
    // Dropping earlier writes leaves only the download's reports to count.
    fakehid::clearWrites();
    QTest::mouseClick(w->ui->download, Qt::LeftButton);

    QCOMPARE(kp.saveCount, 1);
    QCOMPARE(int(fakehid::sentReports().size()), 25); // the 24 slots of 15 keys and 3 knobs, and the save command
    // Record 25 is not sent, so the keypad's copy must keep what it held.
    QCOMPARE(raw(kp.record(1, 25), fakehid::kRecordBytes), otherRecord25);
    for (int key = 1; key <= 24; ++key) {
        const unsigned char *rec = kp.record(1, key);
        QCOMPARE(int(rec[0]), 0xFD);
        QCOMPARE(int(rec[1]), key);
        QCOMPARE(int(rec[2]), 2);
        for (int i = 4; i < sentBytes; ++i)
            QCOMPARE(int(rec[i]), 0);
    }
    // The other layers keep what they held.
    QVERIFY(raw(kp.records[0], sizeof kp.records[0])
                + raw(kp.records[2], sizeof kp.records[2])
            == otherLayers);
}

// ---------------------------------------------------------------- selection

void TestEditing::keyClickSelects_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("selects");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<QString>("name");
    QTest::newRow("older, basic keys") << 0 << 0 << 3 << true << true << "KEY3";
    QTest::newRow("newer, basic keys") << 12 << 0 << 3 << true << true << "KEY3";
    QTest::newRow("knob action") << 0 << 2 << 17 << true << true << "k1_middle";
    // On the older RGB page a slot click selects nothing. The newer RGB page selects the key but
    // draws no frame.
    QTest::newRow("older, RGB page: ignored") << 0 << 3 << 3 << false << false << "NULL";
    QTest::newRow("newer, RGB page: no frame") << 12 << 3 << 3 << true << false << "KEY3";
}

void TestEditing::keyClickSelects()
{
    QFETCH(int, variant);
    QFETCH(int, tab);
    QFETCH(int, key);
    QFETCH(bool, selects);
    QFETCH(bool, framed);
    QFETCH(QString, name);
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = uchar(variant);
    w->ui->tabWidget->setCurrentIndex(tab);
    QTest::mouseClick(w->ui->Layer2, Qt::LeftButton);
    putBytes(record(Active_Key_Table(), 1, key), variant >= 10 ? "3=01 5=01 8=04" : "3=01 9=01 11=04");
    // Captures the table of the other generation, which the click must leave alone.
    const QByteArray otherTable = raw(Is_New_Generation() ? PHY_KEY_Value : PHY2_KEY_Value, TABLE_SIZE);

    clickSlot(*w, key);

    const uchar *rec = record(Active_Key_Table(), 1, key);
    QCOMPARE(int(Select_PHY_Key), selects ? key : 0);
    QCOMPARE(w->ui->pushButton_SeleKey->text(), name);
    // Selecting rewrites the header to FD, key, and layer index plus one (2 here). An ignored
    // click leaves the default FD 00 01.
    QCOMPARE(raw(rec, 3),
             selects ? QByteArray::fromHex("FD") + char(key) + char(2) : QByteArray::fromHex("FD0001"));
    QCOMPARE(int(rec[3]), 1);
    QCOMPARE(flagCount(), 0); // selecting alone sends nothing at the next save
    QVERIFY(raw(Is_New_Generation() ? PHY_KEY_Value : PHY2_KEY_Value, TABLE_SIZE) == otherTable);
    if (selects)
        QCOMPARE(w->ui->lineEdit->toPlainText(), variant >= 10 ? QStringLiteral("A") : QStringLiteral(" A"));
    // Only the selected slot has the framed style, and every other slot among 1..25 has the plain
    // one.
    QCOMPARE(slot(*w, key)->styleSheet() == Selected_Key_Slot_Style, framed);
    if (framed) {
        for (int n = 1; n <= 25; ++n) {
            if (n != key)
                QCOMPARE(slot(*w, n)->styleSheet(), Key_Slot_Style);
        }
    }
}

void TestEditing::keyClickOnDelayPageLoadsDelays()
{
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = 12;
    // Tab 5 is the delay page.
    w->ui->tabWidget->setCurrentIndex(5);
    // Entry 0: 300 ms, entry 1: 20 ms, entry 2: 700 ms, the rest 0.
    putBytes(record(PHY2_KEY_Value, 0, 4), "1=04 2=01 3=01 5=03 6=01 7=2C 8=04 9=00 10=14 11=05 12=02 13=BC 14=06");
    // Setting every box to 60 makes each box's change after the click visible.
    setAllDelayBoxes(*w, 60); // some other key's delays still showing
    const QByteArray shown = raw(PHY2_KEY_Value, TABLE_SIZE);

    clickSlot(*w, 4);

    QCOMPARE(delayBox(*w, 1)->value(), 300);
    // The stored 20 ms shows as 50, the box's minimum on the delay page; entries holding 0 from
    // box 4 on also show 50.
    QCOMPARE(delayBox(*w, 2)->value(), 50);
    QCOMPARE(delayBox(*w, 3)->value(), 700);
    for (int n = 4; n <= 18; ++n)
        QCOMPARE(delayBox(*w, n)->value(), 50);
    // Showing them changes nothing: 20 ms stays where the box shows 50.
    QCOMPARE(raw(PHY2_KEY_Value, TABLE_SIZE), shown);
    QCOMPARE(flagCount(), 0);
}

void TestEditing::frameOperations()
{
    auto w = support::makeWindow();
    // Marking every style as "x" exposes any slot the frame code touches.
    for (int n = 1; n <= 25; ++n)
        slot(*w, n)->setStyleSheet("x");

    // Values outside 1..25 change no slot.
    w->PHY_KEY_Sele_Frame(0);
    w->PHY_KEY_Sele_Frame(26);
    w->PHY_KEY_Sele_Frame(254);
    for (int n = 1; n <= 25; ++n)
        QCOMPARE(slot(*w, n)->styleSheet(), QStringLiteral("x"));

    // A valid key resets all 25 slots to the plain style, then frames the one.
    w->PHY_KEY_Sele_Frame(16); // a knob slot gets the 10-pixel frame too
    QCOMPARE(slot(*w, 16)->styleSheet(), Selected_Key_Slot_Style);
    QCOMPARE(slot(*w, 25)->styleSheet(), Key_Slot_Style);

    Select_PHY_Key_Mode = 8;
    // With the action type 8, the RGB page, framing a key leaves the existing frames as they are.
    w->PHY_KEY_Sele_Frame(2); // RGB page: the slots carry colours
    QCOMPARE(slot(*w, 16)->styleSheet(), Selected_Key_Slot_Style);
    // 0xFF resets slots 1..25 even in mode 8. Slot 26 keeps "x", because it is outside that range.
    w->PHY_KEY_Sele_Frame(0xFF);
    for (int n = 1; n <= 25; ++n)
        QCOMPARE(slot(*w, n)->styleSheet(), Key_Slot_Style);
    QCOMPARE(slot(*w, 26)->styleSheet() == Key_Slot_Style, false);

    Select_PHY_Key = 7;
    // Frames the key held in Select_PHY_Key, even while Select_PHY_Key_Mode is still 8.
    w->Dsp_Cur_PHY_Key_Biankuan();
    QCOMPARE(slot(*w, 7)->styleSheet(), Selected_Key_Slot_Style);
    QCOMPARE(slot(*w, 6)->styleSheet(), Key_Slot_Style);
}

// ---------------------------------------------------------------- dispatch

void TestEditing::pageReleaseWritesRecord_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("before");      // record bytes before the releases
    QTest::addColumn<QStringList>("buttons"); // released in this order
    QTest::addColumn<QString>("after");       // bytes 3.. that are not 0 afterwards
    QTest::addColumn<QString>("caption");

    const QStringList a{"pushButton_A"};
    // A non-empty "before" also sets slot 3's caption to "A" first, so a caption like "A F14 B"
    // grows from it. Bytes 3..63 missing from "after" must be 0.
    QTest::newRow("newer: plain key") << 12 << "" << a << "3=01 5=01 8=04" << "A";
    QTest::newRow("older: plain key") << 0 << "" << a << "3=01 9=01 11=04" << "A";
    QTest::newRow("newer: key twice")
        << 12 << "" << QStringList{"pushButton_A", "pushButton_A"} << "3=01 5=02 8=04 11=04" << "A A";
    QTest::newRow("newer: modifier, key")
        << 12 << "" << QStringList{"pushButton_Ctrl", "pushButton_A"} << "3=01 5=02 8=F1 11=04" << "Ctrl+ A";
    QTest::newRow("older: modifiers collect in one entry")
        << 0 << "" << QStringList{"pushButton_Ctrl", "pushButton_Shift", "pushButton_A"}
        << "3=01 9=01 10=03 11=04" << "Ctrl+ Shift+ A";
    QTest::newRow("newer: modifier page combination")
        << 12 << "" << QStringList{"CtrlShiftAlta"} << "3=01 5=03 8=F1 11=F2 14=F3" << "Ctrl+Shift+Alt+";
    QTest::newRow("older: modifier page combination")
        << 0 << "" << QStringList{"CtrlShifta", "pushButton_B"} << "3=01 9=01 10=03 11=05" << "Ctrl+Shift+ B";
    QTest::newRow("newer: shifted symbol")
        << 12 << "" << QStringList{"spe_b"} << "3=01 5=02 8=F2 11=1E" << "!";
    QTest::newRow("older: shifted symbol") << 0 << "" << QStringList{"spe_b"} << "3=01 9=01 10=02 11=1E" << "!";
    QTest::newRow("newer: F13") << 12 << "" << QStringList{"spe_u_2"} << "3=01 5=01 8=68" << "F13";
    // spe_u_3 sits on page 1 and pushButton_B on page 0. The record keeps both entries after the
    // earlier one.
    QTest::newRow("keys of pages 0 and 1 add up")
        << 12 << "3=01 5=01 8=04" << QStringList{"spe_u_3", "pushButton_B"} << "3=01 5=03 8=04 11=69 14=05"
        << "A F14 B";
    QTest::newRow("newer: multimedia replaces keys")
        << 12 << "3=01 5=02 8=F1 11=04" << QStringList{"silent"} << "3=02 5=02 8=E2" << "Mute";
    QTest::newRow("older: multimedia replaces keys")
        << 0 << "3=01 9=01 10=01 11=04" << QStringList{"silent"} << "3=02 9=02 10=E2" << "Mute";
    QTest::newRow("older: a key replaces multimedia")
        << 0 << "3=02 9=02 10=E2" << QStringList{"pushButton_C"} << "3=01 9=01 11=06" << "C";
    QTest::newRow("newer: mouse")
        << 12 << "3=01 5=01 8=04" << QStringList{"pushButton_3"} << "3=03 4=01 5=04 8=F1 20=FF"
        << "Ctrl+Mouse Down";
    QTest::newRow("older: mouse")
        << 0 << "3=01 9=01 11=04" << QStringList{"pushButton_3"} << "3=03 9=01 10=01 14=FF" << "Ctrl+Mouse Down";
    QTest::newRow("newer: mouse replaces mouse")
        << 12 << "" << QStringList{"mouse_left", "mouse_right"} << "3=03 4=01 5=04 11=02" << "Mouse Right";
    // Variant 11 also counts as newer, and its mouse page shows the gesture buttons.
    QTest::newRow("newer: gesture") << 11 << "" << QStringList{"LeftSwipe"} << "3=03 4=04 5=04 8=01" << "Swipe left";
    QTest::newRow("newer: like") << 11 << "" << QStringList{"Like"} << "3=03 4=04 5=04 8=05" << "Like";
    // A caption that reads like a tag still shows as typed.
    QTest::newRow("newer: angle brackets")
        << 12 << "" << QStringList{"pushButton_ComLAngBra", "pushButton_B", "pushButton_FullRAngBra"}
        << "3=01 5=03 8=36 11=05 14=37" << ",< B .>";
}

void TestEditing::pageReleaseWritesRecord()
{
    QFETCH(int, variant);
    QFETCH(QString, before);
    QFETCH(QStringList, buttons);
    QFETCH(QString, after);
    QFETCH(QString, caption);
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = uchar(variant);
    // For newer variants, Mouse_Page shows the gesture buttons the swipe and like rows click.
    if (variant >= 10)
        w->Mouse_Page(); // as the first poll of a newer keypad does
    setAllDelayBoxes(*w, 50); // the clears then store no delays

    uchar *rec = record(Active_Key_Table(), 0, 3);
    putBytes(rec, before);
    clickSlot(*w, 3);
    if (!before.isEmpty())
        slot(*w, 3)->setText("A"); // the caption grows from what the slot shows
    for (const QString &name : buttons) {
        // Each button's page becomes current before its click, so the action type follows the
        // page.
        QPushButton *button = pageButton(*w, name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QCOMPARE(int(rec[0]), 0xFD);
    QCOMPARE(int(rec[1]), 3);
    QCOMPARE(int(rec[2]), 1);
    const std::map<int, uchar> expected = bytesOf(after);
    for (int i = 3; i < 64; ++i) {
        const auto it = expected.find(i);
        QCOMPARE(int(rec[i]), it == expected.end() ? 0 : int(it->second));
    }
    // Only this record is flagged, however many buttons were released.
    QCOMPARE(int(flagOf(0, 3)), 1);
    QCOMPARE(flagCount(), 1);
    QCOMPARE(slot(*w, 3)->text(), caption);
    QCOMPARE(w->ui->lineEdit->toPlainText(), caption);
}

void TestEditing::releaseWithoutSelectedKeyWritesNothing()
{
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = 12;
    const QByteArray before = raw(PHY2_KEY_Value, TABLE_SIZE);
    // No key is selected after init, so releases on four different pages must write nothing.
    for (const char *name : {"pushButton_A", "silent", "mouse_left", "ctrla"})
        QTest::mouseClick(pageButton(*w, name), Qt::LeftButton);
    QVERIFY(raw(PHY2_KEY_Value, TABLE_SIZE) == before);
    QCOMPARE(flagCount(), 0);
    for (int n = 1; n <= 25; ++n)
        QCOMPARE(slot(*w, n)->text(), QStringLiteral("NULL"));
}

void TestEditing::fullRecordKeepsItsCaption()
{
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = 12;
    uchar *rec = record(PHY2_KEY_Value, 0, 3);
    rec[3] = 1;
    // With all 18 entries in use, one more key fits nowhere.
    rec[5] = 18; // all 18 entries taken
    for (int k = 0; k < 18; ++k)
        rec[8 + 3 * k] = 0x04;
    clickSlot(*w, 3);
    slot(*w, 3)->setText("A");
    const QByteArray before = raw(PHY2_KEY_Value, TABLE_SIZE);

    // The release on the full record changes no byte, sets no flag and keeps the caption.
    QTest::mouseClick(pageButton(*w, "pushButton_B"), Qt::LeftButton);

    QVERIFY(raw(PHY2_KEY_Value, TABLE_SIZE) == before);
    QCOMPARE(flagCount(), 0);
    QCOMPARE(slot(*w, 3)->text(), QStringLiteral("A"));
}

void TestEditing::delayPageReleaseIsSwallowedAndButtonComesUp()
{
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = 12;
    clickSlot(*w, 2);
    QPushButton *label = pageButton(*w, "pushButton_delay_1");
    // Even with a caption, a release on the delay page does not assign.
    label->setText("A"); // even a caption's text does nothing here
    QSignalSpy clicked(label, &QPushButton::clicked);
    const QByteArray before = raw(PHY2_KEY_Value, TABLE_SIZE);
    const int flags = flagCount();

    // Pressing and releasing separately lets the test see the button go down, then come back up
    // with no clicked signal.
    QTest::mousePress(label, Qt::LeftButton);
    QVERIFY(label->isDown());
    QTest::mouseRelease(label, Qt::LeftButton);

    QVERIFY(!label->isDown());
    QCOMPARE(clicked.count(), 0);
    QVERIFY(raw(PHY2_KEY_Value, TABLE_SIZE) == before);
    QCOMPARE(flagCount(), flags);
    QCOMPARE(slot(*w, 2)->text(), QStringLiteral("NULL"));
}

void TestEditing::newerRgbPageReleasePassesThrough()
{
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = 12;
    clickSlot(*w, 3);
    QPushButton *mode = pageButton(*w, "LED_Mode_2");
    QSignalSpy clicked(mode, &QPushButton::clicked);
    const QByteArray before = raw(PHY2_KEY_Value, TABLE_SIZE);

    QTest::mouseClick(mode, Qt::LeftButton);

    // On the newer RGB page the click reaches the button's own handler once, while the key record
    // and its caption stay unchanged.
    QCOMPARE(clicked.count(), 1);
    QVERIFY(raw(PHY2_KEY_Value, TABLE_SIZE) == before);
    QCOMPARE(slot(*w, 3)->text(), QStringLiteral("NULL"));
}

void TestEditing::olderLedButtonsWriteOnlyTheLedRecord()
{
    auto w = support::makeWindow();
    clickSlot(*w, 3);
    // Used only to open the RGB page, which drops the selection.
    pageButton(*w, "LED_Mode_2");
    QCOMPARE(int(Select_PHY_Key), 0); // entering the page dropped the key
    // Even with a key still selected (as a keypad swap could leave it), the
    // colour and mode captions reach only the layer's LED record.
    Select_PHY_Key = 3;
    putBytes(record(PHY_KEY_Value, 0, 3), "3=01 9=01 11=04");
    slot(*w, 3)->setText("A");
    const QByteArray keyBefore = raw(record(PHY_KEY_Value, 0, 3), RECORD_SIZE);

    QTest::mouseClick(pageButton(*w, "LED_Mode_2"), Qt::LeftButton);

    const uchar *led = record(PHY_KEY_Value, 0, 0);
    QCOMPARE(raw(led, 4), QByteArray::fromHex("FEB00108"));
    QCOMPARE(int(led[9]), 1);
    QCOMPARE(int(led[11]), 0x52); // mode 2, no colour yet: cyan
    // Only the LED record, record 0 of the layer, is flagged; key 3's bytes, flag and caption
    // stay.
    QCOMPARE(int(flagOf(0, 0)), 1);
    QVERIFY(raw(record(PHY_KEY_Value, 0, 3), RECORD_SIZE) == keyBefore);
    QCOMPARE(int(flagOf(0, 3)), 0);
    QCOMPARE(slot(*w, 3)->text(), QStringLiteral("A"));
}

void TestEditing::gestureButtonsAssignInBothLanguages()
{
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = 11;
    setAllDelayBoxes(*w, 50);
    const char *const names[5] = {"LeftSwipe", "RightSwipe", "UpSwipe", "DownSwipe", "Like"};
    const QStringList english{"Swipe left", "Swipe right", "Swipe Up", "Swipe Down", "Like"};
    const QStringList chinese{"向左划屏", "向右划屏", "向上划屏", "向下划屏", "点赞"};

    // English (1) first, then Chinese (0). The switch is toggled only when the language differs,
    // and Mouse_Page runs after each switch.
    for (int lang : {1, 0}) {
        if (w->Lang_Mode != lang)
            QMetaObject::invokeMethod(w.get(), "on_change_clicked");
        w->Mouse_Page();
        for (int g = 0; g < 5; ++g) {
            clickSlot(*w, 3);
            QPushButton *button = pageButton(*w, names[g]);
            QVERIFY(button->isVisible());
            QCOMPARE(button->text(), (lang ? english : chinese)[g]);
            QTest::mouseClick(button, Qt::LeftButton);
            const uchar *rec = record(PHY2_KEY_Value, 0, 3);
            QCOMPARE(int(rec[4]), 4);
            // Byte 8 runs 1..5 in the order of names, so Like gives 5, as in the "newer: like"
            // row.
            QCOMPARE(int(rec[8]), g + 1 == 5 ? 5 : g + 1);
            // The slot's caption is the button's text in whichever language is active.
            QCOMPARE(slot(*w, 3)->text(), button->text());
        }
    }
}

// ---------------------------------------------------------------- tabs

void TestEditing::pageActionTypes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode");
    QTest::newRow("basic keys") << 0 << 1;
    QTest::newRow("modifiers") << 1 << 1;
    QTest::newRow("multimedia") << 2 << 2;
    QTest::newRow("RGB") << 3 << 8;
    QTest::newRow("mouse") << 4 << 3;
    QTest::newRow("delays") << 5 << 5;
    QTest::newRow("Procreate") << 6 << 1;
}

void TestEditing::pageActionTypes()
{
    QFETCH(int, index);
    QFETCH(int, mode);
    auto w = support::makeWindow();
    support::connect(*w, 12, 2, 10); // adds the Procreate page
    QCOMPARE(w->ui->tabWidget->count(), 7);
    // The test starts from tab 4, whose action type is 3. For the mouse row the index does not
    // change and no signal fires, so the 3 already set is also the expected value.
    w->ui->tabWidget->setCurrentIndex(4); // from a page of another type
    QCOMPARE(int(Select_PHY_Key_Mode), 3);

    w->ui->tabWidget->setCurrentIndex(index);
    QCOMPARE(int(Select_PHY_Key_Mode), mode);

    // Indexes of no page leave the action type as it is.
    for (int none : {-1, 7, 12}) {
        // setCurrentIndex never emits these indexes, so the slot is invoked directly.
        QMetaObject::invokeMethod(w.get(), "on_tabWidget_currentChanged", Q_ARG(int, none));
        QCOMPARE(int(Select_PHY_Key_Mode), mode);
    }
}

void TestEditing::leavingRgbPageRestoresFrames_data() { generationRows(); }

void TestEditing::leavingRgbPageRestoresFrames()
{
    QFETCH(int, variant);
    auto w = support::makeWindow();
    Cur_KeyBoard_KeyNum[2] = uchar(variant);
    // Key 3 is selected before the RGB page opens.
    clickSlot(*w, 3);

    w->ui->tabWidget->setCurrentIndex(3);
    if (variant >= 10) {
        QCOMPARE(int(Select_PHY_Key), 3);
        // No keypad's LED settings were read: no slot shows a colour.
        QCOMPARE(slot(*w, 1)->styleSheet(), Key_Slot_Style);
        // Marks layer 0 and shows the LED colours held in memory; slot 1 takes its colour as a
        // background.
        Led_Layer_Mark(0);
        w->Read_RgbLed_DataDsp(); // memory's, as if read from a keypad linked before
        QCOMPARE(slot(*w, 1)->styleSheet(), QStringLiteral("background-color: rgb(255, 0, 0);"));
    } else {
        QCOMPARE(int(Select_PHY_Key), 0);
        for (int n = 1; n <= 25; ++n)
            QCOMPARE(slot(*w, n)->styleSheet(), Key_Slot_Style);
        QCOMPARE(w->ui->pushButton_SeleKey->text(), QStringLiteral("NULL")); // deselected: nothing of key 3
    }

    // Leaving for tab 2 restores the plain styles. Slot 3 keeps its frame on the newer generation,
    // where it stays selected.
    w->ui->tabWidget->setCurrentIndex(2);
    for (int n = 1; n <= 25; ++n)
        QCOMPARE(slot(*w, n)->styleSheet(), n == 3 && variant >= 10 ? Selected_Key_Slot_Style : Key_Slot_Style);
}

void TestEditing::enteringDelayPageSetsRanges()
{
    auto w = support::makeWindow();
    // Off the delay page, box 1 tops out at 6000.
    QCOMPARE(delayBox(*w, 1)->maximum(), 6000);
    w->ui->tabWidget->setCurrentIndex(5);
    for (int n = 1; n <= 18; ++n) {
        QSpinBox *box = delayBox(*w, n);
        QCOMPARE(box->suffix(), QStringLiteral("   ms"));
        // Entering the delay page gives box 1 a minimum of 0 and boxes 2..18 a minimum of 50; each
        // value sits at its minimum and each maximum is 60000.
        QCOMPARE(box->minimum(), n == 1 ? 0 : 50);
        QCOMPARE(box->maximum(), 60000);
        QCOMPARE(box->value(), n == 1 ? 0 : 50);
    }
}

void TestEditing::otherGenerationOnOpenRgbPageResetsSelection()
{
    auto w = support::makeWindow();
    fakehid::Keypad &newer = support::connect(*w, 12, 2, 10);
    w->ui->tabWidget->setCurrentIndex(3);
    clickSlot(*w, 3); // newer keypads select keys on the RGB page
    QCOMPARE(int(Select_PHY_Key), 3);

    newer.unplug();
    // Two ticks let the poll notice the unplugged keypad before the older one is linked.
    support::tick(*w, 2);
    support::connect(*w, 15, 3, 0);
    QCOMPARE(int(KeyBoard_Connect_Sta), 1);
    QCOMPARE(int(Cur_KeyBoard_KeyNum[2]), 0);

    // As on entering the older keypads' RGB page.
    QCOMPARE(int(Select_PHY_Key), 0);
    for (int n = 1; n <= 25; ++n)
        QCOMPARE(slot(*w, n)->styleSheet(), Key_Slot_Style);
    const QByteArray before = raw(record(PHY_KEY_Value, 0, 3), RECORD_SIZE);
    QTest::mouseClick(pageButton(*w, "LED_color_1"), Qt::LeftButton); // "Red"
    // The colour button changes only the layer's LED record, record 0, and never key 3's record.
    QVERIFY(raw(record(PHY_KEY_Value, 0, 3), RECORD_SIZE) == before);
    QCOMPARE(int(record(PHY_KEY_Value, 0, 0)[11]), 0x10);

    // And back: a newer keypad colours the slots again, as on entering.
    fakehid::reset();
    support::tick(*w, 2);
    // With the page still open, a newer keypad gives slot 1 an rgb background again.
    support::connect(*w, 12, 2, 10);
    QCOMPARE(int(Cur_KeyBoard_KeyNum[2]), 10);
    QVERIFY(slot(*w, 1)->styleSheet().startsWith(QStringLiteral("background-color: rgb(")));
}

void TestEditing::mousePageFollowsVariant_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("gestures");
    QTest::addColumn<QString>("leftSwipe");
    QTest::newRow("10, English") << 10 << 1 << "Mouse" << false << "Swipe left";
    QTest::newRow("11, English") << 11 << 1 << "Mouse/Swipe screen" << true << "Swipe left";
    QTest::newRow("10, Chinese") << 10 << 0 << "鼠标" << false << "向左划屏";
    QTest::newRow("12, Chinese") << 12 << 0 << "鼠标/划屏" << true << "向左划屏";
}

void TestEditing::mousePageFollowsVariant()
{
    QFETCH(int, variant);
    QFETCH(int, lang);
    QFETCH(QString, title);
    QFETCH(bool, gestures);
    QFETCH(QString, leftSwipe);
    auto w = support::makeWindow();
    // With tab 4 current, isVisible reflects what Mouse_Page chose and not a hidden page.
    w->ui->tabWidget->setCurrentIndex(4);
    if (w->Lang_Mode != lang)
        QMetaObject::invokeMethod(w.get(), "on_change_clicked");
    Cur_KeyBoard_KeyNum[2] = uchar(variant);

    w->Mouse_Page();

    QCOMPARE(w->ui->tabWidget->tabText(4), title);
    for (QPushButton *b : {w->ui->Like, w->ui->LeftSwipe, w->ui->RightSwipe, w->ui->UpSwipe, w->ui->DownSwipe})
        QCOMPARE(b->isVisible(), gestures);
    // The LeftSwipe text follows the language even on variant 10, where the button is hidden.
    QCOMPARE(w->ui->LeftSwipe->text(), leftSwipe);
}

void TestEditing::languageSwitch()
{
    auto w = support::makeWindow();
    const QStringList english{"BaseKeys", "Ctrl Shift Alt", "MutiMedia", "RGB LED", "Mouse", "DelaySetting"};
    const QStringList chinese{"基础按键", "Ctrl Shift Alt", "多媒体", "RGB页", "鼠标", "延时"};
    auto titles = [&] {
        QStringList t;
        // Only the first six tabs are compared; no keypad is linked here, so the Procreate page
        // never appears.
        for (int i = 0; i < 6; ++i)
            t << w->ui->tabWidget->tabText(i);
        return t;
    };
    // Nothing translates once the switch has returned.
    auto translatorGone = [] {
        // Translating a source string returns it unchanged when no translator is installed.
        return QCoreApplication::translate("Widget", " 查看配置") == QStringLiteral(" 查看配置");
    };

    // The constructor switched to English once.
    QCOMPARE(w->Lang_Mode, 1);
    QCOMPARE(titles(), english);
    QCOMPARE(w->ui->change->text(), QStringLiteral("中文"));
    QCOMPARE(w->ui->Read_Configuration->text(), QStringLiteral("View settings"));
    // Both maps hold 294 entries, and the English and Chinese captions of one key map to the same
    // index, so captions in either language resolve.
    QCOMPARE(w->BasicKey_Index_Map.size(), 294);
    QCOMPARE(w->BasicKey_Code_Map.size(), 294);
    QCOMPARE(w->BasicKey_Index_Map.value("Mute"), w->BasicKey_Index_Map.value("静音"));
    QVERIFY(translatorGone());

    QMetaObject::invokeMethod(w.get(), "on_change_clicked");
    QCOMPARE(w->Lang_Mode, 0);
    QCOMPARE(titles(), chinese);
    QCOMPARE(w->ui->change->text(), QStringLiteral("English"));
    QCOMPARE(w->ui->Read_Configuration->text(), QStringLiteral(" 查看配置"));
    QCOMPARE(slot(*w, 1)->text(), QStringLiteral("NULL"));
    QCOMPARE(w->BasicKey_Index_Map.size(), 294);
    QVERIFY(translatorGone());

    QMetaObject::invokeMethod(w.get(), "on_change_clicked");
    QCOMPARE(w->Lang_Mode, 1);
    QCOMPARE(titles(), english);
    QCOMPARE(w->ui->change->text(), QStringLiteral("中文"));
    QCOMPARE(w->BasicKey_Index_Map.size(), 294);
    QVERIFY(translatorGone());

    // Any other language value changes nothing.
    w->Lang_Mode = 2;
    QMetaObject::invokeMethod(w.get(), "on_change_clicked");
    QCOMPARE(w->Lang_Mode, 2);
    QCOMPARE(titles(), english);
}

// ---------------------------------------------------------------- end to end

void TestEditing::assignAndSaveThroughTheWindow_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("knobs");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QByteArray>("report");
    // The adjacent string literals join into one hex string, which wire pads to 65 bytes.
    QTest::newRow("older") << 15 << 3 << 0 << wire("03FD03020100000000000100" "04");
    QTest::newRow("newer") << 12 << 2 << 10 << wire("03FD0302010001000004");
}

void TestEditing::assignAndSaveThroughTheWindow()
{
    QFETCH(int, keys);
    QFETCH(int, knobs);
    QFETCH(int, variant);
    QFETCH(QByteArray, report);
    auto w = support::makeWindow();
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(uchar(keys), uchar(knobs), uchar(variant));
    // Key 3 of the second layer holds an empty keyboard-keys assignment.
    const unsigned char empty[4] = {0xFD, 3, 2, 1};
    // The keypad's record for layer index 1 key 3 starts with this header before linking, so the
    // window reads it in.
    memcpy(kp.record(1, 3), empty, 4);
    // Two ticks link the keypad and read its records.
    support::tick(*w, 2);
    QCOMPARE(int(KeyBoard_Connect_Sta), 1);

    QTest::mouseClick(w->ui->Layer2, Qt::LeftButton);
    clickSlot(*w, 3);
    QCOMPARE(w->ui->pushButton_SeleKey->text(), QStringLiteral("KEY3"));
    // Tab 0 is made current so the click on A acts as a keyboard key.
    w->ui->tabWidget->setCurrentIndex(0);
    QTest::mouseClick(w->ui->pushButton_A, Qt::LeftButton);
    QCOMPARE(slot(*w, 3)->text(), QStringLiteral("A"));

    fakehid::clearWrites();
    QCOMPARE(w->ui->download->text(), QStringLiteral("Save settings"));
    QTest::mouseClick(w->ui->download, Qt::LeftButton);

    const std::vector<fakehid::Report> sent = fakehid::sentReports();
    // One report for the one flagged record, then the save command. The save clears every flag.
    QCOMPARE(int(sent.size()), 2);
    QCOMPARE(bytesOfReport(sent[0]), report);
    QCOMPARE(bytesOfReport(sent[1]), wire("03FDFEFF"));
    QCOMPARE(kp.saveCount, 1);
    QCOMPARE(flagCount(), 0);

    // View reads it back: the store forgets it first, the keypad restores it.
    uchar *rec = record(Active_Key_Table(), 1, 3);
    // Bytes 1..59 and the caption are wiped, so only the read back can restore them.
    memset(rec + 1, 0, 59);
    slot(*w, 3)->setText("NULL");
    QCOMPARE(w->ui->Read_Configuration->text(), QStringLiteral("View settings"));
    QTest::mouseClick(w->ui->Read_Configuration, Qt::LeftButton);
    // The stored record equals the sent report without its first byte: 64 bytes on newer keypads,
    // 50 on older ones.
    QCOMPARE(raw(rec, variant >= 10 ? 64 : 50),
             report.mid(1, variant >= 10 ? 64 : 50));
    QCOMPARE(slot(*w, 3)->text(), QStringLiteral("A"));
}

QTEST_MAIN(TestEditing)
#include "test_editing.moc"
