// The delay, RGB and Procreate pages: record bytes, LED state, captions, and
// what reaches the emulated keypad when the user saves.
#include "core/store.h"
#include "core/widget.h"
#include "editor/pages.h"
#include "editor/records.h"
#include "support.h"
#include "ui_widget.h"

#include <QGridLayout>
#include <QSpinBox>
#include <QStyle>
#include <QtTest>

#include <cstring>

namespace {

using support::LogCapture;

// Rec2 points into the second table, which Newer_Offset places after TABLE_SIZE and the tests
// treat as the newer keypads' records; Rec1 points into the first, older table. Writes through
// either pointer change exactly what the window reads afterwards.
uchar *Rec2(int layer, int key) { return Key_Record_At(PHY2_KEY_Value, layer, key); }
uchar *Rec1(int layer, int key) { return Key_Record_At(PHY_KEY_Value, layer, key); }
// Only a flag value of 1 counts, at index layer * RECORDS_PER_LAYER + key, the same index the
// window uses when it marks a record as modified.
bool Flagged(int layer, int key) { return KeyVale_ModifyFlag[layer * RECORDS_PER_LAYER + key] == 1; }
// Counts every flag equal to 1 across all layers, so a test can prove that exactly one record was
// marked, or none.
int Flag_Count()
{
    int n = 0;
    for (uchar f : KeyVale_ModifyFlag)
        n += f == 1;
    return n;
}

// The third element tells the generations apart: 12 sends the window down the newer-keypad paths
// and 0 down the older ones, matching the connect(…, 15, 3, 12) and connect(…, 15, 3, 0) calls
// further down.
void Use_Newer() { Cur_KeyBoard_KeyNum[0] = 15, Cur_KeyBoard_KeyNum[1] = 3, Cur_KeyBoard_KeyNum[2] = 12; }
void Use_Older() { Cur_KeyBoard_KeyNum[0] = 15, Cur_KeyBoard_KeyNum[1] = 3, Cur_KeyBoard_KeyNum[2] = 0; }

// findChild matches the object name and returns nullptr when no child has it. Callers dereference
// the result directly, so every name they pass must exist on the form.
QPushButton *Button(Widget &w, const QString &name) { return w.findChild<QPushButton *>(name); }
QPushButton *Key_Button(Widget &w, int key) { return Button(w, QStringLiteral("pushButton_K%1").arg(key)); }
// Clicking through the button group fires the same signal path as a user's click, so the window's
// selection handler runs in full.
void Select_Key(Widget &w, int key) { w.KeyButton_Group->button(key)->click(); }
void Open_Tab(Widget &w, int index)
{
    // QTabWidget emits currentChanged only when the index really changes, so an already open tab
    // is first left for tab 0 to make the page-entry code run again.
    if (w.ui->tabWidget->currentIndex() == index)
        w.ui->tabWidget->setCurrentIndex(0);
    w.ui->tabWidget->setCurrentIndex(index);
}
// Delay boxes are numbered from 1 to 18; box n shows record entry n-1.
QSpinBox *Delay_Box(Widget &w, int n) { return w.findChild<QSpinBox *>(QStringLiteral("delay_spinBox_%1").arg(n)); }

QByteArray Tables()
{
    // The older table comes first and the newer one second, which is why Older_Offset has no
    // TABLE_SIZE term and Newer_Offset does.
    return QByteArray(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE)
        + QByteArray(reinterpret_cast<const char *>(PHY2_KEY_Value), TABLE_SIZE);
}

// Byte offset of a newer record byte inside Tables().
int Newer_Offset(int layer, int key, int i) { return TABLE_SIZE + layer * LAYER_STRIDE + key * RECORD_SIZE + i; }
// Example: layer 1, key 5, byte 3 is LAYER_STRIDE + 5 * RECORD_SIZE + 3.
int Older_Offset(int layer, int key, int i) { return layer * LAYER_STRIDE + key * RECORD_SIZE + i; }

QPushButton *Procreate_Button(Widget &w, const QString &englishText)
{
    // The Procreate page is looked up as the last tab, so this helper finds its buttons only while
    // no tab follows it.
    const int tab = w.ui->tabWidget->count() - 1;
    const auto buttons = w.ui->tabWidget->widget(tab)->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        // The match is exact, embedded newlines included, so captions such as "Activate\n Eraser
        // Tool" must be passed with their line breaks.
        if (b->text() == englishText)
            return b;
    }
    return nullptr;
}

// Counts tabs titled "Procreate", so the tests can tell a page built twice apart from a page built
// once.
int Procreate_Tab_Count(Widget &w)
{
    int n = 0;
    for (int i = 0; i < w.ui->tabWidget->count(); ++i)
        n += w.ui->tabWidget->tabText(i) == QLatin1String("Procreate");
    return n;
}

// Byte 0 carries the report number 0x03. LED writes have FE B0 in bytes 1 and 2, while a save has
// FD FE FF in bytes 1 to 3. A key record report also starts with FD but carries the key number in
// byte 2, which is why Is_Save checks three bytes.
bool Is_Led_Write(const fakehid::Report &r) { return r.bytes[1] == 0xFE && r.bytes[2] == 0xB0; }
bool Is_Save(const fakehid::Report &r) { return r.bytes[1] == 0xFD && r.bytes[2] == 0xFE && r.bytes[3] == 0xFF; }

} // namespace

// Qt Test runs each private slot as a test case. A slot ending in _data supplies rows for the slot
// of the same name, and init runs before every case and every row.
class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The window keeps its state in globals that outlive each window, so every case starts
        // from reset tables, flags, LED state and edition byte. Otherwise one row's leftovers
        // would change the next row's outcome.
        support::resetAll();
        Led_Layers_Forget();
        KD_Ver_Infor = 0;
    }

    // ---- delay page, newer keypads ------------------------------------

    void spinBoxStoresEntryDelay_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("key"); // 0: none selected
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        // The expected bytes are the value big-endian: 1000 = 0x03E8 gives 0x03 then 0xE8, 60000 =
        // 0xEA60 and 1234 = 0x04D2. The -1 values of the last row are never read, because no bytes
        // are expected there.
        QTest::newRow("key 3, first entry") << 0 << 3 << 1 << 1000 << 0x03 << 0xE8;
        QTest::newRow("key 3, last entry") << 0 << 3 << 18 << 60000 << 0xEA << 0x60;
        QTest::newRow("key 7, layer 3, entry 9") << 2 << 7 << 9 << 1234 << 0x04 << 0xD2;
        QTest::newRow("first entry back to 0") << 1 << 25 << 1 << 0 << 0x00 << 0x00;
        QTest::newRow("no key selected") << 0 << 0 << 2 << 700 << -1 << -1;
    }
    // Box n writes the two bytes 6 + 3 * (n - 1) and 7 + 3 * (n - 1) of the selected key's newer
    // record. For box 18 these are bytes 57 and 58, and for box 1 bytes 6 and 7.
    void spinBoxStoresEntryDelay()
    {
        QFETCH(int, layer);
        QFETCH(int, key);
        QFETCH(int, box);
        QFETCH(int, value);
        QFETCH(int, high);
        QFETCH(int, low);
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        w->SendLayer(layer);
        Open_Tab(*w, 5);
        if (key)
            Select_Key(*w, key);
        // The 77 is stored before the flags are cleared and before the snapshot, so it counts
        // neither as a flag nor as a table change.
        if (box == 1 && value == 0)
            Delay_Box(*w, 1)->setValue(77); // so that 0 is a change
        // Selecting a key and entering the page may mark records, so flags are cleared here to
        // leave only the marks caused by the box change under test.
        w->Clean_Modify_KeyVale_flag();
        const QByteArray before = Tables();

        Delay_Box(*w, box)->setValue(value);

        QByteArray expected = before;
        if (key) {
            expected[Newer_Offset(layer, key, 6 + 3 * (box - 1))] = char(high);
            expected[Newer_Offset(layer, key, 7 + 3 * (box - 1))] = char(low);
        }
        QCOMPARE(Tables(), expected); // only the two delay bytes of that entry
        // With no key selected, a box change must store nothing and mark nothing.
        QCOMPARE(Flag_Count(), key ? 1 : 0);
        if (key)
            QVERIFY(Flagged(layer, key));
    }

    // Entering the page shows the selected key's delays, never the boxes'
    // leftovers. Showing them changes no record: a delay below a box's
    // floor shows as the floor and stays as it is.
    void enteringDelayPageShowsSelectedKey()
    {
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        // Set_Entry_Delay counts entries from 0, so entry 0 shows on box 1 and entry 17 on box 18.
        // The 20 in entry 2 lies below the boxes' floor of 50.
        Set_Entry_Delay(Rec2(0, 3), 0, 300);
        Set_Entry_Delay(Rec2(0, 3), 1, 120);
        Set_Entry_Delay(Rec2(0, 3), 2, 20);
        Set_Entry_Delay(Rec2(0, 3), 17, 7000);
        Set_Entry_Delay(Rec2(0, 4), 0, 700);
        Set_Entry_Delay(Rec2(0, 4), 1, 900);
        Set_Entry_Delay(Rec2(0, 4), 2, 950);
        // A selection addresses the key's record; nothing else may change.
        for (int key : {3, 4}) {
            // With both tables already holding what a selection writes, the final comparison
            // catches any other byte that showing the delays might change.
            Record_Address(Rec1(0, key), uchar(key), 0);
            Record_Address(Rec2(0, key), uchar(key), 0);
        }
        const QByteArray tables = Tables();

        // First visit, key 3 chosen on another page: boxes 2..18 still at 0.
        Select_Key(*w, 3);
        Open_Tab(*w, 5);
        QCOMPARE(Delay_Box(*w, 1)->value(), 300);
        QCOMPARE(Delay_Box(*w, 2)->value(), 120);
        QCOMPARE(Delay_Box(*w, 3)->value(), 50); // 20 stored
        QCOMPARE(Delay_Box(*w, 4)->value(), 50); // 0 stored
        QCOMPARE(Delay_Box(*w, 18)->value(), 7000);
        // Box 2 is enabled only while a key is selected; the later checks see it disabled once the
        // selection goes.
        QVERIFY(Delay_Box(*w, 2)->isEnabled());

        // Key 4 on the page, then key 3 on another page, back to the delays.
        Select_Key(*w, 4);
        // Clicking another key while the page is open refreshes the boxes at once, without
        // re-entering the tab.
        QCOMPARE(Delay_Box(*w, 1)->value(), 700);
        QCOMPARE(Delay_Box(*w, 3)->value(), 950);
        Open_Tab(*w, 0);
        Select_Key(*w, 3);
        Open_Tab(*w, 5);
        QCOMPARE(Delay_Box(*w, 1)->value(), 300);
        QCOMPARE(Delay_Box(*w, 2)->value(), 120);
        QCOMPARE(Delay_Box(*w, 3)->value(), 50);

        // A layer change on the page deselects the key: its delays go too.
        Select_Key(*w, 4);
        // After the layer change, box 1 is disabled and shows 0, while box 3 can go no lower than
        // its floor of 50. So box 1 reaches 0, but boxes 2 to 18 stop at 50.
        w->SendLayer(1);
        QVERIFY(!Delay_Box(*w, 1)->isEnabled());
        QCOMPARE(Delay_Box(*w, 1)->value(), 0);
        QCOMPARE(Delay_Box(*w, 3)->value(), 50);

        // No key: the boxes are disabled and show no key's delays.
        w->SendLayer(0);
        Open_Tab(*w, 0);
        Open_Tab(*w, 5);
        QVERIFY(!Delay_Box(*w, 1)->isEnabled());
        QCOMPARE(Delay_Box(*w, 1)->value(), 0);
        QCOMPARE(Delay_Box(*w, 2)->value(), 50);

        // The whole tour of selections, tabs and layers must leave every table byte as it was, and
        // no flag set.
        QCOMPARE(Tables(), tables);
        QCOMPARE(Flag_Count(), 0);
    }

    // A delay the user sets goes into that one entry, also where the box
    // showed the floor for a lower delay; the other entries stay as read.
    void userDelayStoresOneEntry()
    {
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        Set_Entry_Delay(Rec2(0, 3), 0, 300);
        Set_Entry_Delay(Rec2(0, 3), 2, 20);
        Open_Tab(*w, 5);
        Select_Key(*w, 3);
        QByteArray expected = Tables();

        // Box 3 already shows 50, the floor, for the stored 20, and a QSpinBox emits valueChanged
        // only on a real change. Going through 51 first makes 50 a change that stores 0x0032 into
        // bytes 12 and 13.
        Delay_Box(*w, 3)->setValue(51);
        Delay_Box(*w, 3)->setValue(50);
        expected[Newer_Offset(0, 3, 6 + 3 * 2)] = 0;
        expected[Newer_Offset(0, 3, 7 + 3 * 2)] = 50;
        QCOMPARE(Tables(), expected);
        QCOMPARE(Flag_Count(), 1);
        QVERIFY(Flagged(0, 3));
    }

    // Older keypads: entering the page shows the selected key's one delay on
    // the box and the slider, and changes no record.
    void olderDelayPageEntryChangesNothing()
    {
        LogCapture log;
        auto w = support::makeWindow();
        Use_Older();
        // A different delay in the newer record means the test would fail if the older page read
        // the wrong table.
        Set_Entry_Delay(Rec2(0, 5), 1, 120);
        uchar *older = Rec1(0, 5);
        older[4] = 0xF4; // 500 ms, little-endian
        older[5] = 0x01;
        Select_Key(*w, 5);
        const QByteArray tables = Tables();

        Open_Tab(*w, 5);

        // The box and the slider both show the older record's little-endian delay, 0x01F4 = 500.
        QCOMPARE(w->ui->spinBox->value(), 500);
        QCOMPARE(w->ui->horizontalSlider->value(), 500);
        QCOMPARE(Tables(), tables);
        QCOMPARE(Flag_Count(), 0);
    }

    void delayLabels_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("style");
        const QString green = QStringLiteral("color: rgb(0, 255, 0);");
        const QString red = QStringLiteral("color: rgb(255, 0, 0);");
        // Only an empty code, 0, shows "NULL" in red; any nonzero code is green, even one with no
        // name.
        QTest::newRow("empty") << 0x00 << "NULL" << red;
        QTest::newRow("plain key A") << 0x04 << "A" << green;
        QTest::newRow("Enter") << 0x28 << "Enter" << green;
        QTest::newRow("left Shift") << 0xF2 << "Shift+" << green;
        QTest::newRow("right Win") << 0xF8 << "Right Win+" << green;
        // A code with no name shows none, never what the label showed before.
        QTest::newRow("code of no plain key") << 0x01 << "" << green;
        QTest::newRow("above the modifiers") << 0xFA << "" << green;
    }
    void delayLabels()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, style);
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        uchar *rec = Rec2(0, 3);
        // Byte 3 is the action type, set to 1 here, and byte 5 is set to 2. The code of entry n
        // sits at byte 8 + 3n and shows on label n+1, so entry 4 at byte 20 appears on
        // pushButton_delay_5.
        rec[3] = 1;
        rec[5] = 2;
        rec[8] = 0x04;
        rec[8 + 3 * 4] = uchar(code); // entry 4
        Open_Tab(*w, 5);
        // Every label is first set to "before", so a passing test proves each label was rewritten
        // on selection and not left as it was.
        for (int n = 1; n <= 18; ++n) {
            Button(*w, QStringLiteral("pushButton_delay_%1").arg(n))->setText(QStringLiteral("before"));
            Button(*w, QStringLiteral("pushButton_delay_%1").arg(n))->setStyleSheet(QStringLiteral("before-style"));
        }
        Select_Key(*w, 3);
        const QString red = QStringLiteral("color: rgb(255, 0, 0);");
        QPushButton *label = Button(*w, QStringLiteral("pushButton_delay_5"));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->styleSheet(), style);
        QCOMPARE(Button(*w, QStringLiteral("pushButton_delay_1"))->text(), QStringLiteral("A"));
        QCOMPARE(Button(*w, QStringLiteral("pushButton_delay_18"))->text(), QStringLiteral("NULL"));

        // A key of another action type holds no keys in its entries.
        Rec2(0, 6)[3] = 2;
        // Byte 8 is nonzero, so the "NULL" labels come from the action type 2 and not from an
        // empty entry.
        Rec2(0, 6)[8] = 0xE2;
        Select_Key(*w, 6);
        for (int n : {1, 5}) {
            QCOMPARE(Button(*w, QStringLiteral("pushButton_delay_%1").arg(n))->text(), QStringLiteral("NULL"));
            QCOMPARE(Button(*w, QStringLiteral("pushButton_delay_%1").arg(n))->styleSheet(), red);
        }
    }

    // Spin boxes and labels that the form lacks are skipped by every user.
    void missingSpinBoxAndLabelAreSkipped()
    {
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        // Renaming the box makes the by-name lookup in Delay_Page_Init fail. It logs one "Could
        // not find" line, for the box only, and slot 3, which is zero-based for box 4, stays null.
        QSpinBox *lost = Delay_Box(*w, 4);
        lost->setObjectName(QStringLiteral("renamed_box"));
        QPushButton *lostLabel = Button(*w, QStringLiteral("pushButton_delay_7"));
        lostLabel->setObjectName(QStringLiteral("renamed_label"));
        lostLabel->setText(QStringLiteral("lost"));
        w->Delay_Page_Init();
        QVERIFY(log.count(QStringLiteral("Could not find")) == 1);
        QVERIFY(log.lines.last().contains(QStringLiteral("delay_spinBox_4")));
        QCOMPARE(delay_spinBoxes[3], static_cast<QSpinBox *>(nullptr));

        Set_Entry_Delay(Rec2(0, 3), 3, 4444);
        Set_Entry_Delay(Rec2(0, 3), 4, 300);
        Rec2(0, 3)[3] = 1;
        Open_Tab(*w, 5);
        Select_Key(*w, 3);
        // After clearing the key, the found box 5 still stores into entry 4 (it reads 50), while
        // entry 3, whose box lost its name, stays 0 even when that box changes.
        w->on_CleanButton_clicked();
        QCOMPARE(Entry_Delay(Rec2(0, 3), 4), 50); // the found boxes still work
        lost->setValue(900);
        QCOMPARE(Entry_Delay(Rec2(0, 3), 3), 0); // cleared, and the lost box stores nothing
        w->on_CleanALLButton_clicked();
        // After clearing everything and redisplaying, the renamed label keeps its text because
        // nothing can reach it; label 6 is redrawn as "NULL".
        w->Dsp_keyVal_To_DelayKey();
        QCOMPARE(lostLabel->text(), QStringLiteral("lost"));
        QCOMPARE(Button(*w, QStringLiteral("pushButton_delay_6"))->text(), QStringLiteral("NULL"));
    }

    // ---- delay page, older keypads --------------------------------------

    void singleDelay_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("bySlider");
        QTest::addColumn<int>("value");
        QTest::newRow("slider, key 5") << 5 << true << 500;
        QTest::newRow("spin box, key 5") << 5 << false << 500;
        // The maximum, 6000 = 0x1770, lands as 0x70 in byte 4 and 0x17 in byte 5.
        QTest::newRow("spin box, key 24, maximum") << 24 << false << 6000;
        QTest::newRow("slider, no key") << 0 << true << 300;
    }
    // On older keypads one delay per key goes into the older record at layer index 1: byte 3
    // becomes 5, and bytes 4 and 5 hold the delay little-endian. 500 gives 0xF4 then 0x01.
    void singleDelay()
    {
        QFETCH(int, key);
        QFETCH(bool, bySlider);
        QFETCH(int, value);
        LogCapture log;
        auto w = support::makeWindow();
        Use_Older();
        w->SendLayer(1);
        Open_Tab(*w, 5);
        if (key)
            Select_Key(*w, key);
        w->Clean_Modify_KeyVale_flag();
        const QByteArray before = Tables();
        // Log lines from setup are dropped, so the count below sees only the stores caused by this
        // one change.
        log.lines.clear();

        if (bySlider)
            w->ui->horizontalSlider->setValue(value);
        else
            w->ui->spinBox->setValue(value);

        QCOMPARE(w->ui->lineEdit->toPlainText(), QStringLiteral(" %1 MS").arg(value));
        QCOMPARE(w->ui->spinBox->value(), value);
        // The box and the slider are kept in step whichever of the two the user moved.
        QCOMPARE(w->ui->horizontalSlider->value(), value);
        QByteArray expected = before;
        if (key) {
            expected[Older_Offset(1, key, 3)] = 5;
            expected[Older_Offset(1, key, 4)] = char(value & 0xFF);
            expected[Older_Offset(1, key, 5)] = char(value >> 8);
        }
        QCOMPARE(Tables(), expected);
        QCOMPARE(Flag_Count(), key ? 1 : 0);
        QCOMPARE(log.count(QStringLiteral("Modify key value Flag")), key ? 1 : 0); // one store per change
    }

    // ---- RGB page, newer keypads ----------------------------------------

    void swatchClick_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("swatch");
        QTest::addColumn<QColor>("color"); // invalid: nothing may change
        QTest::newRow("layer 2, key 5, swatch 2") << 1 << 5 << 2 << QColor(255, 128, 60);
        QTest::newRow("layer 1, key 16, swatch 56") << 0 << 16 << 56 << QColor(200, 200, 150);
        QTest::newRow("layer 3, key 1, swatch 34") << 2 << 1 << 34 << QColor(75, 0, 130);
        // Colours take 3 bytes per key for 16 keys, 48 bytes per layer, so key 17 has no slot;
        // with no key selected there is none either.
        QTest::newRow("key 17 has no LED") << 0 << 17 << 2 << QColor();
        QTest::newRow("no key") << 0 << 0 << 2 << QColor();
    }
    void swatchClick()
    {
        QFETCH(int, layer);
        QFETCH(int, key);
        QFETCH(int, swatch);
        QFETCH(QColor, color);
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        w->SendLayer(layer);
        Open_Tab(*w, 3);
        if (key)
            Select_Key(*w, key);
        // A snapshot of the whole LED array lets the test prove that one click writes at most the
        // three bytes of one key.
        const QByteArray led(reinterpret_cast<const char *>(KeyBoard_KeyLed), sizeof KeyBoard_KeyLed);
        const QString keyStyle = key ? Key_Button(*w, key)->styleSheet() : QString();
        w->Clean_Modify_KeyVale_flag();

        Button(*w, QStringLiteral("LED_color_%1").arg(swatch))->click();

        QByteArray expected = led;
        if (color.isValid()) {
            // Example: layer index 1, key 5 starts at 48 + 12 = 60, so bytes 60, 61 and 62 take
            // red, green and blue.
            const int at = layer * 48 + (key - 1) * 3;
            expected[at] = char(color.red());
            expected[at + 1] = char(color.green());
            expected[at + 2] = char(color.blue());
            QCOMPARE(Key_Button(*w, key)->styleSheet(), Led_Tint_Style(color));
            QVERIFY(Key_Button(*w, key)->styleSheet().contains(QStringLiteral("background-color: %1;").arg(color.name())));
        } else {
            // Both invalid cases, key 0 and key 17, log the rejected key number once and leave the
            // key button's style as it was.
            QCOMPARE(log.count(QStringLiteral("Invalid Select_PHY_Key: %1").arg(key)), 1);
            if (key)
                QCOMPARE(Key_Button(*w, key)->styleSheet(), keyStyle);
        }
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(KeyBoard_KeyLed), sizeof KeyBoard_KeyLed), expected);
        // The LED change flag is raised only when a colour is actually stored.
        QCOMPARE(int(RgbLED_Change_Flag), color.isValid() ? 1 : 0);
        QCOMPARE(Flag_Count(), 0); // LED colours are no key record
    }

    // The colours read from a newer keypad show on its key caps: most of
    // each key button is its own colour. Leaving the page gives the
    // pictures back.
    void ledColoursShowOnKeys()
    {
        LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 12);
        const QColor colours[6] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        for (int k = 0; k < 6; ++k) {
            // On layer 0, key k+1's colour sits at bytes 3k to 3k+2 of the keypad's LED table.
            kp.ledColors[0][3 * k] = uchar(colours[k].red());
            kp.ledColors[0][3 * k + 1] = uchar(colours[k].green());
            kp.ledColors[0][3 * k + 2] = uchar(colours[k].blue());
        }
        const auto share = [&w](int key, const QColor &colour) {
            // The share is the fraction of pixels in the window grab over the key button whose
            // red, green and blue differences from the colour add up to less than 30.
            const QImage image = w->grab(Key_Button(*w, key)->geometry()).toImage();
            int near = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    near += qAbs(p.red() - colour.red()) + qAbs(p.green() - colour.green())
                                + qAbs(p.blue() - colour.blue())
                            < 30;
                }
            return double(near) / (image.width() * image.height());
        };

        Open_Tab(*w, 3);
        for (int k = 0; k < 6; ++k) {
            // The key's style sheet is nothing but the background colour read from the keypad.
            QCOMPARE(Key_Button(*w, k + 1)->styleSheet(),
                     QStringLiteral("background-color: rgb(%1, %2, %3);")
                         .arg(colours[k].red())
                         .arg(colours[k].green())
                         .arg(colours[k].blue()));
            // On the LED page more than 70% of each key must be its colour; after leaving the
            // page, less than 5%.
            QVERIFY2(share(k + 1, colours[k]) > 0.7, qPrintable(QString::number(k + 1)));
        }

        Open_Tab(*w, 0);
        for (int k = 0; k < 6; ++k)
            QVERIFY2(share(k + 1, colours[k]) < 0.05, qPrintable(QString::number(k + 1)));
    }

    // A key's caption stays readable on whatever LED colour the keypad
    // sends, dark or light: the caption's pixels are those that change when
    // the caption is drawn, and its ink (the one farthest from the key's
    // colour) keeps a contrast of 4.5:1 with it.
    void captionsReadableOnLedColours()
    {
        LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 12);
        const QColor colours[5] = {Qt::black, Qt::white, Qt::blue, Qt::yellow, QColor(128, 128, 128)};
        for (int k = 0; k < 5; ++k) {
            kp.ledColors[0][3 * k] = uchar(colours[k].red());
            kp.ledColors[0][3 * k + 1] = uchar(colours[k].green());
            kp.ledColors[0][3 * k + 2] = uchar(colours[k].blue());
        }
        Open_Tab(*w, 3);

        for (int k = 0; k < 5; ++k) {
            QPushButton *key = Key_Button(*w, k + 1);
            // Swatch_Color reads the colour back from the key's style sheet, which proves the
            // keypad's colour reached the key before its caption is measured.
            QCOMPARE(Swatch_Color(key->styleSheet()), colours[k]);
            const QString caption = key->text();
            QVERIFY(!caption.isEmpty());
            // The key is grabbed once without and once with its caption, so the pixels that differ
            // between the two grabs are exactly the caption's.
            key->setText(QString());
            const QImage bare = w->grab(key->geometry()).toImage();
            key->setText(caption);
            const QImage text = w->grab(key->geometry()).toImage();

            int captionPixels = 0;
            int farthest = 0;
            double inkContrast = 1;
            for (int y = 0; y < text.height(); ++y)
                for (int x = 0; x < text.width(); ++x) {
                    const QColor ink = text.pixelColor(x, y), under = bare.pixelColor(x, y);
                    const int distance = qAbs(ink.red() - under.red()) + qAbs(ink.green() - under.green())
                                         + qAbs(ink.blue() - under.blue());
                    if (distance == 0)
                        continue;
                    ++captionPixels;
                    // The contrast is taken at the pixel farthest from the background, the
                    // caption's solid ink, not at its blended edges.
                    if (distance > farthest) {
                        farthest = distance;
                        inkContrast = support::contrast(ink, under);
                    }
                }
            const QString where = QStringLiteral("key %1 on %2: %3 caption pixels, contrast %4")
                                      .arg(k + 1).arg(colours[k].name()).arg(captionPixels).arg(inkContrast);
            // More than 20 changed pixels shows a caption was drawn at all; 4.5 is the contrast it
            // must reach on every one of the five colours.
            QVERIFY2(captionPixels > 20, qPrintable(where));
            QVERIFY2(inkContrast >= 4.5, qPrintable(where));
        }
    }

    // The swatch's colour is the one its style sheet gives it, whether or
    // not the style has put it into the swatch's palette.
    void swatchColourFollowsItsStyleSheet()
    {
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        Open_Tab(*w, 3);
        Select_Key(*w, 2);
        QPushButton *swatch = Button(*w, QStringLiteral("LED_color_9")); // rgb(255, 165, 0)
        // After unpolishing, the palette no longer carries the sheet's orange; the next line
        // checks that precondition, so the click below must take its colour from the style sheet.
        swatch->style()->unpolish(swatch);
        QVERIFY(swatch->palette().color(QPalette::Button) != QColor(255, 165, 0));

        swatch->click();
        // Key 2 on layer 0 owns LED bytes 3 to 5.
        QCOMPARE(KeyBoard_KeyLed[3], uchar(255));
        QCOMPARE(KeyBoard_KeyLed[4], uchar(165));
        QCOMPARE(KeyBoard_KeyLed[5], uchar(0));

        // Replacing the rgb value in the sheet changes the stored colour, which shows that the
        // click reads the sheet every time.
        swatch->setStyleSheet(swatch->styleSheet().replace(QStringLiteral("rgb(255, 165, 0)"),
                                                            QStringLiteral("rgb(10, 20, 30)")));
        swatch->click();
        QCOMPARE(KeyBoard_KeyLed[3], uchar(10));
        QCOMPARE(KeyBoard_KeyLed[4], uchar(20));
        QCOMPARE(KeyBoard_KeyLed[5], uchar(30));
    }

    void modeClick_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("mode");
        QTest::newRow("layer 1, mode 3") << 0 << 3;
        QTest::newRow("layer 3, mode 0") << 2 << 0;
        QTest::newRow("layer 2, mode 5") << 1 << 5;
    }
    void modeClick()
    {
        QFETCH(int, layer);
        QFETCH(int, mode);
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        // Every layer starts at 4, a mode none of the rows click, so any layer other than the
        // current one that changes shows up.
        RGB_LED_Md[0] = RGB_LED_Md[1] = RGB_LED_Md[2] = 4;
        w->SendLayer(layer);
        Open_Tab(*w, 3);
        // The flag is cleared after the page is entered, so a 1 afterwards comes from the mode
        // click alone.
        RgbLED_Change_Flag = 0;

        Button(*w, QStringLiteral("LED_Mode_%1").arg(mode))->click();

        for (int l = 0; l < 3; ++l)
            QCOMPARE(int(RGB_LED_Md[l]), l == layer ? mode : 4);
        // Only the clicked mode button gets the white highlight; the other five go back to the
        // dark style.
        for (int m = 0; m <= 5; ++m)
            QCOMPARE(Button(*w, QStringLiteral("LED_Mode_%1").arg(m))->styleSheet(),
                     QString::fromLatin1(m == mode ? "color: #000000; background-color: white;"
                                                   : "color: #FFFFFF; background-color: rgb(60, 60, 60);"));
        QCOMPARE(int(RgbLED_Change_Flag), 1);
        QCOMPARE(log.count(QStringLiteral("Selected mode: %1").arg(mode)), 1);
        QCOMPARE(Flag_Count(), 0);
    }

    // ---- RGB page, older keypads ----------------------------------------

    void olderLedRecord_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("before"); // byte 11 before the click
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("text");
        // The rows show that byte 11 keeps the mode in its low nibble and the colour in its high
        // one: 0x12 is mode 2 with "Red". A mode click on a record whose high nibble is 0 gives 5,
        // which shows as "Cyan".
        QTest::newRow("mode on a fresh record") << 0 << 0x00 << "LED Mode2" << 0 << 0x52 << "LED Mode2   Cyan";
        QTest::newRow("colour keeps the mode") << 0 << 0x52 << "Red" << 0 << 0x12 << "LED Mode2   Red";
        QTest::newRow("mode keeps the colour") << 1 << 0x12 << "LED Mode5" << 0 << 0x15 << "LED Mode5   Red";
        QTest::newRow("colour on a fresh record") << 2 << 0x00 << "Purple" << 0 << 0x70 << "LED Mode0   Purple";
        // The Chinese caption maps through BasicKey_Index_Map to the same colour as "Cyan", 5, and
        // keeps mode 3.
        QTest::newRow("Chinese caption") << 0 << 0x33 << QString::fromUtf8("青色") << 0 << 0x53 << "LED Mode3   Cyan";
        QTest::newRow("edition 2 names no colour") << 0 << 0x00 << "LED Mode4" << 2 << 0x54 << "LED Mode4   ";
    }
    void olderLedRecord()
    {
        QFETCH(int, layer);
        QFETCH(int, before);
        QFETCH(QString, caption);
        QFETCH(int, edition);
        QFETCH(int, after);
        QFETCH(QString, text);
        LogCapture log;
        auto w = support::makeWindow();
        KD_Ver_Infor = uchar(edition);
        Use_Older();
        w->SendLayer(layer);
        Open_Tab(*w, 3);
        // On older keypads the LED settings live in key 0's older record of each layer.
        uchar *led = Rec1(layer, 0);
        led[11] = uchar(before);
        led[20] = 0x99; // the rest of the record is left alone
        w->Clean_Modify_KeyVale_flag();

        // A caption missing from BasicKey_Index_Map gives -1.
        w->SetRgb_Led_Key(w->BasicKey_Index_Map.value(caption, -1));

        QCOMPARE(int(led[11]), after);
        // The header is FE B0, then the layer number counted from 1, then 8; byte 9 is set to 1 as
        // well.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(led), 4), QByteArray("\xFE\xB0", 2) + char(layer + 1) + char(8));
        QCOMPARE(int(led[9]), 1);
        QCOMPARE(int(led[20]), 0x99);
        QCOMPARE(w->ui->lineEdit->toPlainText(), text);
        QVERIFY(Flagged(layer, 0));
        QCOMPARE(Flag_Count(), 1);
    }

    // ---- Procreate page ---------------------------------------------------

    void procreatePageBuiltOnce()
    {
        LogCapture log;
        auto w = support::makeWindow();
        const int tabs = w->ui->tabWidget->count();
        // Calling the builder twice must add exactly one tab.
        w->Procreate_Page();
        w->Procreate_Page();
        QCOMPARE(w->ui->tabWidget->count(), tabs + 1);
        QCOMPARE(Procreate_Tab_Count(*w), 1);
        QWidget *page = w->ui->tabWidget->widget(tabs);
        const auto buttons = page->findChildren<QPushButton *>();
        // The 31 buttons fill three rows of 8 and seven cells of the fourth, so Redo ends at row
        // 3, column 6 and column 7 stays empty.
        QCOMPARE(buttons.size(), 31);
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->columnCount(), 8);
        QWidget *redo = grid->itemAtPosition(3, 6)->widget();
        QCOMPARE(static_cast<QPushButton *>(redo)->text(), QStringLiteral("Redo"));
        QVERIFY(!grid->itemAtPosition(3, 7));
        auto *quick = static_cast<QPushButton *>(grid->itemAtPosition(0, 0)->widget());
        QCOMPARE(quick->text(), QStringLiteral("QuickMenu"));
        // A one-key shortcut carries a plain int in data-value, and a combination carries a
        // QList<int>, as Redo's three codes show.
        QCOMPARE(quick->property("data-value"), QVariant(0x2C));
        QCOMPARE(redo->property("data-value").value<QList<int>>(), (QList<int>{0xF2, 0xF4, 0x1D}));
        // The stretch on the last row and column keeps the buttons packed at the top left.
        QCOMPARE(grid->rowStretch(3), 1);
        QCOMPARE(grid->columnStretch(7), 1);
    }

    void procreateClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("clicks");
        // Byte 5 holds the number of entries, and the codes sit 3 bytes apart from byte 8.
        QTest::addColumn<QList<int>>("codes"); // bytes 8, 11, 14
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Redo") << 4 << QStringList{"Redo"} << QList<int>{0xF2, 0xF4, 0x1D} << 3 << "Redo";
        // The shorter shortcut empties the third entry: the keypad sends Copy only.
        QTest::newRow("Copy after Redo") << 4 << QStringList{"Redo", "Copy"} << QList<int>{0xF4, 0x06, 0} << 2
                                         << "Copy";
        QTest::newRow("Eraser, two lines") << 9 << QStringList{"Activate\n Eraser Tool"} << QList<int>{0x3E, 0, 0} << 1
                                           << "Activate\n Eraser Tool";
        QTest::newRow("Color Pick (Alt)") << 25 << QStringList{"Color\n Pick (Alt)"} << QList<int>{0xF3, 0, 0} << 1
                                          << "Color\n Pick (Alt)";
        QTest::newRow("no key") << 0 << QStringList{"Redo"} << QList<int>{0, 0, 0} << 0 << "";
    }
    void procreateClick()
    {
        QFETCH(int, key);
        QFETCH(QStringList, clicks);
        QFETCH(QList<int>, codes);
        QFETCH(int, count);
        QFETCH(QString, caption);
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        w->Procreate_Page();
        w->SendLayer(1);
        if (key)
            Select_Key(*w, key);
        // Tab 6 is the Procreate page, built above for the newer keypad.
        Open_Tab(*w, 6);
        w->Clean_Modify_KeyVale_flag();
        const QByteArray before = Tables();
        const QString lineBefore = w->ui->lineEdit->toPlainText();

        for (const QString &text : clicks)
            Procreate_Button(*w, text)->click();

        // With no key selected, clicks change no table, flag or caption text.
        if (!key) {
            QCOMPARE(Tables(), before);
            QCOMPARE(Flag_Count(), 0);
            QCOMPARE(w->ui->lineEdit->toPlainText(), lineBefore);
            return;
        }
        const uchar *rec = Rec2(1, key);
        QCOMPARE(int(rec[3]), 1);
        QCOMPARE(int(rec[5]), count);
        QCOMPARE((QList<int>{rec[8], rec[11], rec[14]}), codes);
        QCOMPARE(int(rec[6]), 0); // the delay bytes of the entries stay as they were
        QVERIFY(Flagged(1, key));
        QCOMPARE(Flag_Count(), 1);
        // The key's caption and the text box both show the button's text, line break included.
        QCOMPARE(Key_Button(*w, key)->text(), caption);
        QCOMPARE(w->ui->lineEdit->toPlainText(), caption);
    }

    // A shortcut replaces an assignment of another type: no mouse, gesture
    // or multimedia byte is left in the keyboard record.
    void procreateReplacesOtherActionType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subKind");
        QTest::newRow("mouse wheel") << 3 << 1;
        QTest::newRow("gesture") << 3 << 4;
        QTest::newRow("multimedia") << 2 << 0;
    }
    void procreateReplacesOtherActionType()
    {
        QFETCH(int, type);
        QFETCH(int, subKind);
        LogCapture log;
        auto w = support::makeWindow();
        Use_Newer();
        w->Procreate_Page();
        // Type, sub-kind, count, three codes and bytes 20 and 60 are filled so that any byte the
        // shortcut fails to clear shows up.
        uchar *rec = Rec2(0, 7);
        rec[3] = uchar(type);
        rec[4] = uchar(subKind);
        rec[5] = 4;
        rec[8] = 0xF1;
        rec[11] = 0x02;
        rec[14] = 0x33;
        rec[20] = 0xFF;
        rec[60] = 0x44;
        Select_Key(*w, 7);
        Open_Tab(*w, 6);

        Procreate_Button(*w, QStringLiteral("Undo"))->click();

        QCOMPARE(int(rec[3]), 1);
        QCOMPARE(int(rec[4]), 0);
        QCOMPARE(int(rec[5]), 2);
        QCOMPARE(int(rec[8]), 0xF4);
        QCOMPARE(int(rec[11]), 0x1D);
        QCOMPARE(int(rec[14]), 0);
        // Replacing another action type clears bytes 20 and 60 as well, beyond the keyboard
        // entries.
        QCOMPARE(int(rec[20]), 0);
        QCOMPARE(int(rec[60]), 0);
        QCOMPARE(Key_Button(*w, 7)->text(), QStringLiteral("Undo"));

        // Same type again: the shortcut replaces the longer assignment, so
        // the captions and delay labels show only what the keypad will send.
        rec[16] = 0x01;
        rec[17] = 0x05;
        Set_Entry_Delay(rec, 0, 300);
        Procreate_Button(*w, QStringLiteral("QuickMenu"))->click();
        QCOMPARE(int(rec[8]), 0x2C);
        QCOMPARE(int(rec[5]), 1);
        QCOMPARE(Entry_Delay(rec, 0), 300); // the shortcut's own entry keeps its delay
        // Bytes 9 to 59 are all zero, but entry 0's delay bytes 6 and 7 lie below that range and
        // keep their 300.
        for (int i = 9; i <= 59; ++i)
            QCOMPARE(int(rec[i]), 0);
        // Redrawing the captions from the records shows 0x2C under its key name, "Space", not
        // under the button's caption.
        w->Traversal_Key_Txt(0);
        QCOMPARE(Key_Button(*w, 7)->text(), QStringLiteral("Space"));
        Open_Tab(*w, 5);
        QCOMPARE(w->findChild<QPushButton *>("pushButton_delay_1")->text(), QStringLiteral("Space"));
        QCOMPARE(w->findChild<QPushButton *>("pushButton_delay_2")->text(), QStringLiteral("NULL"));
        QCOMPARE(w->findChild<QPushButton *>("pushButton_delay_4")->text(), QStringLiteral("NULL"));
    }

    void procreateValueWrites_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("written");
        QTest::newRow("int") << QVariant(0x2C) << true;
        QTest::newRow("two codes") << QVariant::fromValue(QList<int>{0xF4, 0x06}) << true;
        QTest::newRow("three codes") << QVariant::fromValue(QList<int>{0xF2, 0xF4, 0x1D}) << true;
        QTest::newRow("one-element list") << QVariant::fromValue(QList<int>{0x04}) << false;
        QTest::newRow("four codes") << QVariant::fromValue(QList<int>{1, 2, 3, 4}) << false;
        QTest::newRow("string") << QVariant(QStringLiteral("0x2C")) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }
    void procreateValueWrites()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, written);
        // The 0xAA fill makes any byte the function touches stand out.
        uchar rec[RECORD_SIZE];
        memset(rec, 0xAA, sizeof rec);
        // Only an int or a list of two or three ints is written; anything else returns false and
        // leaves every byte as it was.
        QCOMPARE(Write_Procreate_Codes(rec, value, 1), written);
        if (!written) {
            for (uchar b : rec)
                QCOMPARE(int(b), 0xAA);
        } else {
            QCOMPARE(int(rec[3]), 1);
            QVERIFY(rec[5] >= 1 && rec[5] <= 3);
            // Byte 14, the third code, is 0x1D only in the three-code row; otherwise it is zeroed.
            QCOMPARE(int(rec[14]), rec[5] == 3 ? 0x1D : 0);
            // Every byte from the end of the last written entry up to 59 is cleared: with two
            // codes that is 12 to 59, and bytes 60 and up stay untouched.
            for (int i = 6 + 3 * rec[5]; i <= 59; ++i)
                QCOMPARE(int(rec[i]), 0);
            for (int i = 60; i < RECORD_SIZE; ++i)
                QCOMPARE(int(rec[i]), 0xAA);
        }
    }

    // The page comes with newer keypads, once, and goes with older ones.
    void procreatePageFollowsKeypad()
    {
        LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad *kp = &support::connect(*w, 15, 3, 12);
        QCOMPARE(Procreate_Tab_Count(*w), 1);
        // Unplugging and ticking twice lets the window notice the loss before the next keypad
        // connects.
        kp->unplug();
        support::tick(*w, 2);
        kp = &support::connect(*w, 15, 3, 12);
        QCOMPARE(Procreate_Tab_Count(*w), 1);
        kp->unplug();
        support::tick(*w, 2);
        // An older keypad, third value 0, takes the page away again.
        support::connect(*w, 15, 3, 0);
        QCOMPARE(Procreate_Tab_Count(*w), 0);
    }

    // ---- Save against the emulated keypad --------------------------------

    // A delay and a colour set in the window reach the keypad as the record
    // report, the LED reports and the save command.
    void delayAndColourReachTheKeypad()
    {
        LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 12);
        // A known fill pattern, read into the window, gives every byte a value to compare against
        // after the save; clearing writes afterwards drops what the reading sent.
        kp.fillPattern(3);
        w->Read_configuration_clicked();
        fakehid::clearWrites();
        unsigned char ledBefore[3][48];
        memcpy(ledBefore, kp.ledColors, sizeof ledBefore);
        const unsigned char modesBefore[3] = {kp.ledMode[0], kp.ledMode[1], kp.ledMode[2]};

        Open_Tab(*w, 5);
        Select_Key(*w, 3);
        // Entry 0 of key 3 on layer 0 gets 1000, which is 0x03 then 0xE8 in record bytes 6 and 7.
        Delay_Box(*w, 1)->setValue(1000);
        Open_Tab(*w, 3); // reads layer 1's LED settings
        Select_Key(*w, 3);
        Button(*w, QStringLiteral("LED_color_4"))->click(); // rgb(0, 255, 0)
        fakehid::clearWrites();

        w->ui->download->click();

        const auto sent = fakehid::sentReports();
        QVERIFY(sent.size() >= 3);
        // The record of key 3, then the LED settings, then the save command.
        const fakehid::Report &record = sent.front();
        // Report byte i+1 is record byte i: after report number 0x03 come FD, key 3 and layer 1,
        // counted from 1, so the delay shows up in report bytes 7 and 8.
        QCOMPARE(int(record.bytes[0]), 0x03);
        QCOMPARE(int(record.bytes[1]), 0xFD);
        QCOMPARE(int(record.bytes[2]), 3);
        QCOMPARE(int(record.bytes[3]), 1);
        QCOMPARE(int(record.bytes[7]), 0x03); // entry 0 delay 1000, big-endian
        QCOMPARE(int(record.bytes[8]), 0xE8);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.bytes.data()) + 1, 64),
                 QByteArray(reinterpret_cast<const char *>(Rec2(0, 3)), 64));
        // The first report is the record, the last is the save, and every report between them is
        // an LED write.
        QVERIFY(Is_Save(sent.back()));
        for (size_t i = 1; i + 1 < sent.size(); ++i)
            QVERIFY(Is_Led_Write(sent[i]));

        const fakehid::Report *layer1 = nullptr;
        for (const fakehid::Report &r : sent) {
            // LED reports carry the layer counted from 0 in byte 3, unlike record headers, which
            // count from 1.
            if (Is_Led_Write(r) && r.bytes[3] == 0)
                layer1 = &r;
        }
        QVERIFY(layer1);
        // Byte 4 is the mode, unchanged here. The colours start at byte 5, so key 3's green sits
        // at 5 + 6 to 5 + 8, and bytes 53 to 64 are zero padding.
        QCOMPARE(int(layer1->bytes[4]), int(modesBefore[0]));
        QCOMPARE(int(layer1->bytes[5 + 6]), 0);
        QCOMPARE(int(layer1->bytes[5 + 7]), 255);
        QCOMPARE(int(layer1->bytes[5 + 8]), 0);
        for (int i = 53; i < 65; ++i)
            QCOMPARE(int(layer1->bytes[i]), 0);

        // On the keypad: the new delay and colour, and nothing else changed.
        QCOMPARE(int(kp.record(0, 3)[6]), 0x03);
        QCOMPARE(int(kp.record(0, 3)[7]), 0xE8);
        for (int l = 0; l < 3; ++l) {
            QCOMPARE(int(kp.ledMode[l]), int(modesBefore[l]));
            for (int c = 0; c < 48; ++c) {
                const bool changed = l == 0 && c >= 6 && c < 9;
                if (!changed)
                    QCOMPARE(int(kp.ledColors[l][c]), int(ledBefore[l][c]));
            }
        }
        QCOMPARE(int(kp.ledColors[0][7]), 255);
        QCOMPARE(kp.saveCount, 1);
        // A completed save clears the LED change flag.
        QCOMPARE(int(RgbLED_Change_Flag), 0);
    }

    // With every layer's LED settings read, Save sends the three LED reports
    // in layer order, each with its mode and 48 colours; LED changes alone
    // send no save command.
    void threeLedReportsOfSave()
    {
        LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 12);
        kp.fillPattern(5);
        Open_Tab(*w, 3);
        // Entering the page read layer 0; switching to layers 2 and 1 on the page reads those, so
        // all three layers are known before the save.
        w->SendLayer(2);
        w->SendLayer(1);
        Select_Key(*w, 5);
        Button(*w, QStringLiteral("LED_color_2"))->click(); // rgb(255, 128, 60)
        Button(*w, QStringLiteral("LED_Mode_3"))->click();
        fakehid::clearWrites();

        w->ui->download->click();

        const auto sent = fakehid::sentReports();
        // Only LED settings changed, so exactly three reports go out, with no record report and no
        // save command.
        QCOMPARE(int(sent.size()), 3);
        for (int i = 0; i < 3; ++i) {
            const auto &b = sent[i].bytes;
            QCOMPARE(int(b.size()), 65);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.data()), 4), QByteArray("\x03\xFE\xB0", 3) + char(i));
            QCOMPARE(int(b[4]), int(RGB_LED_Md[i]));
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.data()) + 5, 48),
                     QByteArray(reinterpret_cast<const char *>(KeyBoard_KeyLed) + i * 48, 48));
            for (int j = 53; j < 65; ++j)
                QCOMPARE(int(b[j]), 0);
        }
        // Layer index 1 carries mode 3, and key 5's colour at bytes 5 + 12 to 5 + 14.
        QCOMPARE(int(sent[1].bytes[4]), 3);
        QCOMPARE(int(sent[1].bytes[5 + 12]), 255);
        QCOMPARE(int(sent[1].bytes[5 + 13]), 128);
        QCOMPARE(int(sent[1].bytes[5 + 14]), 60);
        QCOMPARE(kp.saveCount, 0);
    }

    // Save never sends the LED settings of a layer that were neither read
    // from the keypad nor changed by the user.
    void ledSaveKeepsUnreadLayers_data()
    {
        QTest::addColumn<bool>("pageOpenAtConnect");
        QTest::newRow("page entered while linked") << false;
        QTest::newRow("page open when the keypad comes") << true;
    }
    void ledSaveKeepsUnreadLayers()
    {
        QFETCH(bool, pageOpenAtConnect);
        LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad *kp = &support::connect(*w, 15, 3, 12);
        Open_Tab(*w, 3);
        if (pageOpenAtConnect) {
            // Another keypad of the same generation takes the first one's place.
            kp->unplug();
            support::tick(*w, 2);
            kp = &support::connect(*w, 15, 3, 12);
        }
        kp->fillPattern(9);
        unsigned char ledBefore[3][48];
        memcpy(ledBefore, kp->ledColors, sizeof ledBefore);
        const unsigned char modesBefore[3] = {kp->ledMode[0], kp->ledMode[1], kp->ledMode[2]};
        // Only in this row is the page entered again after the pattern is filled, so the window
        // holds layer 0's current settings.
        if (!pageOpenAtConnect) {
            Open_Tab(*w, 0);
            Open_Tab(*w, 3);
        }
        Select_Key(*w, 1);
        Button(*w, QStringLiteral("LED_color_6"))->click(); // rgb(0, 0, 255)

        w->ui->download->click();

        // Key 1's new blue reaches layer 0 in both rows.
        QCOMPARE(int(kp->ledColors[0][0]), 0);
        QCOMPARE(int(kp->ledColors[0][2]), 255);
        for (int l = 1; l < 3; ++l) {
            QCOMPARE(int(kp->ledMode[l]), int(modesBefore[l]));
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(kp->ledColors[l]), 48),
                     QByteArray(reinterpret_cast<const char *>(ledBefore[l]), 48));
        }
        // The rest of layer 0 is compared only where it was read after fillPattern; layers 1 and
        // 2, never read, must stay exactly as they were in both rows.
        if (!pageOpenAtConnect) {
            QCOMPARE(int(kp->ledMode[0]), int(modesBefore[0]));
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(kp->ledColors[0]) + 3, 45),
                     QByteArray(reinterpret_cast<const char *>(ledBefore[0]) + 3, 45));
        }
    }

    // Older keypads: the LED record goes out like a key record, through the
    // page buttons the window captions with the colour names.
    void olderLedRecordReachesTheKeypad()
    {
        LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 0);
        w->SendLayer(1);
        Open_Tab(*w, 3);
        // Real mouse clicks go through the same buttons a user presses, and the text box names the
        // mode and the colour after each one.
        QTest::mouseClick(Button(*w, QStringLiteral("LED_Mode_2")), Qt::LeftButton);
        QCOMPARE(w->ui->lineEdit->toPlainText(), QStringLiteral("LED Mode2   Cyan"));
        QTest::mouseClick(Button(*w, QStringLiteral("LED_color_1")), Qt::LeftButton);
        QCOMPARE(w->ui->lineEdit->toPlainText(), QStringLiteral("LED Mode2   Red"));
        fakehid::clearWrites();

        w->ui->download->click();

        const auto sent = fakehid::sentReports();
        QCOMPARE(int(sent.size()), 2);
        const auto &b = sent[0].bytes;
        // The older LED record goes out as a record report at layer index 1: report byte 3 is 2
        // and byte 4 is 8, and report bytes 10 and 12 are record bytes 9 and 11.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(b.data()), 5), QByteArray("\x03\xFE\xB0\x02\x08", 5));
        QCOMPARE(int(b[10]), 1);
        QCOMPARE(int(b[12]), 0x12);
        QVERIFY(Is_Save(sent[1]));
        QCOMPARE(int(kp.record(1, 0)[11]), 0x12);
    }

    // ---- pure helpers ----------------------------------------------------

    void swatchColourParsing_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QColor>("color");
        // The swatch colour comes from the background-color of the first rule; the pressed rule's
        // gradient is ignored.
        QTest::newRow("form swatch") << QString::fromUtf8("QPushButton{\n    color: #FFFFFF;\n\tborder-radius: 2px;\n"
                                                          "\tPointSize: 14px;\n\tbackground-color: rgb(255, 0, 0);\n} \n\n"
                                                          "QPushButton::pressed{ background-color: qlineargradient(spread:pad, x1:0, "
                                                          "y1:0, x2:0, y2:1, stop:0 #273c75, stop:1 #487eb0);}")
                                     << QColor(255, 0, 0);
        QTest::newRow("hex") << "background-color: #ff803c;" << QColor(255, 128, 60);
        // A sheet without a background colour, or with an rgb component above 255, gives an
        // invalid QColor.
        QTest::newRow("no colour") << "color: white;" << QColor();
        QTest::newRow("out of range") << "background-color: rgb(300, 0, 0);" << QColor();
    }
    void swatchColourParsing()
    {
        QFETCH(QString, sheet);
        QFETCH(QColor, color);
        QCOMPARE(Swatch_Color(sheet), color);
    }
};

// QTEST_MAIN creates the application and runs every test slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPages)
#include "test_pages.moc"
