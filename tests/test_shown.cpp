// What the window shows is what it holds. After every path that changes
// what the window holds (View, a View that loses a reply, a keypad's first
// read of the same unit, of another unit, of another model, after a choice
// in the chooser, a failed read, the two clears, a layer switch), on the
// basic, delay and RGB pages, on both keypad generations, with a key
// selected or not: the captions of the shown layer, the selected key's text,
// its delay boxes (an older keypad's one box and slider), the delay labels,
// the RGB page's mode mark and key colours show the window's records as they
// now are, and exactly what selecting the key afresh shows. The keypads
// answer at 1 to 10 ms a report, at any phase of the host's polls.
#include "dialogs/dialog1.h"
#include "editor/captions.h"
#include "layouts/layoutmath.h"
#include "support.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <random>

using support::button;
using support::request;
using support::sentBytes;

namespace {

const QByteArray SaveCommand = request("03FDFEFF");
constexpr int Silent_Link_Ms = 3 * QUIET_MS;
constexpr int Basic_Page = 0, Rgb_Page = 3, Delay_Page = 5;
// The key the rows select, and what the user gives it before the path.
constexpr int Key = 2;
const QString Selected_Mode_Style = QString::fromLatin1(LED_MODE_SELECTED_STYLE);

// Records of layer 1..3 (the layer byte is filled in), key number first.
// Newer: Ctrl+C; A then B 100 ms later; volume up; a left click; A after
// 300 ms then B 20 ms later; NULL, NULL, then B.
const char *const Newer_A[] = {
    "FD0101010002" "0000F1" "000006",
    "FD0201010002" "000004" "006405",
    "FD0301020002" "0000E9" "000000",
    "FD0401030104" "000000" "000001",
    "FD0501010002" "012C04" "001405",
    "FD0601010003" "000000" "000000" "000005",
};
// Another unit of the model: D; A after 300 ms then B after 1000; a right
// click; Mute; 1.
const char *const Newer_B[] = {
    "FD0101010001" "000007",
    "FD0201010002" "012C04" "03E805",
    "FD0301030104" "000000" "000002",
    "FD0401020002" "0000E2" "000000",
    "FD0501010001" "00001E",
};
// Older: the single delay little-endian in bytes 4..5, the count in byte 9,
// then a modifier mask and a key per entry. Ctrl+C; A B after 500 ms; volume
// up; a left click; NULL then PrtSc; A after 200 ms.
const char *const Older_A[] = {
    "FD010101" "0000" "000000" "01" "0106",
    "FD020101" "F401" "000000" "02" "0004" "0005",
    "FD030102" "0000" "000000" "02" "E900",
    "FD040103" "0000" "000000" "01" "0001",
    "FD050101" "0000" "000000" "02" "0000" "0046",
    "FD060101" "C800" "000000" "01" "0004",
};
// D; A B after 300 ms; a right click; 1 after 7000 ms (above the box's 6000).
const char *const Older_B[] = {
    "FD010101" "0000" "000000" "01" "0007",
    "FD020101" "2C01" "000000" "02" "0004" "0005",
    "FD030103" "0000" "000000" "01" "0002",
    "FD040101" "581B" "000000" "01" "001E",
};

enum class Path { View, View_Reply_Lost, Same_Unit, Other_Unit, Other_Model, After_Choice, Failed_Read, Clear_Key, Clear_All, Layer };
const char *const Path_Names[] = {"View", "View losing a reply", "same unit again", "another unit", "another model",
                                  "after a choice", "failed read", "Clear key", "Clear All", "layer 2"};

template <size_t N>
void putRecords(fakehid::Keypad &kp, const char *const (&records)[N])
{
    for (int layer = 0; layer < 3; ++layer) {
        for (const char *hex : records) {
            const QByteArray bytes = QByteArray::fromHex(hex);
            uchar *rec = kp.record(layer, uchar(bytes[1]));
            memcpy(rec, bytes.constData(), size_t(bytes.size()));
            rec[2] = uchar(layer + 1);
        }
    }
}

// A unit on the cable: a report every 1 to 10 ms, its first reply at any
// phase of the polls. LED settings on every layer (what older keypads keep
// in their own records is never read).
fakehid::Keypad &plugUnit(bool newer, bool other, std::mt19937 &rng)
{
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(newer ? 12 : 9, newer ? 2 : 3, newer ? 12 : 0);
    if (newer)
        other ? putRecords(kp, Newer_B) : putRecords(kp, Newer_A);
    else
        other ? putRecords(kp, Older_B) : putRecords(kp, Older_A);
    for (int layer = 0; layer < 3; ++layer) {
        kp.ledMode[layer] = uchar(other ? 5 - layer : layer + 1);
        for (int c = 0; c < 48; ++c)
            kp.ledColors[layer][c] = uchar(other ? 250 - c * 3 - layer : c * 5 + layer);
    }
    kp.intervalMs = std::uniform_int_distribution<int>(1, 10)(rng);
    kp.gridPhaseMs = std::uniform_int_distribution<int>(1, kp.intervalMs)(rng);
    return kp;
}

QPushButton *slotButton(Widget &w, int n) { return w.Key_Slot_Button(n); }
QPushButton *modeButton(Widget &w, int m) { return button(w, QStringLiteral("LED_Mode_%1").arg(m)); }

Caption_Table captionsShown(Widget &w)
{
    return {w.BasicKey_Code, w.Lang_Mode == 1 ? w.BasicKey_EN : w.BasicKey_CN, w.BasicKey_Range, w.BasicKey_Count};
}

// Everything the window shows of its tables, one line each, for comparing.
QStringList shown(Widget &w)
{
    QStringList s;
    // Slot styles only where they show LED colours: a selection frames its key
    // and gives knob slots the key style wherever it is made.
    const bool rgb = Select_PHY_Key_Mode == 8;
    for (int n = 1; n <= 25; ++n)
        s << QStringLiteral("caption %1: %2 [%3]").arg(n).arg(slotButton(w, n)->text(), rgb ? slotButton(w, n)->styleSheet() : QString());
    s << QStringLiteral("text: ") + w.ui->lineEdit->toPlainText();
    for (int n = 1; n <= 18; ++n) {
        QSpinBox *box = delay_spinBoxes[n - 1];
        QPushButton *label = button(w, QStringLiteral("pushButton_delay_%1").arg(n));
        s << QStringLiteral("delay %1: %2 %3 %4 [%5]").arg(n).arg(box->value()).arg(box->isEnabled() ? "enabled" : "disabled")
                 .arg(label->text(), label->styleSheet());
    }
    s << QStringLiteral("single delay: %1 %2").arg(w.ui->spinBox->value()).arg(w.ui->horizontalSlider->value());
    for (int m = 0; m <= 5; ++m)
        s << QStringLiteral("mode %1: %2").arg(m).arg(modeButton(w, m)->styleSheet());
    return s;
}

} // namespace

class TestShown : public QObject
{
    Q_OBJECT

    std::mt19937 rng;

    // Every shown value against what the window's records give.
    void verifyShownFromRecords(Widget &w)
    {
        const bool newer = Is_New_Generation();
        const int layer = Select_PHY_Key_Layer, key = Select_PHY_Key;
        const Caption_Table t = captionsShown(w);
        for (int n = 1; n <= 25; ++n)
            QCOMPARE(slotButton(w, n)->text(), Key_Slot_Caption(t, Key_Record_At(Active_Key_Table(), layer, n), newer));

        QString text;
        const uchar *led = Key_Record_At(PHY_KEY_Value, layer, 0);
        if (key)
            text = Selected_Key_Text(t, Key_Record_At(Active_Key_Table(), layer, key), newer);
        else if (!newer && Select_PHY_Key_Mode == 8 && led[0] == 0xFE)
            text = Led_Byte_Text(led[11], w.Color_Name_EN, w.Led_Mode_Name_EN, true);
        QCOMPARE(w.ui->lineEdit->toPlainText(), text);

        const uchar *entries = Key_Record_At(PHY2_KEY_Value, layer, key);
        for (int k = 0; k < 18; ++k) {
            QSpinBox *box = delay_spinBoxes[k];
            const int want = qBound(box->minimum(), Entry_Delay_Shown(k, key ? Entry_Delay(entries, k) : 0), box->maximum());
            QCOMPARE(box->value(), want);
            QCOMPARE(box->isEnabled(), key != 0);
            if (w.ui->tabWidget->currentIndex() == Delay_Page) {
                const Delay_Label label = Delay_Entry_Label(entries[3] == 1 ? entries[8 + 3 * k] : 0, t.code, t.caption);
                QPushButton *b = button(w, QStringLiteral("pushButton_delay_%1").arg(k + 1));
                QCOMPARE(b->text(), label.text);
                QCOMPARE(b->styleSheet(), QString::fromLatin1(label.filled ? DELAY_LABEL_KEY_STYLE : DELAY_LABEL_EMPTY_STYLE));
            }
        }
        if (!newer) {
            const int single = key ? qMin(Single_Delay(Key_Record_At(PHY_KEY_Value, layer, key)), 6000) : 0;
            QCOMPARE(w.ui->spinBox->value(), single);
            QCOMPARE(w.ui->horizontalSlider->value(), single);
        }

        if (Select_PHY_Key_Mode != 8)
            return;
        int mode = newer ? (Led_Mode_Known(layer) && RGB_LED_Md[layer] <= 5 ? RGB_LED_Md[layer] : -1) : Led_Record_Mode(led);
        for (int m = 0; m <= 5; ++m)
            QCOMPARE(modeButton(w, m)->styleSheet() == Selected_Mode_Style, m == mode);
        for (int n = 1; newer && n <= qMin<int>(KeyBoard_KeyNum[0], 16); ++n) {
            const uchar *rgb = KeyBoard_KeyLed + layer * 48 + 3 * (n - 1);
            QCOMPARE(slotButton(w, n)->styleSheet(), Led_Colour_Known(layer, n)
                                                         ? QStringLiteral("background-color: rgb(%1, %2, %3);").arg(rgb[0]).arg(rgb[1]).arg(rgb[2])
                                                         : Key_Style());
        }
    }

    // The RGB page as the test knows the keypad linked and the user's LED
    // changes: `read` the shown layer was read from `kp`; the user coloured
    // key 2 with `userColour` (invalid: not) and set mode `userMode` (-1:
    // not) on it, on a newer keypad or in an older keypad's LED record.
    void verifyRgbPage(Widget &w, fakehid::Keypad *kp, bool read, const QColor &userColour, int userMode)
    {
        const int layer = Select_PHY_Key_Layer;
        int mode = userMode;
        if (mode < 0 && read && kp->isNewer() && kp->ledMode[layer] <= 5)
            mode = kp->ledMode[layer];
        for (int m = 0; m <= 5; ++m)
            QVERIFY2((modeButton(w, m)->styleSheet() == Selected_Mode_Style) == (m == mode), qPrintable(QString::number(m)));
        if (!Is_New_Generation())
            return;
        for (int n = 1; n <= 12; ++n) {
            QString want = Key_Style();
            if (n == Key && userColour.isValid())
                want = QStringLiteral("background-color: rgb(%1, %2, %3);").arg(userColour.red()).arg(userColour.green()).arg(userColour.blue());
            else if (read) {
                const uchar *rgb = kp->ledColors[layer] + 3 * (n - 1);
                want = QStringLiteral("background-color: rgb(%1, %2, %3);").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]);
            }
            QCOMPARE(slotButton(w, n)->styleSheet(), want);
        }
    }

private slots:
    void init() { support::resetAll(); }
    void cleanup()
    {
        fakehid::failWrites(nullptr);
        support::verifyLinkInvariants();
    }

    void shownIsHeld_data()
    {
        QTest::addColumn<int>("path");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("selected");
        // QUILLBOX_SHOWN_GENERATION=newer or older runs one generation's rows.
        const QByteArray only = qgetenv("QUILLBOX_SHOWN_GENERATION");
        for (int path = 0; path < 10; ++path)
            for (int page : {Basic_Page, Delay_Page, Rgb_Page})
                for (bool newer : {true, false})
                    if (only.isEmpty() || only == (newer ? "newer" : "older"))
                    for (bool selected : {true, false})
                        QTest::addRow("%s, %s page, %s, %s", Path_Names[path],
                                      page == Basic_Page ? "basic" : page == Delay_Page ? "delay" : "RGB",
                                      newer ? "newer" : "older", selected ? "key 2 selected" : "no key")
                            << path << page << newer << selected;
    }
    void shownIsHeld()
    {
        QFETCH(int, path);
        QFETCH(int, page);
        QFETCH(bool, newer);
        QFETCH(bool, selected);
        const Path p = Path(path);
        rng.seed(unsigned(path * 12 + page * 4 + newer * 2 + selected));
        support::LogCapture log; // the reads log every record byte
        auto w = support::makeWindow();
        fakehid::Keypad *kp = &plugUnit(newer, false, rng);
        QVERIFY(support::tickUntilLinked(*w) >= 0);

        support::openTab(*w, Basic_Page);
        if (selected)
            w->KeyButton_Group->button(Key)->click();
        support::openTab(*w, page);

        // What the user does there first, so that the editors show something
        // the path may change.
        QColor userColour;
        int userMode = -1;
        if (page == Basic_Page && selected) {
            QTest::mouseClick(button(*w, QStringLiteral("pushButton_C")), Qt::LeftButton);
        } else if (page == Delay_Page && selected) {
            if (newer)
                delay_spinBoxes[1]->setValue(777);
            else
                w->ui->spinBox->setValue(777);
        } else if (page == Rgb_Page) {
            if (newer && selected) {
                QTest::mouseClick(button(*w, QStringLiteral("LED_color_3")), Qt::LeftButton);
                userColour = QColor(255, 255, 60);
            }
            userMode = newer ? 5 : 4;
            QTest::mouseClick(modeButton(*w, userMode), Qt::LeftButton);
        }

        bool ledRead = newer && page == Rgb_Page; // the shown layer's LED settings, read from kp
        bool changesKept = true;
        const auto relink = [&](fakehid::Keypad &next) {
            kp->unplug();
            support::tick(*w);
            kp = &next;
            QVERIFY(support::tickUntilLinked(*w) >= 0);
        };
        switch (p) {
        case Path::View:
            w->ui->Read_Configuration->click();
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
            break;
        case Path::View_Reply_Lost:
            kp->dropReply = kp->repliesSent + 10;
            w->ui->Read_Configuration->click();
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Keypad did not answer in time: nothing was read"));
            break;
        case Path::Same_Unit:
            kp->unplug();
            support::tick(*w);
            kp->replug();
            QVERIFY(support::tickUntilLinked(*w) >= 0);
            break;
        case Path::Other_Unit:
            relink(plugUnit(newer, true, rng));
            break;
        case Path::Other_Model:
            relink(plugUnit(!newer, false, rng));
            changesKept = false;
            ledRead = !newer && page == Rgb_Page;
            break;
        case Path::After_Choice: {
            kp->unplug();
            support::tick(*w);
            fakehid::Keypad &silent = fakehid::plug();
            silent.setModel(6, 2, 0);
            silent.answersModel = false;
            putRecords(silent, Older_B);
            silent.intervalMs = std::uniform_int_distribution<int>(1, 10)(rng);
            kp = &silent;
            support::tick(*w, 2);
            QVERIFY(w->Model_Dialog->isVisible());
            w->Model_Dialog->buttonGroup->button(4)->click(); // 6 keys, 2 knobs
            QVERIFY(support::tickUntilLinked(*w, Silent_Link_Ms) >= 0);
            changesKept = false;
            ledRead = false;
            break;
        }
        case Path::Failed_Read: {
            // Another unit: on a newer keypad's RGB page its LED reply is
            // lost, elsewhere its layer replies stop half-way.
            fakehid::Keypad &next = plugUnit(newer, true, rng);
            next.repliesBeforeSilence = newer && page == Rgb_Page ? 1 + 75 : 1 + 10;
            relink(next);
            QVERIFY2(w->ui->Dev_Sta_Dsp->text().startsWith(QStringLiteral("Keypad did not answer in time")), qPrintable(w->ui->Dev_Sta_Dsp->text()));
            ledRead = false;
            break;
        }
        case Path::Clear_Key:
            w->ui->cancel->click();
            break;
        case Path::Clear_All:
            w->ui->cancel_2->click();
            break;
        case Path::Layer:
            w->Layer_Group->button(1)->click();
            break;
        }
        if (QTest::currentTestFailed())
            return;

        // The key stays selected while the picture has it; a page or path
        // that lets it go leaves nothing of it.
        const bool olderRgb = !Is_New_Generation() && page == Rgb_Page;
        const bool stays = selected && p != Path::Layer && !olderRgb && !(page == Rgb_Page && !newer);
        QCOMPARE(int(Select_PHY_Key), stays ? Key : 0);
        verifyShownFromRecords(*w);
        if (page == Rgb_Page && !QTest::currentTestFailed()) {
            // The user's LED changes were made on layer 1, for this model.
            const bool kept = changesKept && p != Path::Layer;
            verifyRgbPage(*w, kp, ledRead, kept ? userColour : QColor(), kept ? userMode : -1);
        }
        if (QTest::currentTestFailed())
            return;

        // Selecting the key afresh (with none, the layer) shows the same.
        const QStringList after = shown(*w);
        if (Select_PHY_Key)
            w->KeyButton_Group->button(Select_PHY_Key)->click();
        else
            w->Layer_Group->button(Select_PHY_Key_Layer)->click();
        QCOMPARE(shown(*w), after);
    }

    // The boxes show what Save then sends: after a View that gives the key
    // its stored delay back, and after another unit is plugged in, a box set
    // then changes that entry of the record the window shows alone.
    void boxesShowWhatSaveSends_data()
    {
        QTest::addColumn<bool>("otherUnit");
        QTest::addColumn<int>("box1");
        QTest::addColumn<int>("box2");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("View after box 2 set to 777") << false << 0 << 100 << request("03FD0201010002" "000004" "006405" "00C800");
        QTest::newRow("another unit plugged in") << true << 300 << 1000 << request("03FD0201010002" "012C04" "03E805" "00C800");
    }
    void boxesShowWhatSaveSends()
    {
        QFETCH(bool, otherUnit);
        QFETCH(int, box1);
        QFETCH(int, box2);
        QFETCH(QByteArray, sent);
        support::LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad *kp = &plugUnit(true, false, rng);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        support::openTab(*w, Delay_Page);
        w->KeyButton_Group->button(Key)->click();
        QCOMPARE(delay_spinBoxes[0]->value(), 0);
        QCOMPARE(delay_spinBoxes[1]->value(), 100);

        if (otherUnit) {
            kp->unplug();
            support::tick(*w);
            kp = &plugUnit(true, true, rng);
            QVERIFY(support::tickUntilLinked(*w) >= 0);
        } else {
            delay_spinBoxes[1]->setValue(777);
            w->ui->Read_Configuration->click();
        }
        QCOMPARE(int(Select_PHY_Key), Key);
        QCOMPARE(delay_spinBoxes[0]->value(), box1);
        QCOMPARE(delay_spinBoxes[1]->value(), box2);

        delay_spinBoxes[2]->setValue(200);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(sentBytes(), (QList<QByteArray>{sent, SaveCommand}));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
        for (int k = 0; k < 3; ++k)
            QCOMPARE(delay_spinBoxes[k]->value(), Entry_Delay(kp->record(0, Key), k));
    }

    // Another keypad opened while the RGB page is open: until its own LED
    // settings are read, the page shows nothing of the last keypad's.
    void openedKeypadShowsNoLedOfTheLast()
    {
        support::LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &first = plugUnit(true, false, rng);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        support::openTab(*w, Rgb_Page);
        QCOMPARE(modeButton(*w, 1)->styleSheet(), Selected_Mode_Style);
        first.unplug();
        support::tick(*w);
        fakehid::Keypad &second = plugUnit(true, true, rng);
        support::tick(*w); // opened, not read yet
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        for (int m = 0; m <= 5; ++m)
            QVERIFY(modeButton(*w, m)->styleSheet() != Selected_Mode_Style);
        for (int n = 1; n <= 12; ++n)
            QCOMPARE(slotButton(*w, n)->styleSheet(), Key_Style());
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        verifyRgbPage(*w, &second, true, QColor(), -1);
    }

    // Another unit whose model query fails (its reply comes twice) or goes
    // unanswered: nothing of the last keypad stays on show meanwhile.
    void unknownModelShowsNothingOfTheLast_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<bool>("silent");
        for (bool newer : {true, false}) {
            QTest::addRow("%s, model reply sent twice", newer ? "newer" : "older") << newer << false;
            QTest::addRow("%s, model query unanswered", newer ? "newer" : "older") << newer << true;
        }
    }
    void unknownModelShowsNothingOfTheLast()
    {
        QFETCH(bool, newer);
        QFETCH(bool, silent);
        support::LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &first = plugUnit(newer, false, rng);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        support::openTab(*w, Delay_Page);
        w->KeyButton_Group->button(Key)->click();
        QVERIFY(w->ui->lineEdit->toPlainText() != QString());

        first.unplug();
        support::tick(*w);
        fakehid::Keypad &next = plugUnit(newer, true, rng);
        if (silent)
            next.answersModel = false;
        else
            next.duplicateReply = 0;
        support::tick(*w, 2); // opened, then its model asked
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QCOMPARE(int(Select_PHY_Key), Key);
        verifyShownFromRecords(*w);
        if (QTest::currentTestFailed())
            return;
        for (int n = 1; n <= 25; ++n)
            QCOMPARE(slotButton(*w, n)->text(), QStringLiteral("NULL"));
        QCOMPARE(w->ui->lineEdit->toPlainText(), QString());
    }

    // Keys given after empty entries are captioned by those keys, after a
    // read as after assigning them.
    // A new window size lays the keypad out again; the RGB page's keys keep
    // their LED colours.
    void resizeKeepsLedColours()
    {
        rng.seed(7);
        support::LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugUnit(true, false, rng);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        support::openTab(*w, Rgb_Page);
        verifyRgbPage(*w, &kp, true, QColor(), -1);
        const QSize size = w->size() - QSize(40, 30);
        w->resize(size);
        QTRY_COMPARE(w->size(), size);
        verifyShownFromRecords(*w);
        verifyRgbPage(*w, &kp, true, QColor(), -1);
    }

    void keysAfterEmptyEntriesAreCaptioned_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("caption");
        QTest::newRow("newer: NULL, NULL, B") << true << 6 << "B";
        QTest::newRow("older: NULL, PrtSc") << false << 5 << "PrtSc\nSysRq";
    }
    void keysAfterEmptyEntriesAreCaptioned()
    {
        QFETCH(bool, newer);
        QFETCH(int, key);
        QFETCH(QString, caption);
        support::LogCapture log;
        auto w = support::makeWindow();
        plugUnit(newer, false, rng);
        QVERIFY(support::tickUntilLinked(*w) >= 0);
        QCOMPARE(slotButton(*w, key)->text(), caption);

        // Given afresh on the basic page, saved and read back.
        w->KeyButton_Group->button(key)->click();
        w->ui->cancel->click();
        for (const char *b : {"pushButton_NULL", "pushButton_NULL", "pushButton_B"})
            QTest::mouseClick(button(*w, QLatin1String(b)), Qt::LeftButton);
        QCOMPARE(slotButton(*w, key)->text(), QStringLiteral("B"));
        w->ui->download->click();
        w->ui->Read_Configuration->click();
        QCOMPARE(slotButton(*w, key)->text(), QStringLiteral("B"));
    }
};

QTEST_MAIN(TestShown)
#include "test_shown.moc"
