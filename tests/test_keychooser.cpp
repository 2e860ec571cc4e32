// The legacy key chooser: its form, the record header a click writes, the
// captions it builds from a layer's records, its clears and its log lines.
#include "core/store.h"
#include "core/widget.h"
#include "dialogs/dialog2.h"
#include "support.h"
#include "ui_dialog2.h"
#include "ui_widget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// From the clears' expected offsets, a record starts at layer × 3900 + key × 65 in the older
// table, so Rec(1, 20) points 3900 + 1300 = 5200 bytes in.
uchar *Rec(int layer, int key) { return Key_Record_At(PHY_KEY_Value, layer, key); }

// A copy of the whole table, so a snapshot taken before a call can be compared byte by byte with
// the table after it.
QByteArray Table() { return QByteArray(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE); }

// Every byte of the older table set to something a clear or a header write
// would change.
void Fill_Table()
{
    // Each byte becomes 0x40 to 0x7C, never zero and never 0xFD, so zeroing a byte or writing a
    // header byte always shows up as a difference.
    for (int i = 0; i < TABLE_SIZE; ++i)
        PHY_KEY_Value[i] = uchar(0x40 + i % 61);
}

// Looks a button up by the object name Legacy_Key_Name gives for its number; construction checks
// that all 24 exist, so the other tests dereference the result unchecked.
QPushButton *Button(const Dialog2 &d, int n)
{
    return d.findChild<QPushButton *>(QLatin1String(Legacy_Key_Name(n)));
}

// Captions of buttons 1 to 24 in number order, so button n's text sits at index n - 1.
QStringList Texts(const Dialog2 &d)
{
    QStringList texts;
    for (int n = 1; n <= 24; ++n)
        texts << Button(d, n)->text();
    return texts;
}

} // namespace

// Each test gets a fresh Dialog2 parented to one shared main window; log collects the lines the
// code under test writes, and each test compares them.
class TestKeyChooser : public QObject
{
    Q_OBJECT

private slots:
    // One main window serves every test; each gets a chooser of its own.
    void initTestCase()
    {
        // The style is set before any widget is built, so size hints, and with them the maximum
        // widths and positions checked below, come from one style.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        support::resetAll();
        // The capture exists before the window, so lines written while the window is built are
        // caught too.
        log = std::make_unique<support::LogCapture>();
        window = support::makeWindow();
    }

    void cleanupTestCase()
    {
        // The window goes first, while the capture is still in place for anything it logs on
        // destruction.
        window.reset();
        log.reset();
    }

    void init()
    {
        support::resetAll();
        Widget_Click_Key_Value.clear();
        // Built after the store is reset, so its constructor starts from the reset state; the log
        // is cleared afterwards, so no test sees the constructor's lines.
        chooser = new Dialog2(window.get());
        log->lines.clear();
    }

    // chooser is a QPointer: when a test has already deleted the dialog it reads null here, and
    // deleting null does nothing.
    void cleanup() { delete chooser.data(); }

    void construction()
    {
        Dialog2 &d = *chooser;
        QCOMPARE(d.parent(), window.get());
        QCOMPARE(d.Main_Widget, window.get());
        QVERIFY(d.isWindow());
        QVERIFY(d.isHidden());
        QCOMPARE(d.objectName(), QStringLiteral("Dialog2"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Dialog"));
        // The form's fixed size; the dialog starts hidden and is its own top-level window although
        // it has a parent.
        QCOMPARE(d.size(), QSize(1571, 343));

        QCOMPARE(d.Task_Timer->parent(), &d);
        // A repeating 50 ms timer owned by the dialog, already running once the constructor
        // returns.
        QCOMPARE(d.Task_Timer->interval(), 50);
        QVERIFY(d.Task_Timer->isActive());
        QVERIFY(!d.Task_Timer->isSingleShot());

        // Held in a QPointer so the end of this test can see the group destroyed together with the
        // dialog.
        QPointer<QButtonGroup> group = d.buttonGroup;
        QCOMPARE(group->parent(), &d);
        QVERIFY(group->exclusive());
        QCOMPARE(group->buttons().size(), 24);
        for (int n = 1; n <= 24; ++n) {
            QPushButton *b = Button(d, n);
            QVERIFY2(b, Legacy_Key_Name(n));
            // The group id equals the key number, so the id a click reports is the key number
            // without a lookup.
            QCOMPARE(group->id(b), n);
            QCOMPARE(Legacy_Key_Number(b->objectName()), n);
            QVERIFY(b->isCheckable());
            QCOMPARE(b->text(), QStringLiteral("NULL"));
        }
        // The name match is case-sensitive and covers only the 24 names: "K1_left" and an unused
        // "pushButton_K16" both map to 0.
        QCOMPARE(Legacy_Key_Number(QStringLiteral("K1_left")), 0);
        QCOMPARE(Legacy_Key_Number(QStringLiteral("pushButton_K16")), 0);

        // Creation order, which is also the focus order.
        const QStringList created = {"k3_left",        "k3_middle",      "k3_right",      "k1_left",
                                     "k1_middle",      "k1_right",       "k2_left",       "k2_middle",
                                     "k2_right",       "pushButton_K4",  "pushButton_K3", "pushButton_K1",
                                     "pushButton_K2",  "pushButton_K5",  "pushButton_K6", "pushButton_K7",
                                     "pushButton_K8",  "pushButton_K9",  "pushButton_K10", "pushButton_K11",
                                     "pushButton_K12", "pushButton_K13", "pushButton_K14", "pushButton_K15"};
        QStringList found;
        // Direct children in creation order: every button is parented to the dialog itself, not to
        // a layout's widget.
        for (QPushButton *b : d.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
            found << b->objectName();
        QCOMPARE(found, created);
        // The chain starts at button 22, k3_left, the first one created, and must visit the rest
        // in the same order.
        QWidget *next = Button(d, 22);
        for (int i = 1; i < created.size(); ++i) {
            next = next->nextInFocusChain();
            QCOMPARE(next->objectName(), created[i]);
        }

        // Deleting here also nulls chooser, so cleanup's delete is a no-op.
        delete chooser.data();
        QVERIFY(group.isNull());
    }

    void metaObject()
    {
        const QMetaObject &mo = Dialog2::staticMetaObject;
        QCOMPARE(mo.className(), "Dialog2");
        QCOMPARE(mo.superClass(), &QDialog::staticMetaObject);
        // Dialog2 adds exactly three methods to QDialog's: one signal and two slots, in
        // declaration order.
        QCOMPARE(mo.methodCount() - mo.methodOffset(), 3);
        const QMetaMethod sendData = mo.method(mo.methodOffset());
        const QMetaMethod changed = mo.method(mo.methodOffset() + 1);
        const QMetaMethod receive = mo.method(mo.methodOffset() + 2);
        QCOMPARE(sendData.methodSignature(), QByteArray("sendData(uchar,QString)"));
        QCOMPARE(sendData.methodType(), QMetaMethod::Signal);
        QCOMPARE(changed.methodSignature(), QByteArray("on_changeButtonGroup(int)"));
        QCOMPARE(changed.methodType(), QMetaMethod::Slot);
        QCOMPARE(changed.access(), QMetaMethod::Public);
        QCOMPARE(receive.methodSignature(), QByteArray("receiveData(uchar,QString)"));
        QCOMPARE(receive.methodType(), QMetaMethod::Slot);
        QCOMPARE(receive.access(), QMetaMethod::Private);
        QCOMPARE(receive.parameterNames(), (QList<QByteArray>{"CMD", "Txt"}));
        // qobject_cast through a QDialog pointer relies on the meta-object link checked just
        // above.
        QVERIFY(qobject_cast<Dialog2 *>(static_cast<QDialog *>(chooser.data())));
    }

    // Where each button sits in the form and the sizes it may take.
    void buttonForm_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("layout");
        // Grid layouts give a row and column; a box layout gives only an item index, with column
        // set to -1.
        QTest::addColumn<int>("row"); // grid row, or item index in a box
        QTest::addColumn<int>("column");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<int>("stretch");
        // Keys 1 to 15 fill the grid row by row: key n sits in row (n - 1) / 5, column (n - 1) %
        // 5, so K12 is row 2, column 1.
        QTest::newRow("K1") << 1 << "gridLayout" << 0 << 0 << QSize(60, 40) << 70 << 0;
        QTest::newRow("K4") << 4 << "gridLayout" << 0 << 3 << QSize(0, 40) << 81 << 0;
        QTest::newRow("K5") << 5 << "gridLayout" << 0 << 4 << QSize(0, 40) << 70 << 0;
        QTest::newRow("K9") << 9 << "gridLayout" << 1 << 3 << QSize(0, 40) << 70 << 0;
        QTest::newRow("K12") << 12 << "gridLayout" << 2 << 1 << QSize(40, 40) << 81 << 0;
        QTest::newRow("K13") << 13 << "gridLayout" << 2 << 2 << QSize(0, 40) << 70 << 0;
        QTest::newRow("K15") << 15 << "gridLayout" << 2 << 4 << QSize(0, 40) << 81 << 0;
        // In the knob box the six buttons take the even item indices 0 to 10 and the five spacers
        // the odd ones, so k1_middle is item 2 and k2_right item 10.
        QTest::newRow("k1_left") << 16 << "horizontalLayout_3" << 0 << -1 << QSize(0, 40) << 81 << 2;
        QTest::newRow("k1_middle") << 17 << "horizontalLayout_3" << 2 << -1 << QSize(0, 40) << 81 << 1;
        QTest::newRow("k2_right") << 21 << "horizontalLayout_3" << 10 << -1 << QSize(0, 40) << 81 << 2;
        QTest::newRow("k3_left") << 22 << "gridLayout_2" << 3 << 1 << QSize(0, 40) << 81 << 2;
        QTest::newRow("k3_middle") << 23 << "gridLayout_2" << 3 << 2 << QSize(0, 40) << 81 << 1;
        QTest::newRow("k3_right") << 24 << "gridLayout_2" << 3 << 3 << QSize(0, 40) << 81 << 2;
    }
    void buttonForm()
    {
        QFETCH(int, n);
        QFETCH(QString, layout);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QSize, minimum);
        QFETCH(int, maxHeight);
        QFETCH(int, stretch);
        QPushButton *b = Button(*chooser, n);
        QLayout *box = chooser->findChild<QLayout *>(layout);
        QVERIFY(box);
        const int index = box->indexOf(b);
        if (auto *grid = qobject_cast<QGridLayout *>(box)) {
            int r, c, rs, cs;
            // Reports the cell of the layout item at that index, so the button must be a direct
            // item of the named grid.
            grid->getItemPosition(index, &r, &c, &rs, &cs);
            QCOMPARE(QPoint(c, r), QPoint(column, row));
        } else {
            QCOMPARE(index, row);
        }
        QCOMPARE(b->minimumSize(), minimum);
        QCOMPARE(b->maximumHeight(), maxHeight);
        QCOMPARE(b->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(b->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(b->sizePolicy().horizontalStretch(), stretch);
        QCOMPARE(b->sizePolicy().verticalStretch(), 0);
        // The constructor narrows every button to its size hint, a middle
        // one to 20 pixels less than its knob's left button.
        const bool middle = n == 17 || n == 20 || n == 23;
        // Buttons 17, 20 and 23 are the knobs' middle buttons; each one's left button is n - 1.
        QCOMPARE(b->maximumWidth(), middle ? Button(*chooser, n - 1)->sizeHint().width() - 20 : b->sizeHint().width());
    }

    void layouts()
    {
        const Ui_Dialog2 &ui = *chooser->ui;
        QCOMPARE(ui.gridLayout_3->parent(), chooser.data());
        QCOMPARE(ui.gridLayout->horizontalSpacing(), 15);
        QCOMPARE(ui.gridLayout->verticalSpacing(), 0);
        QCOMPARE(ui.gridLayout->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(ui.horizontalLayout->spacing(), 0);
        QCOMPARE(ui.gridLayout_2->horizontalSpacing(), 19);
        QCOMPARE(ui.gridLayout_2->verticalSpacing(), 6);
        QCOMPARE(ui.gridLayout_2->contentsMargins(), QMargins(0, 9, 30, 9));
        int r, c, rs, cs;
        ui.gridLayout_3->getItemPosition(ui.gridLayout_3->indexOf(ui.gridLayout_2), &r, &c, &rs, &cs);
        // The knob grid sits in the outer grid's row 0, column 6, one cell in size.
        QCOMPARE(QRect(c, r, cs, rs), QRect(6, 0, 1, 1));
        ui.gridLayout_2->getItemPosition(ui.gridLayout_2->indexOf(ui.horizontalLayout_3), &r, &c, &rs, &cs);
        // The box of the first two knobs spans five columns of row 1 in the knob grid.
        QCOMPARE(QRect(c, r, cs, rs), QRect(0, 1, 5, 1));
        // Spacers: four beside the key grid, three around the knob rows and
        // five between the knob buttons.
        QList<QSize> spacers;
        // Only direct items are scanned: a nested layout's item has no spacerItem, so each spacer
        // is counted once, in layout order and then item order.
        for (QLayout *l : {static_cast<QLayout *>(ui.gridLayout_3), static_cast<QLayout *>(ui.gridLayout_2),
                           static_cast<QLayout *>(ui.horizontalLayout_3)}) {
            for (int i = 0; i < l->count(); ++i) {
                if (QSpacerItem *s = l->itemAt(i)->spacerItem()) {
                    QCOMPARE(s->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
                    QCOMPARE(s->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
                    spacers << s->sizeHint();
                }
            }
        }
        // Read in scan order: four from the outer grid, then the knob grid's three (the middle one
        // 5 high), then the five knob spacers.
        QCOMPARE(spacers, (QList<QSize>{{40, 20}, {40, 20}, {40, 20}, {40, 20}, {40, 20}, {40, 5}, {40, 20},
                                        {10, 20}, {10, 20}, {40, 20}, {10, 20}, {10, 20}}));
    }

    // Shown, the keys form a 5 x 3 grid 15 pixels apart with no gap
    // between rows; the knob buttons sit to their right, the third knob's
    // row below the other two; every button is as wide as its maximum.
    void geometry()
    {
        chooser->show();
        // Positions are only final once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        auto g = [this](int n) { return Button(*chooser, n)->geometry(); };
        for (int n = 1; n <= 24; ++n)
            QCOMPARE(g(n).width(), Button(*chooser, n)->maximumWidth());
        // Pairs of neighbours in one row; right() is left + width - 1, so the gap is left - right
        // - 1, here the key grid's 15-pixel horizontal spacing.
        for (int n : {1, 2, 3, 4, 6, 11, 14})
            QCOMPARE(g(n + 1).left() - g(n).right() - 1, 15);
        // Key n + 5 is directly below key n, and with vertical spacing 0 its top is the pixel
        // after n's bottom.
        for (int n : {1, 5, 7})
            QCOMPARE(g(n + 5).top(), g(n).bottom() + 1);
        // K1 grows to its maximum height of 70.
        QCOMPARE(g(1).height(), 70);
        QCOMPARE(g(2).top(), g(1).top());
        // 19 is the knob grid's horizontal spacing between the third knob's buttons.
        QCOMPARE(g(23).left() - g(22).right() - 1, 19);
        QCOMPARE(g(24).left() - g(23).right() - 1, 19);
        QVERIFY(g(16).left() > g(5).right());
        for (int n = 17; n <= 21; ++n) {
            QCOMPARE(g(n).top(), g(16).top());
            QVERIFY(g(n).left() > g(n - 1).right());
        }
        // The third knob's row is more than the knob grid's vertical spacing of 6 below the first
        // knob's buttons.
        QVERIFY(g(22).top() > g(16).bottom() + 6);
    }

    // A click selects the control: key number, record header on the shown
    // layer, and the main window shows the record.
    void selection()
    {
        Fill_Table();
        Select_PHY_Key_Layer = 1;
        uchar *rec = Rec(1, 20);
        // Record type 1 with key byte 0x04 at byte 11, which the main window shows as A; the
        // header bytes 0 to 2 keep the fill pattern until the click.
        rec[3] = 1;
        memset(rec + 10, 0, 40);
        rec[11] = 0x04; // A
        QByteArray expected = Table();
        // Expected header for key 20 on layer 1: 0xFD, the key number, then the layer plus one, so
        // 2; nothing else in the table may change.
        expected[3900 + 1300] = char(0xFD);
        expected[3900 + 1301] = char(20);
        expected[3900 + 1302] = char(2);

        Button(*chooser, 20)->click();

        QCOMPARE(Select_PHY_Key, uchar(20));
        QCOMPARE(Table().toHex(), expected.toHex());
        QCOMPARE(window->ui->lineEdit->toPlainText().trimmed(), QStringLiteral("A"));
        // The single log line names the clicked button's object name, k2_middle for key 20.
        QCOMPARE(log->lines, QStringList{QStringLiteral("被选中按钮的objectName==k2_middle")});
    }

    // On the RGB page, with no checked button, or with a layer beyond the
    // table, a selection writes nothing.
    void selectionIgnored()
    {
        Fill_Table();
        const QByteArray before = Table();
        const QString shown = window->ui->lineEdit->toPlainText();

        // Mode 8 is the RGB page; the click must not even log.
        Select_PHY_Key_Mode = 8;
        Button(*chooser, 3)->click();
        QVERIFY(log->lines.isEmpty());
        Select_PHY_Key_Mode = 1;

        // With exclusivity off the clicked button can be unchecked, so the slot then runs with no
        // checked button.
        chooser->buttonGroup->setExclusive(false);
        Button(*chooser, 3)->setChecked(false);
        chooser->on_changeButtonGroup(3);

        // Layer 3 lies beyond the table.
        Select_PHY_Key_Layer = 3;
        Button(*chooser, 7)->click();

        // Select_PHY_Key is still the 0 left by the reset, so none of the three cases selected a
        // key.
        QCOMPARE(Select_PHY_Key, uchar(0));
        QCOMPARE(Table(), before);
        QCOMPARE(window->ui->lineEdit->toPlainText(), shown);
    }

    // Another parent than the main window: the header is still written, and
    // the chooser calls nothing on its parent.
    void foreignParent()
    {
        QWidget other;
        for (QWidget *parent : {&other, static_cast<QWidget *>(nullptr)}) {
            // Each pass builds a dialog on the stack, first with a plain widget as parent and then
            // with none; it is destroyed at the end of the pass.
            Dialog2 d(parent);
            QVERIFY(!d.Main_Widget);
            Select_PHY_Key_Layer = 0;
            Button(d, 5)->click();
            QCOMPARE(Select_PHY_Key, uchar(5));
            // On layer 0 the third header byte is the layer plus one, 1.
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(Rec(0, 5)), 3).toHex(), QByteArray("fd0501"));
            Rec(0, 5)[10] = 0x01;
            d.Traversal_Key_Txt(0);
            QCOMPARE(Button(d, 5)->text(), QStringLiteral("NULL"));
        }
    }

    // Captions of a layer's records, from the Chinese key table whatever
    // the window's language.
    void captions_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QByteArray>("payload"); // record bytes from byte 3
        QTest::addColumn<QString>("caption");
        // Bytes 3 to 9, then from byte 10.
        QTest::newRow("Ctrl+Shift+A") << 1 << QByteArray::fromHex("01000000000001" "0304") << "Ctrl+Shift+A";
        // Count byte 2 joins two entries with no separator: (01, 04) gives Ctrl+A, then (00, 05)
        // gives B.
        QTest::newRow("entries joined") << 12 << QByteArray::fromHex("01000000000002" "01040005") << "Ctrl+AB";
        // Count byte 1 reads only the first entry, (00, 00), which is empty and gives NULL; the
        // 0x05 after it is ignored.
        QTest::newRow("entry 1 alone") << 2 << QByteArray::fromHex("01000000000001" "00000005") << "NULL";
        // Type 2 reads byte 10 as a multimedia code.
        QTest::newRow("multimedia") << 16 << QByteArray::fromHex("02000000000001" "CD") << "播放/暂停";
        QTest::newRow("first multimedia") << 17 << QByteArray::fromHex("02000000000001" "01") << "我的电脑1";
        // Type 3 reads byte 11 as the mouse button code.
        QTest::newRow("left button") << 20 << QByteArray::fromHex("03000000000001" "0001") << "鼠标左键";
        QTest::newRow("middle button") << 21 << QByteArray::fromHex("03000000000001" "0004") << "鼠标中键";
        // With a zero button byte the wheel byte 14 decides: 0xFF is down and 0x01 up, prefixed by
        // the modifier in byte 10.
        QTest::newRow("Shift wheel down") << 22 << QByteArray::fromHex("03000000000001" "02000000FF")
                                          << "Shift+鼠标向下";
        QTest::newRow("Alt wheel up") << 23 << QByteArray::fromHex("03000000000001" "0400000001") << "Alt+鼠标向上";
        // Combinations the table has no caption for, and an unknown type, give an empty caption,
        // not NULL.
        QTest::newRow("left and right") << 24 << QByteArray::fromHex("03000000000001" "0003") << "";
        QTest::newRow("Ctrl left button") << 15 << QByteArray::fromHex("03000000000001" "0101") << "";
        QTest::newRow("other type") << 8 << QByteArray::fromHex("05000000000001" "0304") << "";
        // Only the type byte is set; the count byte stays zero, so the caption is NULL.
        QTest::newRow("empty") << 9 << QByteArray::fromHex("01") << "NULL";
    }
    void captions()
    {
        QFETCH(int, n);
        QFETCH(QByteArray, payload);
        QFETCH(QString, caption);
        // Lang_Mode 1 means English, yet the expected captions are the Chinese ones.
        QCOMPARE(window->Lang_Mode, 1); // the window shows English
        // Every other button starts as "old" and must end as NULL, so the pass rewrites all 24,
        // not just button n.
        for (int k = 1; k <= 24; ++k)
            Button(*chooser, k)->setText(QStringLiteral("old"));
        uchar *rec = Rec(2, n);
        // Bytes 3 to 64, the whole record after the three header bytes, are cleared before the
        // payload goes in.
        memset(rec + 3, 0, 62);
        memcpy(rec + 3, payload.constData(), size_t(payload.size()));
        // The same record on another layer must not count.
        memcpy(Rec(1, n), rec, RECORD_SIZE);
        // Zeroing layer 1's bytes 10 to 14 makes its copy caption differently, so a wrong layer
        // read would show.
        memset(Rec(1, n) + 10, 0, 5);

        chooser->Traversal_Key_Txt(2);

        QCOMPARE(Button(*chooser, n)->text(), caption);
        for (int k = 1; k <= 24; ++k) {
            if (k != n)
                QCOMPARE(Button(*chooser, k)->text(), QStringLiteral("NULL"));
        }
    }

    // A layer beyond the table captions nothing and reads nothing.
    void captionsLayerOutsideTable()
    {
        for (int k = 1; k <= 24; ++k)
            Button(*chooser, k)->setText(QStringLiteral("old"));
        // Both 3 and the largest layer value fall outside the table; no button may change.
        for (uchar layer : {3, 255})
            chooser->Traversal_Key_Txt(layer);
        QCOMPARE(Texts(*chooser), QVector<QString>(24, QStringLiteral("old")).toList());
    }

    void clearSelected()
    {
        Fill_Table();
        for (int k = 1; k <= 24; ++k)
            Button(*chooser, k)->setText(QStringLiteral("x%1").arg(k));
        Select_PHY_Key_Layer = 2;
        Select_PHY_Key = 16;
        QByteArray expected = Table();
        // A clear zeroes bytes 4 to 49 of the record and keeps bytes 0 to 3 and 50 to 64; layer 2,
        // key 16 gives 7800 + 1040 + 4 = 8844.
        expected.replace(2 * 3900 + 16 * 65 + 4, 46, QByteArray(46, '\0'));

        chooser->Clean_Cur_SelectKey_Data();

        QCOMPARE(Table().toHex(), expected.toHex());
        QStringList texts = Texts(*chooser);
        // Index 15 is button 16, the only caption reset to NULL; the rest keep their x captions.
        QCOMPARE(texts.takeAt(15), QStringLiteral("NULL"));
        QCOMPARE(texts.count(QStringLiteral("NULL")), 0);

        // No control selected: no record changes (record 0 holds the
        // layer's LED settings), no button either.
        Select_PHY_Key = 0;
        chooser->Clean_Cur_SelectKey_Data();
        QCOMPARE(Table().toHex(), expected.toHex());
        QCOMPARE(Texts(*chooser).count(QStringLiteral("NULL")), 1);

        // The main window's key 25 has no button here: its record is
        // cleared, the buttons stay.
        Select_PHY_Key = 25;
        chooser->Clean_Cur_SelectKey_Data();
        // Key 25's record sits at 7800 + 1625 + 4.
        expected.replace(2 * 3900 + 25 * 65 + 4, 46, QByteArray(46, '\0'));
        QCOMPARE(Table().toHex(), expected.toHex());
        QCOMPARE(Texts(*chooser).count(QStringLiteral("NULL")), 1);

        Select_PHY_Key = 3;
        // Layer 3 is beyond the table: nothing changes.
        Select_PHY_Key_Layer = 3;
        chooser->Clean_Cur_SelectKey_Data();
        QCOMPARE(Table().toHex(), expected.toHex());
    }

    void clearLayer()
    {
        Fill_Table();
        for (int k = 1; k <= 24; ++k)
            Button(*chooser, k)->setText(QStringLiteral("x%1").arg(k));
        Select_PHY_Key_Layer = 1;
        QByteArray expected = Table();
        for (int k = 1; k <= 24; ++k)
            expected.replace(3900 + k * 65 + 4, 46, QByteArray(46, '\0'));

        chooser->Clean_Cur_Layer_Data();

        QCOMPARE(Table().toHex(), expected.toHex());
        QCOMPARE(Texts(*chooser), QVector<QString>(24, QStringLiteral("NULL")).toList());

        Select_PHY_Key_Layer = 3;
        Button(*chooser, 1)->setText(QStringLiteral("kept"));
        chooser->Clean_Cur_Layer_Data();
        QCOMPARE(Table().toHex(), expected.toHex());
        // A layer beyond the table leaves the captions alone too.
        QCOMPARE(Button(*chooser, 1)->text(), QStringLiteral("kept"));
    }

    void appendCaption_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        // A caption of exactly NULL is replaced by the value; any other caption gets a space and
        // the value, so "NULL " plus "B" gives "NULL  B".
        QTest::newRow("NULL, empty value") << 4 << "NULL" << "" << "";
        QTest::newRow("NULL") << 4 << "NULL" << "Ctrl+" << "Ctrl+";
        QTest::newRow("caption") << 24 << "A" << "Ctrl+" << "A Ctrl+";
        QTest::newRow("not quite NULL") << 1 << "NULL " << "B" << "NULL  B";
    }
    void appendCaption()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, result);
        Button(*chooser, key)->setText(text);
        Widget_Click_Key_Value = value;
        Select_PHY_Key = uchar(key);

        chooser->Set_SeleKeyValue();

        QCOMPARE(Button(*chooser, key)->text(), result);
        QStringList others = Texts(*chooser);
        others.removeAt(key - 1);
        // The other 23 buttons keep the NULL they were built with.
        QCOMPARE(others.count(QStringLiteral("NULL")), 23);
        // Of these rows only the key-1 row expects a log line.
        QCOMPARE(log->lines, key == 1 ? QStringList{QStringLiteral("Select_PHY_Key the value is  1")} : QStringList());
    }

    void appendCaptionNoControl()
    {
        Widget_Click_Key_Value = QStringLiteral("A");
        // Neither 0 nor 25 has a button here, so no caption changes.
        for (uchar key : {0, 25}) {
            Select_PHY_Key = key;
            chooser->Set_SeleKeyValue();
        }
        QCOMPARE(Texts(*chooser), QVector<QString>(24, QStringLiteral("NULL")).toList());
    }

    // What the chooser receives is logged as one line; its own signal
    // reaches the slot through the string-form connection.
    void receiveData()
    {
        // The string-form connect finds the private slot through the meta-object; QVERIFY checks
        // that connect returned true.
        QVERIFY(QObject::connect(chooser, SIGNAL(sendData(uchar, QString)), chooser,
                                 SLOT(receiveData(uchar, QString))));
        emit chooser->sendData(5, QStringLiteral("abc"));
        QCOMPARE(log->lines, QStringList{QStringLiteral("receiveData the value is  5   \"abc\"")});
    }

private:
    // log and window live for the whole run; the capture is built before the window and destroyed
    // after it.
    std::unique_ptr<support::LogCapture> log;
    std::unique_ptr<Widget> window;
    // A QPointer because the dialog is owned by the window and may already be deleted by a test;
    // it reads null once that happens.
    QPointer<Dialog2> chooser;
};

// QTEST_MAIN builds a QApplication, which the widgets need, before running the slots in order.
QTEST_MAIN(TestKeyChooser)
#include "test_keychooser.moc"
