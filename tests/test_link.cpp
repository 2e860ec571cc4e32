// The device link end to end: the real window against the emulated keypad,
// asserting the reports on the wire, the store and the banner.
#include "core/logging.h"
#include "core/reports.h"
#include "dialogs/dialog1.h"
#include "editor/pages.h"
#include "layouts/layoutmath.h"
#include "support.h"
#include "ui_widget.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

using support::request;
using support::sentBytes;

namespace {

// Record `key` of `layer` of a store table, bytes [from, to].
QByteArray storeBytes(const uchar *table, int layer, int key, int from, int to)
{
    return QByteArray(reinterpret_cast<const char *>(table + layer * LAYER_STRIDE + key * RECORD_SIZE + from),
                      to - from + 1);
}

QByteArray keypadBytes(fakehid::Keypad &kp, int layer, int key, int from, int to)
{
    return QByteArray(reinterpret_cast<const char *>(kp.record(layer, key) + from), to - from + 1);
}

// Fills record `key` of `layer` in the active table with a recognisable
// payload and flags it, as an editor writer would.
void editRecord(Widget &w, int layer, int key, uchar fill)
{
    uchar *rec = Key_Record_At(Active_Key_Table(), layer, key);
    rec[1] = uchar(key);
    rec[2] = uchar(layer + 1);
    for (int i = 3; i < RECORD_SIZE; ++i)
        rec[i] = uchar(fill + i);
    w.Flag_KeyVale_Modify(uchar(layer), uchar(key));
}

// What a record write of that record looks like on the wire.
QByteArray recordReport(int layer, int key, bool newer)
{
    const Report r = Key_Write_Report(Key_Record_At(newer ? PHY2_KEY_Value : PHY_KEY_Value, layer, key), newer);
    return QByteArray(reinterpret_cast<const char *>(r.data()), REPORT_SIZE);
}

QByteArray ledReport(int layer)
{
    const Report r = Led_Write_Report(uchar(layer), RGB_LED_Md[layer], KeyBoard_KeyLed + layer * 48);
    return QByteArray(reinterpret_cast<const char *>(r.data()), REPORT_SIZE);
}

bool hidden(Widget &w, const QString &name)
{
    QWidget *child = w.findChild<QWidget *>(name);
    return !child || child->isHidden();
}

int flagsSet()
{
    int n = 0;
    for (uchar f : KeyVale_ModifyFlag)
        n += f == 1;
    return n;
}

} // namespace

class TestLink : public QObject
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

    void reportBytes_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        auto bytes = [](const Report &r) { return QByteArray(reinterpret_cast<const char *>(r.data()), REPORT_SIZE); };
        QTest::newRow("model query") << bytes(Model_Query_Report()) << request("03FBFBFB");
        QTest::newRow("layer read older") << bytes(Layer_Read_Report(15, 3, 2)) << request("03FA0F0302");
        QTest::newRow("layer read newer") << bytes(Layer_Read_Report(25, 0, 3)) << request("03FA190003");
        QTest::newRow("save") << bytes(Save_Report()) << request("03FDFEFF");
        QTest::newRow("LED read") << bytes(Led_Read_Report(2)) << request("03FAB002");
        QTest::newRow("upgrade") << bytes(Upgrade_Report()) << request("03EFEF");
        uchar colours[48];
        for (int i = 0; i < 48; ++i)
            colours[i] = uchar(0x80 + i);
        QByteArray led = request("03FEB00104");
        for (int i = 0; i < 48; ++i)
            led[5 + i] = char(0x80 + i);
        QTest::newRow("LED write") << bytes(Led_Write_Report(1, 4, colours)) << led;
        // Key 3 of the second layer holding only the key A, both layouts.
        uchar newer[65] = {0xFD, 0x03, 0x02, 0x01, 0x00, 0x01, 0x00, 0x00, 0x04};
        uchar older[65] = {0xFD, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04};
        newer[64] = older[64] = 0xEE; // byte 64 never travels
        older[55] = 0x77;             // nor do the older record's bytes after 49
        QTest::newRow("record newer") << bytes(Key_Write_Report(newer, true)) << request("03 FD 03 02 01 00 01 00 00 04");
        QTest::newRow("record older") << bytes(Key_Write_Report(older, false)) << request("03 FD 03 02 01 00 00 00 00 00 01 00 04");
    }
    void reportBytes()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
    }

    void firstConnect_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("knobs");
        QTest::addColumn<int>("variant");
        QTest::newRow("older 15+3") << 15 << 3 << 0;
        QTest::newRow("older variant 9") << 12 << 2 << 9;
        QTest::newRow("newer variant 10") << 12 << 2 << 10;
        QTest::newRow("newer variant 12") << 21 << 4 << 12;
    }
    void firstConnect()
    {
        QFETCH(int, keys);
        QFETCH(int, knobs);
        QFETCH(int, variant);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(uchar(keys), uchar(knobs), uchar(variant));
        kp.fillPattern(3);
        const QByteArray layer2Record0Before = storeBytes(Active_Key_Table(), 1, 0, 0, 64);

        support::tick(*w); // opens the keypad, sends nothing
        QCOMPARE(fakehid::calls().opens, 1);
        QVERIFY(fakehid::writes().empty());
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));

        Widget *window = w.get();
        fakehid::setReadNote([window] { return window->Link.Settle_Ms(); });
        support::tick(*w); // first-connect sequence
        const QByteArray n = newer ? "19" : "0F", m = newer ? "00" : "03";
        const QList<QByteArray> expected{request("03FBFBFB"), request("03FA" + n + m + "01"),
                                         request("03FA" + n + m + "02"), request("03FA" + n + m + "03")};
        QCOMPARE(sentBytes(), expected);
        // The model reply and the layers' replies, each followed by a settle
        // in which no reply too many came. The model reply is awaited
        // MODEL_REPLY_WAIT_MS from its query on, a layer's first reply
        // REPLY_WAIT_MS from its request. A settle lasts the link's settle as
        // it stood then, counted from the reply before it: a few of the
        // intervals the link saw, which a busy machine that reads a reply
        // late makes longer than the keypad's.
        const std::vector<fakehid::Read> awaited = support::awaitedReads();
        const std::vector<fakehid::Report> sent = fakehid::sentReports();
        QCOMPARE(awaited.size(), size_t(1 + 1 + 3 * (newer ? 25 : 24) + 1));
        QVERIFY(waits::waitedFrom(awaited[0], sent[0].atNs, MODEL_REPLY_WAIT_MS));
        for (const size_t settle : {size_t(1), awaited.size() - 1}) {
            const fakehid::Read &r = awaited[settle];
            QVERIFY2(r.note >= SETTLE_FLOOR_MS && waits::waitedFrom(r, awaited[settle - 1].endNs, r.note) && r.result == 0,
                     qPrintable(QStringLiteral("settle %1: %2 ms of %3").arg(settle).arg(r.timeoutMs).arg(r.note)));
        }
        QVERIFY(waits::waitedFrom(awaited[2], sent[1].atNs, REPLY_WAIT_MS));
        QCOMPARE(fakehid::calls().nonblockingOn, 0);

        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        const QByteArray model = QByteArray() + char(keys) + char(knobs) + char(variant);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(KeyBoard_KeyNum), 3), model);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(Cur_KeyBoard_KeyNum), 3), model);
        QVERIFY(w->ui->Read_Configuration->isEnabled());
        QVERIFY(w->Model_Dialog->isHidden());
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));

        // The active table holds the keypad's records; byte 0 and the bytes
        // after the copied range stay, and so do the records not read.
        uchar *table = Active_Key_Table();
        const int last = newer ? 59 : 49;
        QList<int> read;
        for (int k = 1; k <= (newer ? 25 : 24); ++k)
            read << k;
        for (int layer = 0; layer < 3; ++layer) {
            for (int key : read) {
                QCOMPARE(storeBytes(table, layer, key, 1, last), keypadBytes(kp, layer, key, 1, last));
                QCOMPARE(table[layer * LAYER_STRIDE + key * RECORD_SIZE], uchar(0xFD));
            }
            QCOMPARE(storeBytes(table, layer, key_after(newer), 1, 3), QByteArray::fromHex("000101"));
        }
        QCOMPARE(storeBytes(table, 1, 0, 0, 64), layer2Record0Before);
        QCOMPARE(storeBytes(table, 0, 1, last + 1, 64), QByteArray(64 - last, '\0'));

        // The pages of the generation.
        QCOMPARE(w->ui->horizontalSlider->isHidden(), newer);
        QCOMPARE(w->ui->label_2->isHidden(), newer);
        QCOMPARE(hidden(*w, "LED_color_8"), !newer);
        QCOMPARE(hidden(*w, "LED_color_56"), !newer);
        QCOMPARE(hidden(*w, "delay_spinBox_18"), !newer);
        QCOMPARE(hidden(*w, "pushButton_delay_1"), !newer);
        const QString swatch1 = w->findChild<QPushButton *>("LED_color_1")->text();
        const QString swatch7 = w->findChild<QPushButton *>("LED_color_7")->text();
        QCOMPARE(swatch1, newer ? QString() : QStringLiteral("Red"));
        QCOMPARE(swatch7, newer ? QString() : QStringLiteral("Purple"));
        if (!newer) {
            QVERIFY(w->ui->Like->isHidden());
            QVERIFY(w->ui->DownSwipe->isHidden());
            QCOMPARE(w->ui->tabWidget->tabText(4), QStringLiteral("Mouse"));
        }

        // The sequence runs once per connection.
        fakehid::clearWrites();
        support::tick(*w, 3);
        QVERIFY(fakehid::writes().empty());
    }

    void olderAfterNewerDropsProcreateTab()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &newer = support::connect(*w, 12, 2, 12);
        QTabWidget *tabWidget = w->ui->tabWidget;
        int at = -1;
        for (int i = 0; i < tabWidget->count(); ++i)
            if (tabWidget->tabText(i) == "Procreate")
                at = i;
        if (at < 0) // the newer keypad's page, in case its page builder added none
            at = tabWidget->addTab(new QWidget, "Procreate");
        const int tabs = tabWidget->count();
        QPointer<QWidget> page = tabWidget->widget(at);
        newer.unplug();
        support::tick(*w);
        support::connect(*w, 15, 3, 0);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(w->ui->tabWidget->count(), tabs - 1);
        QVERIFY(page.isNull());
        QVERIFY(log->lines.contains("Procreate tab removed."));
        fakehid::clearWrites();
        support::tick(*w);
        QVERIFY(fakehid::writes().empty());
    }

    // The RGB page open while a newer keypad connects: once the link is up,
    // the shown layer's LED settings are read from the keypad, once.
    void ledStateReadOnceLinked()
    {
        auto w = support::makeWindow();
        Select_PHY_Key_Mode = 8; // the RGB page is open
        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(12, 2, 12);
        kp.ledMode[0] = 4;
        kp.ledColors[0][0] = 1;
        kp.ledColors[0][35] = 7; // key 12, blue
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        int ledReads = 0;
        for (const QByteArray &r : sentBytes())
            ledReads += r.startsWith(QByteArray::fromHex("03FAB0"));
        QCOMPARE(ledReads, 1);
        QCOMPARE(sentBytes().last(), request("03FAB000"));
        QVERIFY(Led_Layer_Marked(0));
        QCOMPARE(w->ui->pushButton_K1->styleSheet(), QStringLiteral("background-color: rgb(1, 0, 0);"));
        QCOMPARE(w->ui->pushButton_K12->styleSheet(), QStringLiteral("background-color: rgb(0, 0, 7);"));
        QCOMPARE(w->ui->LED_Mode_4->styleSheet(), QStringLiteral("color: #000000; background-color: white;"));
        support::tick(*w, 3); // linked: no more reads
        QCOMPARE(sentBytes().size(), 1 + 3 + 1);
    }

    void ledRead_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withheld");
        QTest::newRow("12 keys, mode 3") << 12 << 3 << false;
        QTest::newRow("21 keys: 16 coloured") << 21 << 2 << false;
        QTest::newRow("mode byte 7: no mode marked") << 9 << 7 << false;
        // Nothing of the layer was read: its settings in memory are not
        // this keypad's, and the page shows none of them.
        QTest::newRow("reply withheld: nothing shown of the layer") << 12 << 3 << true;
    }
    void ledRead()
    {
        QFETCH(int, keys);
        QFETCH(int, mode);
        QFETCH(bool, withheld);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, uchar(keys), 0, 12);
        Select_PHY_Key_Layer = 1;
        kp.ledMode[1] = uchar(mode);
        for (int c = 0; c < 48; ++c)
            kp.ledColors[1][c] = uchar(c + 1);
        if (withheld)
            kp.repliesBeforeSilence = 0;
        const QString k20Style = w->ui->pushButton_K20->styleSheet();
        RGB_LED_Md[1] = 1;
        // The page is open, so every mode mark left over would show.
        w->ui->LED_Mode_1->setStyleSheet(QStringLiteral("color: #000000; background-color: white;"));
        const QByteArray coloursBefore(reinterpret_cast<const char *>(KeyBoard_KeyLed), sizeof KeyBoard_KeyLed);
        fakehid::clearWrites();
        fakehid::clearReads();

        w->Read_RgbLed_DataDsp();
        QCOMPARE(sentBytes(), QList<QByteArray>{request("03FAB001")});
        const std::vector<fakehid::Read> awaited = support::awaitedReads();
        QCOMPARE(awaited.size(), size_t(withheld ? 1 : 2)); // the reply, then the settle
        QVERIFY(waits::waitedFrom(awaited[0], fakehid::sentReports()[0].atNs, REPLY_WAIT_MS));
        QCOMPARE(Led_Layer_Marked(1), !withheld); // only the keypad's own settings may go back
        QVERIFY(!Led_Layer_Marked(0));
        const int shownMode = withheld ? 1 : mode;
        QCOMPARE(int(RGB_LED_Md[1]), shownMode);
        for (int c = 0; c < 48; ++c)
            QCOMPARE(int(KeyBoard_KeyLed[48 + c]), withheld ? int(uchar(coloursBefore[48 + c])) : c + 1);
        QCOMPARE(w->ui->pushButton_K1->styleSheet(),
                 withheld ? Key_Style() : QStringLiteral("background-color: rgb(1, 2, 3);"));
        if (keys >= 16 && !withheld)
            QCOMPARE(w->ui->pushButton_K16->styleSheet(), QStringLiteral("background-color: rgb(46, 47, 48);"));
        QCOMPARE(w->ui->pushButton_K20->styleSheet(), k20Style);
        const int marked = withheld || mode > 5 ? -1 : mode;
        for (int m = 0; m <= 5; ++m)
            QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("LED_Mode_%1").arg(m))->styleSheet(),
                     m == marked ? QStringLiteral("color: #000000; background-color: white;")
                                 : QStringLiteral("color: #FFFFFF; background-color: rgb(60, 60, 60);"));
    }

    // With no keypad linked nothing is read: the page shows what memory
    // holds of the keypad linked last, only for the layers read from it.
    void ledReadDisconnectedOnlyRedraws()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 12);
        Select_PHY_Key_Mode = 8;
        w->Read_RgbLed_DataDsp(); // layer 1 read from it: all zeros
        kp.unplug();
        support::tick(*w); // gone
        fakehid::clearWrites();
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        RGB_LED_Md[0] = 2;
        KeyBoard_KeyLed[3] = 9;
        RGB_LED_Md[1] = 4;
        for (int layer : {0, 1}) {
            Select_PHY_Key_Layer = uchar(layer);
            w->Read_RgbLed_DataDsp();
            QVERIFY(fakehid::writes().empty());
            QCOMPARE(w->ui->LED_Mode_2->styleSheet(), layer == 0 ? QStringLiteral("color: #000000; background-color: white;")
                                                                 : QStringLiteral("color: #FFFFFF; background-color: rgb(60, 60, 60);"));
            QCOMPARE(w->ui->LED_Mode_4->styleSheet(), QStringLiteral("color: #FFFFFF; background-color: rgb(60, 60, 60);"));
            QCOMPARE(w->ui->pushButton_K2->styleSheet(), layer == 0 ? QStringLiteral("background-color: rgb(9, 0, 0);") : Key_Style());
        }
    }

    void view_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("older") << 0;
        QTest::newRow("newer") << 10;
    }
    void view()
    {
        QFETCH(int, variant);
        const bool newer = variant >= 10;
        auto w = support::makeWindow();

        w->ui->Read_Configuration->click(); // not connected: nothing
        QVERIFY(fakehid::writes().empty());

        fakehid::Keypad &kp = support::connect(*w, 15, 3, uchar(variant));
        kp.fillPattern(9);
        editRecord(*w, 0, 4, 0x10); // flagged before View: stays flagged
        fakehid::clearWrites();
        w->ui->Read_Configuration->click();
        const QByteArray n = newer ? "19" : "0F", m = newer ? "00" : "03";
        QCOMPARE(sentBytes(), (QList<QByteArray>{request("03FA" + n + m + "01"), request("03FA" + n + m + "02"),
                                                 request("03FA" + n + m + "03")}));
        const int last = newer ? 59 : 49;
        QCOMPARE(storeBytes(Active_Key_Table(), 2, 24, 1, last), keypadBytes(kp, 2, 24, 1, last));
        QCOMPARE(storeBytes(Active_Key_Table(), 0, 4, 1, last), keypadBytes(kp, 0, 4, 1, last));
        QCOMPARE(KeyVale_ModifyFlag[4], uchar(1));
    }

    void layerRequestFailsOthersGoOn()
    {
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        fakehid::clearReads();
        fakehid::clearWrites();
        fakehid::failWrites([](int, const std::vector<unsigned char> &b) { return b[1] == 0xFA && b[4] == 2; });
        w->ui->Read_Configuration->click();
        QCOMPARE(sentBytes(), (QList<QByteArray>{request("03FA0F0301"), request("03FA0F0303")}));
        QCOMPARE(support::awaitedReads().size(), size_t(2 * 24 + 1)); // and the settle
    }

    // A keypad that stops answering: the first reply that does not come in
    // time ends the read, so the window is not held up once per missing reply;
    // the connection still completes and the captions are redrawn.
    void silentKeypadDoesNotHang()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(12, 2, 12);
        kp.fillPattern(5);
        kp.repliesBeforeSilence = 1 + 10; // model reply and ten records
        const long long start = fakehid::nowNs();
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(sentBytes(), (QList<QByteArray>{request("03FBFBFB"), request("03FA190001")}));
        QCOMPARE(support::awaitedReads().size(), size_t(1 + 1 + 11)); // the model, its settle, the records
        QCOMPARE(fakehid::reads().back().result, 0);
        // Not even the ten records that came are kept: the read did not end
        // whole. Every record it was to fill is empty.
        for (int layer = 0; layer < 3; ++layer) {
            for (int key = 1; key <= 25; ++key) {
                uchar empty[RECORD_SIZE] = {0xFD, uchar(key), uchar(layer + 1), 1};
                QCOMPARE(storeBytes(PHY2_KEY_Value, layer, key, 0, 63), QByteArray(reinterpret_cast<char *>(empty), 64));
            }
        }
        QCOMPARE(w->ui->pushButton_K10->text(), QStringLiteral("NULL"));
        QVERIFY(log->lines.contains("hid_read_timeout = timeout\n"));
        // Its waits, the one that ran out included, within the connection's bound.
        QVERIFY(waits::waitSpanMs(0, start) <= TRANSFER_WAIT_MS);
    }

    void saveOlderOneCommandPerLayer()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 0);
        const int savesBefore = kp.saveCount;
        uchar *led = Key_Record_At(PHY_KEY_Value, 0, 0); // the older keypads' LED record
        led[0] = 0xFE;
        led[1] = 0xB0;
        led[2] = 1;
        led[3] = 8;
        led[4] = 3;
        w->Flag_KeyVale_Modify(0, 0);
        editRecord(*w, 0, 7, 0x20);
        editRecord(*w, 2, 18, 0x30);
        PHY_KEY_Value[2 * LAYER_STRIDE + 18 * RECORD_SIZE + 55] = 0x99; // past the older record: not sent
        fakehid::clearWrites();

        w->ui->download->click();
        const QList<QByteArray> expected{recordReport(0, 0, false), recordReport(0, 7, false), request("03FDFEFF"),
                                         recordReport(2, 18, false), request("03FDFEFF")};
        QCOMPARE(sentBytes(), expected);
        QVERIFY(sentBytes()[3].endsWith(QByteArray(14, '\0')));
        QCOMPARE(kp.saveCount - savesBefore, 2);
        QCOMPARE(keypadBytes(kp, 2, 18, 0, 49), storeBytes(PHY_KEY_Value, 2, 18, 0, 49));
        QCOMPARE(keypadBytes(kp, 0, 0, 0, 4), QByteArray::fromHex("feb0010803"));
        QCOMPARE(flagsSet(), 0);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
        QVERIFY(log->lines.contains("download ok....\n"));
    }

    void saveNewer_data()
    {
        QTest::addColumn<bool>("record");
        QTest::addColumn<QList<int>>("ledLayers"); // layers whose LED settings memory knows
        QTest::newRow("record and LEDs") << true << QList<int>{0, 1, 2};
        QTest::newRow("LEDs only: no save command") << false << QList<int>{0, 1, 2};
        QTest::newRow("record only") << true << QList<int>{};
        QTest::newRow("only the known LED layer") << true << QList<int>{2};
    }
    void saveNewer()
    {
        QFETCH(bool, record);
        QFETCH(QList<int>, ledLayers);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 12);
        kp.fillPattern(4);
        const int savesBefore = kp.saveCount;
        if (record)
            editRecord(*w, 1, 5, 0x40);
        for (int layer : ledLayers) {
            RGB_LED_Md[layer] = uchar(layer + 3);
            KeyBoard_KeyLed[layer * 48 + 5] = uchar(0x42 + layer);
            RgbLED_Change_Flag = 1;
            Led_Layer_Mark(layer);
        }
        fakehid::clearWrites();
        w->ui->download->click();

        QList<QByteArray> expected;
        if (record)
            expected << recordReport(1, 5, true);
        for (int layer : ledLayers)
            expected << ledReport(layer);
        if (record)
            expected << request("03FDFEFF");
        QCOMPARE(sentBytes(), expected);
        for (int layer = 0; layer < 3; ++layer) {
            const bool sent = ledLayers.contains(layer);
            QCOMPARE(int(kp.ledMode[layer]), sent ? layer + 3 : (4 + layer) % 6);
            QCOMPARE(int(kp.ledColors[layer][5]), sent ? 0x42 + layer : int(uchar(4 * 17 + layer * 48 + 25)));
        }
        if (!ledLayers.isEmpty()) {
            QVERIFY(sentBytes()[record ? 1 : 0].startsWith(QByteArray::fromHex("03FEB0")));
            QVERIFY(sentBytes()[record ? 1 : 0].endsWith(QByteArray(12, '\0')));
        }
        if (record)
            QCOMPARE(keypadBytes(kp, 1, 5, 0, 63), storeBytes(PHY2_KEY_Value, 1, 5, 0, 63));
        QCOMPARE(kp.saveCount - savesBefore, record ? 1 : 0);
        QCOMPARE(RgbLED_Change_Flag, uchar(0));
        QCOMPARE(flagsSet(), 0);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
    }

    void saveWhileDisconnectedDoesNothing()
    {
        auto w = support::makeWindow();
        editRecord(*w, 0, 3, 1);
        w->ui->download->click();
        QMetaObject::invokeMethod(w.get(), "KB_UpData_SoftWare");
        QVERIFY(fakehid::writes().empty());
        QCOMPARE(KeyVale_ModifyFlag[3], uchar(1));
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(0));
    }

    void upgradeRequest()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 0);
        fakehid::clearWrites();
        QMetaObject::invokeMethod(w.get(), "KB_UpData_SoftWare");
        QCOMPARE(sentBytes(), QList<QByteArray>{request("03EFEF")});
        QCOMPARE(kp.upgradeRequests, 1);
    }

    // Failed writes: only the records the keypad took and committed lose
    // their flag; the banner says whether everything went out.
    void saveFailures_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("failIndex"); // which write of the save fails
        QTest::addColumn<QList<int>>("stillFlagged");
        QTest::addColumn<bool>("ledStillFlagged");
        // Older: writes are L0 r3, L0 r7, save, L2 r9, save.
        QTest::newRow("older: first record") << 0 << 0 << QList<int>{3} << false;
        QTest::newRow("older: layer 0 save command") << 0 << 2 << QList<int>{3, 7} << false;
        QTest::newRow("older: last save command") << 0 << 4 << QList<int>{129} << false;
        // Newer: L0 r3, L0 r7, L2 r9, LED 0, LED 1, LED 2, save.
        QTest::newRow("newer: middle record") << 12 << 1 << QList<int>{7} << false;
        QTest::newRow("newer: an LED report") << 12 << 4 << QList<int>{} << true;
        QTest::newRow("newer: save command") << 12 << 6 << QList<int>{3, 7, 129} << false;
    }
    void saveFailures()
    {
        QFETCH(int, variant);
        QFETCH(int, failIndex);
        QFETCH(QList<int>, stillFlagged);
        QFETCH(bool, ledStillFlagged);
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, uchar(variant));
        editRecord(*w, 0, 3, 1);
        editRecord(*w, 0, 7, 2);
        editRecord(*w, 2, 9, 3);
        if (variant >= 10) {
            RgbLED_Change_Flag = 1;
            for (int layer = 0; layer < 3; ++layer)
                Led_Layer_Mark(layer);
        }
        fakehid::failWritesAfter(failIndex);
        fakehid::clearWrites();
        w->ui->download->click();

        QList<int> flagged;
        for (int i = 0; i < LAYER_COUNT * RECORDS_PER_LAYER; ++i)
            if (KeyVale_ModifyFlag[i] == 1)
                flagged << i;
        QCOMPARE(flagged, stillFlagged);
        QCOMPARE(RgbLED_Change_Flag, uchar(ledStillFlagged));
        // The keypad is still plugged in, and took the other writes.
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Writing to the keypad failed: some settings not saved, try again"));
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), QStringLiteral("color: rgb(220, 0, 0);"));

        // The next save sends what is still due, and nothing else.
        fakehid::failWrites(nullptr);
        fakehid::clearWrites();
        w->ui->download->click();
        int records = 0;
        for (const QByteArray &r : sentBytes())
            records += r.startsWith(QByteArray::fromHex("03FD")) && !r.startsWith(QByteArray::fromHex("03FDFEFF"));
        QCOMPARE(records, stillFlagged.size());
        QCOMPARE(flagsSet(), 0);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
    }

    void bannerTexts_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("style");
        const QString connect = "color: rgb(255, 255, 255);", disconnect = "color: rgb(220, 0, 0);",
                      saved = "background-color: rgb(0,225,40);border:0px;";
        QTest::newRow("connect en") << 1 << "connect" << "Device Connect" << connect;
        QTest::newRow("connect cn") << 0 << "connect" << "设备已连接" << connect;
        QTest::newRow("disconnect en") << 1 << "disconnect" << "Device Disconnect USB" << disconnect;
        QTest::newRow("disconnect cn") << 0 << "disconnect" << "——请用数据线连接设备——" << disconnect;
        QTest::newRow("saved en") << 1 << "saved" << "Saved successfully" << saved;
        QTest::newRow("saved cn") << 0 << "saved" << "保存成功" << saved;
        QTest::newRow("access denied en") << 1 << "denied"
                                          << "Keypad access denied: install the udev rule (README), then plug it in again"
                                          << disconnect;
        QTest::newRow("no answer en") << 1 << "no answer" << "Keypad did not answer in time: nothing was read" << disconnect;
        QTest::newRow("no answer cn") << 0 << "no answer" << "设备未及时应答：未读取任何设置" << disconnect;
        QTest::newRow("access denied cn") << 0 << "denied" << "无权访问设备：请安装 udev 规则（见 README），然后重新插入设备"
                                          << disconnect;
        // No keypad is linked here, so View could not read it.
        QTest::newRow("not read en") << 1 << "not read" << "Keypad connected but not read" << "color: rgb(255, 190, 0);";
        QTest::newRow("not read cn") << 0 << "not read" << "设备已连接但未读取" << "color: rgb(255, 190, 0);";
    }
    void bannerTexts()
    {
        QFETCH(int, lang);
        QFETCH(QString, method);
        QFETCH(QString, text);
        QFETCH(QString, style);
        auto w = support::makeWindow();
        w->Lang_Mode = lang;
        if (method == "connect")
            w->Display_Dev_Connect();
        else if (method == "disconnect")
            w->Display_Dev_Disconnect();
        else if (method == "denied")
            w->Display_Access_Denied();
        else if (method == "not read")
            w->Display_Not_Read();
        else if (method == "no answer")
            w->Display_Link_Failure(Link_Trouble::No_Answer, Link_Loss::Nothing_Read);
        else
            w->Display_Opt_Inf();
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), text);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), style);
    }

    // Each failure says what went wrong and what was left undone, and calls
    // the keypad disconnected only once it is gone.
    void failureBannersSayWhatHappened_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("text");
        QTest::newRow("View, layer 2 request not written")
            << "view, layer 2 not written" << 1 << "Writing to the keypad failed: not every layer was read";
        QTest::newRow("View, layer 2 request not written, Chinese")
            << "view, layer 2 not written" << 0 << "写入设备失败：部分层未读取";
        QTest::newRow("View, keypad unplugged") << "view, unplugged" << 1 << "Device Disconnect USB";
        QTest::newRow("View, keypad unplugged and plugged in again")
            << "view, replugged" << 1 << "Reading from the keypad failed: nothing was read";
        QTest::newRow("model query not written")
            << "model query not written" << 1 << "Writing to the keypad failed: nothing was read";
        QTest::newRow("LED request not written")
            << "LED request not written" << 1 << "Writing to the keypad failed: LED settings not read";
        QTest::newRow("LED request not written, Chinese")
            << "LED request not written" << 0 << "写入设备失败：未读取LED设置";
        QTest::newRow("Save, keypad unplugged and plugged in again")
            << "save, replugged" << 1 << "Reading from the keypad failed: nothing was saved, try again";
        QTest::newRow("Save, keypad unplugged and plugged in again, Chinese")
            << "save, replugged" << 0 << "读取设备失败：未保存任何设置，请重试";
        QTest::newRow("Save, every write refused")
            << "save, writes refused" << 1 << "Writing to the keypad failed: nothing was saved, try again";
    }
    void failureBannersSayWhatHappened()
    {
        QFETCH(QString, scenario);
        QFETCH(int, lang);
        QFETCH(QString, text);
        auto w = support::makeWindow();
        w->Lang_Mode = lang;
        fakehid::Keypad &kp = fakehid::plug();
        kp.setModel(12, 2, 12);
        kp.fillPattern(3);
        if (scenario == "model query not written")
            fakehid::failWrites([](int, const std::vector<unsigned char> &b) { return b[1] == 0xFB; });
        support::tick(*w, 2);
        const QByteArray before(reinterpret_cast<const char *>(PHY2_KEY_Value), TABLE_SIZE);
        auto layerStored = [](int layer) { return storeBytes(PHY2_KEY_Value, layer, 1, 0, 25 * RECORD_SIZE - 1); };
        auto layerBefore = [&before](int layer) { return before.mid(layer * LAYER_STRIDE + RECORD_SIZE, 25 * RECORD_SIZE); };
        kp.fillPattern(9);
        fakehid::clearWrites();

        if (scenario == "model query not written") {
            QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
            QVERIFY(sentBytes().isEmpty());
        } else if (scenario.startsWith("view")) {
            if (scenario == "view, layer 2 not written")
                fakehid::failWrites([](int, const std::vector<unsigned char> &b) { return b[1] == 0xFA && b[4] == 2; });
            else
                kp.unplug();
            if (scenario == "view, replugged")
                kp.replug();
            w->ui->Read_Configuration->click();
            // The layers that were read are the keypad's; the others as they were.
            const bool read = scenario == "view, layer 2 not written";
            for (int layer = 0; layer < 3; ++layer) {
                const QString where = QStringLiteral("layer %1").arg(layer + 1);
                if (read && layer != 1)
                    QVERIFY2(layerStored(layer) != layerBefore(layer), qPrintable(where));
                else
                    QVERIFY2(layerStored(layer) == layerBefore(layer), qPrintable(where));
            }
            if (read)
                QCOMPARE(storeBytes(PHY2_KEY_Value, 2, 7, 1, 59), keypadBytes(kp, 2, 7, 1, 59));
        } else if (scenario == "LED request not written") {
            fakehid::failWrites([](int, const std::vector<unsigned char> &b) { return b[1] == 0xFA && b[2] == 0xB0; });
            support::openTab(*w, 3);
            QVERIFY(!Led_Layer_Marked(0));
        } else {
            editRecord(*w, 0, 3, 1);
            if (scenario == "save, writes refused") {
                fakehid::failWrites([](int, const std::vector<unsigned char> &) { return true; });
            } else {
                kp.unplug();
                kp.replug();
            }
            w->ui->download->click();
            QVERIFY(sentBytes().isEmpty());
            QCOMPARE(KeyVale_ModifyFlag[3], uchar(1));
        }
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), text);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), QStringLiteral("color: rgb(220, 0, 0);"));
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1)); // held against the poll's connect text
    }

    // Every failure text fits the status strip of a window 1024 px wide.
    void failureTextsFitTheStrip()
    {
        auto w = support::makeWindow();
        const int width = Fixed_Control_Rects(1024, 768).banner.w;
        QCOMPARE(width, 1024);
        QStringList texts;
        for (bool english : {true, false}) {
            for (int t = 0; t <= int(Link_Trouble::Busy); ++t)
                for (int l = 0; l <= int(Link_Loss::Some_Not_Saved); ++l)
                    texts << Failure_Text(Link_Trouble(t), Link_Loss(l), english);
            texts << Led_Unsaved_Text({0, 1, 2}, english) << Changes_Dropped_Text(Model_Change::Connected, english)
                  << Changes_Dropped_Text(Model_Change::Chosen, english)
                  << Changes_Dropped_Text(Model_Change::Keys_Missing, english);
        }
        texts << QStringLiteral("Keypad access denied: install the udev rule (README), then plug it in again")
              << QStringLiteral("Keypad model not known yet: nothing was saved");
        const QFontMetrics metrics(w->ui->Dev_Sta_Dsp->font());
        for (const QString &text : texts)
            QVERIFY2(metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth() <= width,
                     qPrintable(QStringLiteral("%1: %2 px").arg(text).arg(metrics.horizontalAdvance(text))));
    }

    // The texts of the LED colours a save held back name the layers as
    // people count them.
    void ledUnsavedTexts_data()
    {
        QTest::addColumn<QList<int>>("layers");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("one") << QList<int>{1} << "LED colours of layer 2 not saved: never read from the keypad"
                             << "第2层LED颜色未保存：尚未从设备读取";
        QTest::newRow("two") << QList<int>{0, 2} << "LED colours of layers 1 and 3 not saved: never read from the keypad"
                             << "第1、3层LED颜色未保存：尚未从设备读取";
        QTest::newRow("three") << QList<int>{0, 1, 2}
                               << "LED colours of layers 1, 2 and 3 not saved: never read from the keypad"
                               << "第1、2、3层LED颜色未保存：尚未从设备读取";
    }
    void ledUnsavedTexts()
    {
        QFETCH(QList<int>, layers);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const std::vector<int> v(layers.begin(), layers.end());
        QCOMPARE(Led_Unsaved_Text(v, true), english);
        QCOMPARE(Led_Unsaved_Text(v, false), chinese);
    }

    void savedBannerHoldsAgainstPoll()
    {
        auto w = support::makeWindow();
        support::tick(*w);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Disconnect USB"));
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 0);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));

        w->ui->download->click();
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));
        auto *timer = w->findChild<QTimer *>("Banner_Timer");
        QVERIFY(timer);
        QVERIFY(timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), 1500);
        kp.unplug();
        support::tick(*w, 3); // closes the link, then searches
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));

        // The real timer ends it; the next search shows the disconnect text.
        QTRY_COMPARE_WITH_TIMEOUT(Dev_Sta_Ds_Flag, uchar(0), 3000);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(),
                 QStringLiteral("background-color: rgb(60,60,60);border:0px;color:#FFFFFF;"));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
        support::tick(*w);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Disconnect USB"));
    }

    void secondSaveRestartsTheOneTimer()
    {
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        w->ui->download->click();
        QTimer *timer = w->findChild<QTimer *>("Banner_Timer");
        QTest::qWait(300);
        QElapsedTimer second;
        second.start();
        w->ui->download->click();
        QCOMPARE(w->findChildren<QTimer *>("Banner_Timer").size(), 1);
        // 1.5 s from the second save on (a coarse timer's 5 % either way),
        // not what was left of the first save's.
        QVERIFY(timer->remainingTime() + second.elapsed() > 1300);
        QTest::qWait(1300); // past the first save's 1.5 s
        // Held while that one timer runs, however far a busy machine let the
        // wait run past it; and it runs until 1.5 s from the second save on
        // (5 % early at most).
        const bool secondDue = second.elapsed() >= 1425;
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(timer->isActive()));
        if (!secondDue)
            QVERIFY(timer->isActive());
    }

    // A failed save replaces an earlier saved banner and is itself held for
    // 1.5 s against the poll's connect text.
    void failedSaveEndsEarlierSavedBanner()
    {
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        w->ui->download->click();
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));
        QTest::qWait(500);
        editRecord(*w, 0, 2, 1);
        fakehid::failWritesAfter(0);
        QElapsedTimer sinceFailure;
        sinceFailure.start();
        w->ui->download->click();
        const QString failed = QStringLiteral("Writing to the keypad failed: nothing was saved, try again");
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), failed);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), QStringLiteral("color: rgb(220, 0, 0);"));
        QTimer *timer = w->findChild<QTimer *>("Banner_Timer");
        QVERIFY(timer->isActive());
        QVERIFY(timer->remainingTime() + sinceFailure.elapsed() > 1300); // 1.5 s from the failure on
        QCOMPARE(Dev_Sta_Ds_Flag, uchar(1));
        support::tick(*w, 5);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), failed);
    }

    void unplugAndReplug()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 12);
        w->ui->KB_6ADD2_QR_CODE->show();
        kp.unplug();
        fakehid::clearWrites();

        support::tick(*w); // notices the absence
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QVERIFY(hid_info == nullptr);
        QCOMPARE(fakehid::calls().closes, 1);
        QCOMPARE(fakehid::calls().exits, 1);
        QCOMPARE(fakehid::calls().openHandles, 0);
        QVERIFY(w->ui->KB_6ADD2_QR_CODE->isHidden());
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect")); // one tick late
        support::tick(*w);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Disconnect USB"));
        QVERIFY(fakehid::writes().empty());

        kp.replug();
        support::tick(*w, 2);
        QCOMPARE(fakehid::calls().opens, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(sentBytes().first(), request("03FBFBFB")); // the sequence runs again
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
    }

    void unpluggedMidSaveShowsDisconnect()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 0);
        editRecord(*w, 1, 1, 1);
        kp.unplug(); // the poll has not noticed yet
        w->ui->download->click();
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Disconnect USB"));
        QCOMPARE(KeyVale_ModifyFlag[61], uchar(1));
    }

    void search_data()
    {
        QTest::addColumn<QList<int>>("plugged"); // vendor << product pairs
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::newRow("8840 before 8833") << QList<int>{0x1189, 0x8833, 0x1189, 0x8840} << 0x1189 << 0x8840;
        QTest::newRow("first vendor wins") << QList<int>{0x9A27, 0x8842, 0x1189, 0x8851} << 0x1189 << 0x8851;
        QTest::newRow("second vendor") << QList<int>{0x9A27, 0x8842} << 0x9A27 << 0x8842;
        QTest::newRow("unknown product ignored") << QList<int>{0x1189, 0x8841, 0x9A27, 0x8850} << 0x9A27 << 0x8850;
    }
    void search()
    {
        QFETCH(QList<int>, plugged);
        QFETCH(int, vid);
        QFETCH(int, pid);
        auto w = support::makeWindow();
        const fakehid::Keypad *expected = nullptr;
        for (int i = 0; i < plugged.size(); i += 2) {
            fakehid::Keypad &kp = fakehid::plug(quint16(plugged[i]), quint16(plugged[i + 1]));
            if (plugged[i] == vid && plugged[i + 1] == pid)
                expected = &kp;
        }
        support::tick(*w);
        QCOMPARE(int(VID), vid);
        QCOMPARE(int(PID), pid);
        QCOMPARE(fakehid::calls().lastOpenedPath, expected->pathOf(0));
        QVERIFY(hid_info != nullptr);
    }

    void vendor9A27UnplugSearchesFirstVendorAgain()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 0, 0x9A27, 0x8842);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        kp.unplug();
        support::tick(*w, 2);
        QCOMPARE(VID, quint16(0x1189));
        QCOMPARE(PID, quint16(0x8842));
    }

    // One enumeration per tick, searching or linked; the ids are filtered in
    // memory.
    void oneEnumerationPerTick()
    {
        auto w = support::makeWindow();
        support::tick(*w);
        QCOMPARE(fakehid::calls().enumerate, 1);
        support::connect(*w, 15, 3, 0);
        QCOMPARE(fakehid::calls().enumerate, 3);
        support::tick(*w);
        QCOMPARE(fakehid::calls().enumerate, 4);
        fakehid::reset();
        support::tick(*w, 2); // notices the absence, then searches
        QCOMPARE(fakehid::calls().enumerate, 2);
        QCOMPARE(VID, quint16(0x1189));
        QCOMPARE(PID, quint16(0x8840));
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
    }

    void interfaceZeroChosen_data()
    {
        QTest::addColumn<QList<int>>("interfaces");
        QTest::addColumn<int>("opened"); // -1: none
        QTest::newRow("1 then 0") << QList<int>{1, 0} << 0;
        QTest::newRow("2, 1, 0, 3") << QList<int>{2, 1, 0, 3} << 0;
        QTest::newRow("no interface 0") << QList<int>{1, 2} << -1;
    }
    void interfaceZeroChosen()
    {
        QFETCH(QList<int>, interfaces);
        QFETCH(int, opened);
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.interfaces.assign(interfaces.begin(), interfaces.end());
        support::tick(*w, 2);
        if (opened < 0) {
            QCOMPARE(fakehid::calls().opens + fakehid::calls().openFailures, 0);
            QVERIFY(hid_info == nullptr);
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Disconnect USB"));
        } else {
            QCOMPARE(fakehid::calls().lastOpenedPath, kp.pathOf(opened));
            QVERIFY(log->lines.contains(QStringLiteral("interface_number:%1").arg(QString::fromStdString(kp.pathOf(0)))));
            QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        }
    }

    // A keypad that cannot be opened is tried again every tick, is named as
    // such in the banner, and its failure is logged once per plugging in.
    void failedOpenSearchesAgain()
    {
        const QString denied = QStringLiteral("Keypad access denied: install the udev rule (README), then plug it in again");
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.openFails = true;
        fakehid::setErrorText(L"Permission denied");
        support::tick(*w, 3);
        QCOMPARE(fakehid::calls().openFailures, 3);
        QVERIFY(hid_info == nullptr);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QVERIFY(fakehid::writes().empty());
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), denied);
        QCOMPARE(w->ui->Dev_Sta_Dsp->styleSheet(), QStringLiteral("color: rgb(220, 0, 0);"));
        auto openLog = [this] {
            QStringList lines;
            for (const QString &line : log->lines)
                if (line.startsWith("interface_number:") || line.startsWith("err_string"))
                    lines << line;
            return lines;
        };
        const QStringList once = {QStringLiteral("interface_number:") + QString::fromStdString(kp.pathOf(0)),
                                  QStringLiteral("err_string = Permission denied\n")};
        QCOMPARE(openLog(), once);

        // Unplugged: the usual text; plugged in again: named and logged again.
        kp.unplug();
        support::tick(*w);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Disconnect USB"));
        kp.replug();
        support::tick(*w, 2);
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), denied);
        QCOMPARE(openLog(), once + once);

        // Opened: the usual connect text.
        kp.openFails = false;
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Device Connect"));
    }

    void modelReplyLaysOut()
    {
        auto w = support::makeWindow();
        w->Model_Dialog->show();
        w->ui->Read_Configuration->setEnabled(false);
        support::connect(*w, 12, 2, 0);
        QVERIFY(w->Model_Dialog->isHidden());
        QVERIFY(w->ui->Read_Configuration->isEnabled());
        QVERIFY(log->lines.contains("hid_read_timeout = read ok\n"));
        QVERIFY(log->lines.contains("hid_read_timeout = 12 2\n"));
    }

    // No model reply on the first connection after start: the chooser shows
    // at once. Nothing is read while the reply may still come; once the line
    // has been quiet long enough, the model is asked once more, without
    // showing the chooser again, and only once that too has gone unanswered
    // as long is the keypad read, as an older one. The chooser stays up
    // until the user picks a model, then the next tick lays it out.
    void unansweredModelQueryKeepsChooser()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = fakehid::plug();
        kp.answersModel = false;
        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());
        QVERIFY(!w->ui->Read_Configuration->isEnabled());
        QCOMPARE(QByteArray(reinterpret_cast<char *>(KeyBoard_KeyNum), 3), QByteArray(3, '\0'));
        const long long queried = fakehid::sentReports()[0].atNs, polled = fakehid::nowNs();
        QVERIFY(waits::waitedFrom(support::awaitedReads()[0], queried, MODEL_REPLY_WAIT_MS));
        QCOMPARE(sentBytes(), QList<QByteArray>{request("03FBFBFB")});
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));

        // The polls send nothing before the line has been quiet for QUIET_MS
        // since the query, and the first to begin QUIET_MS after the poll
        // that sent it asks again.
        for (bool quiet = false; !quiet;) {
            QTest::qWait(100);
            quiet = fakehid::nowNs() >= polled + QUIET_MS * waits::Ms;
            support::tick(*w);
            if (fakehid::nowNs() < queried + QUIET_MS * waits::Ms)
                QCOMPARE(sentBytes().size(), 1);
        }
        QCOMPARE(sentBytes(), (QList<QByteArray>{request("03FBFBFB"), request("03FBFBFB")}));
        QCOMPARE(KeyBoard_Connect_Sta, uchar(0));
        QVERIFY(!w->Model_Dialog->isHidden());
        const long long asked = fakehid::sentReports()[1].atNs;
        QVERIFY(support::tickUntilLinked(*w, 2 * QUIET_MS) >= 0);
        QCOMPARE(sentBytes().value(2), request("03FA0F0301")); // driven as an older keypad
        QVERIFY(fakehid::sentReports()[2].atNs >= asked + QUIET_MS * waits::Ms);
        QVERIFY(!w->ui->Read_Configuration->isEnabled());

        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());

        w->Model_Dialog->buttonGroup->button(6)->click(); // 9 keys, 3 knobs
        QCOMPARE(KeyBoard_KeyNum[0], uchar(9)); // drawn at once
        QCOMPARE(KeyBoard_KeyNum[1], uchar(3));
        QVERIFY(!w->Model_Dialog->isHidden());
        support::tick(*w);
        QVERIFY(w->Model_Dialog->isHidden());
    }

    void choiceDrawnWhileSearching()
    {
        auto w = support::makeWindow();
        w->Model_Dialog->show();
        w->Model_Dialog->buttonGroup->button(4)->click(); // 6 keys, 2 knobs
        QCOMPARE(KeyBoard_KeyNum[0], uchar(6)); // the picture follows at once
        QCOMPARE(KeyBoard_KeyNum[1], uchar(2));
        QVERIFY(w->ui->pushButton_K6->isVisible() && !w->ui->pushButton_K7->isVisible());
        support::tick(*w, 2); // searching: the chooser stays until a keypad is found
        QVERIFY(!w->Model_Dialog->isHidden());
    }

    // Nothing flagged for an earlier keypad goes to the next one.
    void firstConnectClearsFlags()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 12);
        editRecord(*w, 1, 5, 1);
        RgbLED_Change_Flag = 1;
        Led_Layer_Mark(1);
        kp.unplug();
        support::tick(*w);
        support::connect(*w, 15, 3, 0);
        QCOMPARE(flagsSet(), 0);
        QCOMPARE(RgbLED_Change_Flag, uchar(0));
        QVERIFY(!Led_Layer_Marked(1));
        fakehid::clearWrites();
        w->ui->download->click();
        QVERIFY(fakehid::writes().empty());
    }

    // A default run is quiet: start with no keypad, a connection, a View and
    // a Save write nothing, the form's own style-sheet complaints included.
    // With the program's log on, the same run writes its debug lines.
    void quietByDefault_data()
    {
        QTest::addColumn<bool>("logOn");
        QTest::newRow("default") << false;
        QTest::newRow("log on") << true;
    }
    void quietByDefault()
    {
        QFETCH(bool, logOn);
        delete log; // the fixture's capture switches the log on
        log = nullptr;
        static QStringList messages;
        messages.clear();
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
        Install_Message_Filter();
        std::unique_ptr<support::ProgramLogOn> on;
        if (logOn)
            on.reset(new support::ProgramLogOn);
        {
            auto w = support::makeWindow();
            support::tick(*w, 3);
            support::connect(*w, 12, 2, 10);
            w->ui->Read_Configuration->click();
            editRecord(*w, 0, 3, 0x20);
            w->ui->download->click();
            QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
        }
        qInstallMessageHandler(before);
        if (!logOn) {
            QCOMPARE(messages, QStringList());
            return;
        }
        for (const char *line : {"all num is 224", "Cur_KeyBoard_KeyNum[2] == 1.0", "Witer OKOK Key Num = 3", "download ok....\n"})
            QVERIFY2(messages.contains(QLatin1String(line)), line);
        for (const QString &m : messages)
            QVERIFY2(!Is_Form_Warning(m), qPrintable(m));
    }

    // The whole wchar_t error text reaches the log.
    void errorTextLoggedWhole()
    {
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        fakehid::setErrorText(L"Périphérique absent — 设备已断开 \U0001F50C");
        fakehid::failWritesAfter(0);
        QMetaObject::invokeMethod(w.get(), "KB_UpData_SoftWare");
        QVERIFY(log->lines.contains(QStringLiteral("err_string = Périphérique absent — 设备已断开 \U0001F50C\n")));
    }

    // The udev rule must cover every id the search opens, on hidraw.
    void udevRuleCoversSearchedIds()
    {
        QFile file(QStringLiteral(QUILLBOX_SOURCE_DIR "/packaging/70-quillbox.rules"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, QStringList> products; // vendor -> products
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (line.trimmed().isEmpty() || line.startsWith('#'))
                continue;
            QVERIFY(line.contains(QStringLiteral("SUBSYSTEM==\"hidraw\"")));
            QVERIFY(line.contains(QStringLiteral("TAG+=\"uaccess\"")));
            const QRegularExpression ids(QStringLiteral("ATTRS\\{idVendor\\}==\"([0-9a-f]{4})\", ATTRS\\{idProduct\\}==\"([0-9a-f|]+)\""));
            const QRegularExpressionMatch m = ids.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            products[m.captured(1)] << m.captured(2).split('|');
        }
        QStringList searched;
        for (quint16 pid : PID_GRU)
            searched << QString::asprintf("%04x", pid);
        QCOMPARE(products.keys(), (QStringList{"1189", "9a27"}));
        QCOMPARE(products["1189"], searched);
        QCOMPARE(products["9a27"], searched);
    }

private:
    static int key_after(bool newer) { return newer ? 26 : 25; }
};

QTEST_MAIN(TestLink)
#include "test_link.moc"
