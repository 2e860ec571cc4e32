// The model-set page: its buttons on the RGB page, and what a click sends to
// the emulated keypad and changes in the store.
#include "core/reports.h"
#include "core/store.h"
#include "core/widget.h"
#include "editor/records.h"
#include "layouts/modelset.h"
#include "support.h"
#include "ui_widget.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <cstring>

namespace {

uchar *Rec1(int layer, int key) { return Key_Record_At(PHY_KEY_Value, layer, key); }
uchar *Rec2(int layer, int key) { return Key_Record_At(PHY2_KEY_Value, layer, key); }
int Flag_Count()
{
    int n = 0;
    for (uchar f : KeyVale_ModifyFlag)
        n += f == 1;
    return n;
}

void Click_Model(Widget &w, int id)
{
    QAbstractButton *button = w.Keyboard_Ver_Group->button(id);
    QVERIFY(button);
    button->click();
}

} // namespace

class TestModelSet : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        support::resetAll();
        Model_Set_Wait_Ms = 0;
        log = std::make_unique<support::LogCapture>();
    }
    void cleanup() { log.reset(); }

    void pureReport()
    {
        const Report r = Set_Model_Report(4, 1, 1);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.data()), REPORT_SIZE), support::request("03FCFC040101"));
        QVERIFY(!Model_Set_Entry_Of(0));
        QVERIFY(!Model_Set_Entry_Of(17));
    }

    // The window never builds the page; built, it puts 16 buttons into the
    // swatch cells of rows 3 to 5, once, and they and their group go with
    // the window.
    void pageBuilt()
    {
        auto w = support::makeWindow();
        QVERIFY(!w->Keyboard_Ver_Group);
        const int itemsBefore = w->ui->gridLayout_12->count();
        for (QPushButton *b : w->findChildren<QPushButton *>())
            QVERIFY2(b->text() != QLatin1String("3+1KEY"), "the window built the model-set page itself");

        w->Set_Keyboard_Ver();
        QPointer<QButtonGroup> group = w->Keyboard_Ver_Group;
        QVERIFY(group);
        QCOMPARE(group->parent(), w.get());
        QVERIFY(group->exclusive());
        QCOMPARE(group->buttons().size(), 16);
        QCOMPARE(w->ui->gridLayout_12->count(), itemsBefore + 16);

        const QStringList texts = {"2KEY", "3+1KEY", "4KEY", "4+1KEY", "5KEY", "6KEY", "6+1KEY", "6+2KEY",
                                   "9+2KEY", "9+3KEY", "11+3KEY", "12+2KEY", "12+3KEY", "15+3KEY", "4+1_2KEY",
                                   "3KEY"};
        QList<QPointer<QAbstractButton>> buttons;
        for (int id = 1; id <= 16; ++id) {
            auto *b = qobject_cast<QPushButton *>(group->button(id));
            QVERIFY(b);
            buttons << b;
            QCOMPARE(b->text(), texts[id - 1]);
            QCOMPARE(b->minimumHeight(), 80);
            QCOMPARE(b->styleSheet(), QStringLiteral("QPushButton{background-color: rgb(125, 125, 125);"
                                                     "border-radius:5px;color:#FFFFFF;font-size : 25px;}"));
            QCOMPARE(b->parentWidget(), w->ui->tab3);
            // The cell of swatch 14 + id, which it keeps.
            auto *swatch = w->findChild<QPushButton *>(QStringLiteral("LED_color_%1").arg(14 + id));
            int row, col, rs, cs, srow, scol;
            w->ui->gridLayout_12->getItemPosition(w->ui->gridLayout_12->indexOf(b), &row, &col, &rs, &cs);
            w->ui->gridLayout_12->getItemPosition(w->ui->gridLayout_12->indexOf(swatch), &srow, &scol, &rs, &cs);
            QCOMPARE(QPoint(col, row), QPoint(scol, srow));
            QCOMPARE(QPoint(col, row), QPoint((id - 1) % 7, 3 + (id - 1) / 7));
            QCOMPARE(QSize(cs, rs), QSize(1, 1));
            QCOMPARE(w->ui->gridLayout_12->itemAt(w->ui->gridLayout_12->indexOf(b))->alignment(), Qt::Alignment());
        }

        w->Set_Keyboard_Ver();
        QCOMPARE(w->Keyboard_Ver_Group, group.data());
        QCOMPARE(w->ui->gridLayout_12->count(), itemsBefore + 16);

        w.reset();
        QVERIFY(group.isNull());
        for (const auto &b : buttons)
            QVERIFY(b.isNull());
    }

    // What a click sends, on an older 15+3 keypad: the model-set report, the
    // layer's LED record, its save command and the model query; the keypad's
    // answer then becomes the model laid out.
    void clickSends_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("2KEY") << 1 << QByteArray("03FCFC020000");
        QTest::newRow("3+1KEY") << 2 << QByteArray("03FCFC030100");
        QTest::newRow("4+1KEY") << 4 << QByteArray("03FCFC040100");
        QTest::newRow("15+3KEY") << 14 << QByteArray("03FCFC0F0300");
        QTest::newRow("4+1_2KEY") << 15 << QByteArray("03FCFC040101");
        QTest::newRow("3KEY") << 16 << QByteArray("03FCFC030000");
    }
    void clickSends()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, report);
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        QCOMPARE(KeyBoard_Connect_Sta, uchar(1));
        w->Set_Keyboard_Ver();
        fakehid::clearWrites();
        log->lines.clear();

        Click_Model(*w, id);

        QCOMPARE(log->lines.mid(0, 2), (QStringList{QStringLiteral("en key is = %1").arg(id), "1234567"}));
        const QList<QByteArray> sent = support::sentBytes();
        QCOMPARE(sent.size(), 4);
        const QByteArray expected = support::request(report);
        QCOMPARE(sent[0].toHex(), expected.toHex());
        QCOMPARE(sent[1].left(4).toHex(), QByteArray("03feb001"));
        QCOMPARE(sent[2], support::request("03FDFEFF"));
        QCOMPARE(sent[3], support::request("03FBFBFB"));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(KeyBoard_KeyNum), 3), expected.mid(3, 3));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(Cur_KeyBoard_KeyNum), 3), expected.mid(3, 3));
    }

    // After a successful send with the second layer shown, that layer's LED
    // record holds mode 4 in Cyan whatever it held, goes out with every
    // other flagged record, and all flags are cleared.
    void ledRecordOnOlderKeypad()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 15, 3, 0);
        w->Set_Keyboard_Ver();
        Select_PHY_Key_Layer = 1;
        Rec1(1, 0)[11] = 0x23; // mode 3, an earlier colour
        Record_Address(Rec1(0, 5), 5, 0);
        Rec1(0, 5)[10] = 0x02;
        Rec1(0, 5)[11] = 0x04;
        KeyVale_ModifyFlag[0 * RECORDS_PER_LAYER + 5] = 1;
        fakehid::clearWrites();

        Click_Model(*w, 13);

        const uchar *led = Rec1(1, 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(led), 3).toHex(), QByteArray("feb002"));
        QCOMPARE(led[9], uchar(1));
        QCOMPARE(led[11], uchar(0x54));
        QCOMPARE(Flag_Count(), 0);
        // Both records reached the keypad, each layer with its save command.
        QCOMPARE(kp.record(1, 0)[11], uchar(0x54));
        QCOMPARE(kp.record(0, 5)[11], uchar(0x04));
        QCOMPARE(kp.saveCount, 2);
        const QString shown = w->ui->lineEdit->toPlainText();
        QVERIFY2(shown.contains(w->Lang_Mode == 1 ? w->Color_Name_EN[4] : w->Color_Name_CN[4]), qPrintable(shown));
        QVERIFY2(shown.contains(w->Lang_Mode == 1 ? w->Led_Mode_Name_EN[4] : w->Led_Mode_Name_CN[4]),
                 qPrintable(shown));
    }

    // A newer keypad has no LED record: the report, the save of what the
    // user flagged and the model query go out, record 0 neither changes nor
    // travels.
    void newerKeypadKeepsRecordZero()
    {
        auto w = support::makeWindow();
        fakehid::Keypad &kp = support::connect(*w, 12, 2, 10);
        w->Set_Keyboard_Ver();
        Select_PHY_Key_Layer = 0;
        Record_Address(Rec2(0, 3), 3, 0);
        Rec2(0, 3)[8] = 0x04;
        KeyVale_ModifyFlag[3] = 1;
        QByteArray older(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE);
        QByteArray newerRecord0(reinterpret_cast<const char *>(Rec2(0, 0)), RECORD_SIZE);
        const QString shown = w->ui->lineEdit->toPlainText();
        fakehid::clearWrites();

        Click_Model(*w, 12);

        const QList<QByteArray> sent = support::sentBytes();
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[0], support::request("03FCFC0C0200"));
        QCOMPARE(sent[1].left(4).toHex(), QByteArray("03fd0301"));
        QCOMPARE(sent[2], support::request("03FDFEFF"));
        QCOMPARE(sent[3], support::request("03FBFBFB"));
        QCOMPARE(kp.record(0, 3)[8], uchar(0x04));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE), older);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(Rec2(0, 0)), RECORD_SIZE), newerRecord0);
        QCOMPARE(Flag_Count(), 0);
        QCOMPARE(w->ui->lineEdit->toPlainText(), shown);
    }

    // With no keypad the click is logged and nothing else happens.
    void notConnected()
    {
        auto w = support::makeWindow();
        w->Set_Keyboard_Ver();
        KeyVale_ModifyFlag[7] = 1;
        const QByteArray table(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE);
        log->lines.clear();

        Click_Model(*w, 4);

        QVERIFY(fakehid::writes().empty());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE), table);
        QCOMPARE(Flag_Count(), 1);
        QCOMPARE(log->lines, QStringList{"en key is = 4"});
    }

    // A failed write is logged with the library's text; no LED record
    // changes, nothing is saved and the model is not queried.
    void failedWrite()
    {
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        w->Set_Keyboard_Ver();
        KeyVale_ModifyFlag[7] = 1;
        const QByteArray table(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE);
        fakehid::clearWrites();
        fakehid::setErrorText(L"Broken pipe \u00e9");
        fakehid::failWritesAfter(0, 1);

        Click_Model(*w, 2);

        QCOMPARE(int(fakehid::writes().size()), 1);
        QVERIFY(fakehid::sentReports().empty());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE), table);
        QCOMPARE(Flag_Count(), 1);
        QVERIFY2(log->lines.contains(QStringLiteral("err_string = Broken pipe \u00e9\n")), qPrintable(log->lines.join('|')));
    }

    // Only the ids of the model table send anything.
    void idOutsideTable()
    {
        auto w = support::makeWindow();
        support::connect(*w, 15, 3, 0);
        fakehid::clearWrites();
        for (int id : {0, 17, -1, 255})
            w->Set_Keyboard_Ver_SLOT(id);
        QVERIFY(fakehid::writes().empty());
        QCOMPARE(Flag_Count(), 0);
    }

private:
    std::unique_ptr<support::LogCapture> log;
};

QTEST_MAIN(TestModelSet)
#include "test_modelset.moc"
