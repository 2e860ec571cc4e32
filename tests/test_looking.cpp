// A user who only looks changes nothing: selecting keys on any page, the
// delay page with its boxes, every page in turn, the language, the layers
// and View leave every record as the keypad gave it, so a Save after them
// sends no record, and a later edit sends only the key edited. A delay the
// user sets goes into its entry alone. The real window against the
// emulated keypad, with exact wire bytes.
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

const QByteArray SaveCommand = request("03FDFEFF");
constexpr int Delay_Page = 5;

// Records of layer 1 in each generation's layout, key number first (the
// layer byte is filled in): Ctrl+C with no delays, A then B 100 ms later,
// a key of the basic page with nothing on it yet, a multimedia key (volume
// up), a left click, and A after 300 ms then B 20 ms later.
const char *const Newer_Records[] = {
    "FD0101010002" "0000F1" "000006",
    "FD0201010002" "000004" "006405",
    "FD0301010000",
    "FD0401020002" "0000E9" "000000",
    "FD0501030104" "000000" "000001",
    "FD0601010002" "012C04" "001405",
};
// Older: the single delay little-endian in bytes 4..5, the count in byte 9,
// then a modifier mask and a key per entry.
const char *const Older_Records[] = {
    "FD010101" "0000" "000000" "01" "0106",
    "FD020101" "6400" "000000" "02" "0004" "0005",
    "FD030101" "0000" "000000" "00",
    "FD040102" "0000" "000000" "02" "E900",
    "FD050103" "0000" "000000" "01" "0001",
    "FD060101" "1400" "000000" "02" "0004" "0005",
};

// Key 3 given B on the basic page, as each layout writes it.
const QByteArray Newer_Key3_B = request("03FD0301010001" "000005");
const QByteArray Older_Key3_B = request("03FD030101" "0000" "000000" "01" "0005");

fakehid::Keypad &plugWithRecords(bool newer)
{
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(newer ? 12 : 9, newer ? 2 : 3, newer ? 12 : 0);
    for (int layer = 0; layer < 3; ++layer) {
        for (const char *hex : newer ? Newer_Records : Older_Records) {
            const QByteArray bytes = QByteArray::fromHex(hex);
            uchar *rec = kp.record(layer, uchar(bytes[1]));
            memcpy(rec, bytes.constData(), size_t(bytes.size()));
            rec[2] = uchar(layer + 1);
        }
    }
    return kp;
}

QByteArray keypadRecords(fakehid::Keypad &kp) { return raw(kp.records, sizeof kp.records); }

void selectKey(Widget &w, int key) { w.KeyButton_Group->button(key)->click(); }

} // namespace

class TestLooking : public QObject
{
    Q_OBJECT

private slots:
    void init() { support::resetAll(); }
    void cleanup() { support::verifyLinkInvariants(); }

    void lookingSendsNothing_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("look");
        for (bool newer : {true, false}) {
            const char *gen = newer ? "newer" : "older";
            for (const char *look : {"key on the basic page, then the delay page", "delay page, keys in turn",
                                     "delay page, key 2 then key 1", "every page in turn",
                                     "language switched twice", "layers in turn on the delay page", "View"})
                QTest::addRow("%s, %s", gen, look) << newer << QString::fromLatin1(look);
        }
    }
    void lookingSendsNothing()
    {
        QFETCH(bool, newer);
        QFETCH(QString, look);
        support::LogCapture log; // the reads log every record byte
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugWithRecords(newer);
        support::tick(*w, 2);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        const QByteArray stored = keypadRecords(kp);
        const QList<int> keys{1, 2, 4, 5, 6};

        if (look == "key on the basic page, then the delay page") {
            for (int key : keys) {
                support::openTab(*w, 0);
                selectKey(*w, key);
                support::openTab(*w, Delay_Page);
            }
        } else if (look == "delay page, keys in turn") {
            support::openTab(*w, Delay_Page);
            for (int key : keys)
                selectKey(*w, key);
        } else if (look == "delay page, key 2 then key 1") {
            support::openTab(*w, Delay_Page);
            selectKey(*w, 2);
            selectKey(*w, 1);
        } else if (look == "every page in turn") {
            selectKey(*w, 6);
            for (int page = 0; page < w->ui->tabWidget->count(); ++page)
                w->ui->tabWidget->setCurrentIndex(page);
            w->ui->tabWidget->setCurrentIndex(0);
            selectKey(*w, 1);
            w->ui->tabWidget->setCurrentIndex(Delay_Page);
        } else if (look == "language switched twice") {
            support::openTab(*w, Delay_Page);
            selectKey(*w, 6);
            w->ui->change->click();
            w->ui->change->click();
            QCOMPARE(w->ui->change->text(), QStringLiteral("中文"));
        } else if (look == "layers in turn on the delay page") {
            support::openTab(*w, Delay_Page);
            for (int layer : {1, 2, 0}) {
                w->Layer_Group->button(layer)->click();
                selectKey(*w, 6);
            }
        } else {
            support::openTab(*w, Delay_Page);
            selectKey(*w, 6);
            fakehid::clearWrites();
            w->ui->Read_Configuration->click();
            QCOMPARE(sentBytes().size(), 3); // the three layers read again
        }
        if (newer && Select_PHY_Key_Mode == 5 && Select_PHY_Key == 6) {
            QCOMPARE(delay_spinBoxes[0]->value(), 300);
            QCOMPARE(delay_spinBoxes[1]->value(), DELAY_ENTRY_FLOOR); // 20 stored, shown as the floor
        }

        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(sentBytes(), QList<QByteArray>{});

        // An edit of another key then sends that key alone.
        w->Layer_Group->button(0)->click();
        support::openTab(*w, 0);
        selectKey(*w, 3);
        QTest::mouseClick(button(*w, QStringLiteral("pushButton_B")), Qt::LeftButton);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(sentBytes(), (QList<QByteArray>{newer ? Newer_Key3_B : Older_Key3_B, SaveCommand}));
        QCOMPARE(w->ui->Dev_Sta_Dsp->text(), QStringLiteral("Saved successfully"));
        QByteArray expected = stored;
        const QByteArray key3 = (newer ? Newer_Key3_B : Older_Key3_B).mid(1);
        expected.replace(3 * fakehid::kRecordBytes, key3.size(), key3);
        QCOMPARE(keypadRecords(kp), expected);

        // The window holds what the keypad holds, in the bytes a read fills.
        const int filled = newer ? 60 : 50;
        for (int layer = 0; layer < 3; ++layer) {
            for (int key = 1; key <= 6; ++key)
                QCOMPARE(raw(Key_Record_At(Active_Key_Table(), layer, key), filled), raw(kp.record(layer, key), filled));
        }
    }

    // A delay the user sets is stored into its own entry: the codes, the
    // count and the other delays stay as the keypad gave them, also where a
    // box showed the floor for a lower delay.
    void userDelayIsStoredAlone_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("Ctrl+C, box 2 to 100") << 1 << 2 << 100 << request("03FD0101010002" "0000F1" "006406");
        QTest::newRow("A 300 B 20, box 3 to 80") << 6 << 3 << 80 << request("03FD0601010002" "012C04" "001405" "005000");
        QTest::newRow("A 300 B 20, box 1 to 0") << 6 << 1 << 0 << request("03FD0601010002" "000004" "001405");
    }
    void userDelayIsStoredAlone()
    {
        QFETCH(int, key);
        QFETCH(int, box);
        QFETCH(int, value);
        QFETCH(QByteArray, written);
        support::LogCapture log;
        auto w = support::makeWindow();
        fakehid::Keypad &kp = plugWithRecords(true);
        support::tick(*w, 2);
        support::openTab(*w, Delay_Page);
        selectKey(*w, key);
        delay_spinBoxes[box - 1]->setValue(value);
        fakehid::clearWrites();
        w->ui->download->click();
        QCOMPARE(recordWrites(), QList<QByteArray>{written});
        QCOMPARE(raw(kp.record(0, key), 64), written.mid(1));
    }
};

QTEST_MAIN(TestLooking)
#include "test_looking.moc"
