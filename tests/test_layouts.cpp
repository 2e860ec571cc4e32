// Keypad drawing: which layout a model gets, the default keypad's pixels, the
// resize handler and the pictures.
#include "support.h"

#include "dialogs/customtabstyle.h"
#include "dialogs/dialog1.h"
#include "layouts/layoutmath.h"
#include "ui_widget.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTabBar>
#include <QtTest>

Q_DECLARE_METATYPE(Kb_Rect)

namespace QTest {
template <>
char *toString(const Kb_Rect &r)
{
    return qstrdup(QByteArray("(") + QByteArray::number(r.x) + ", " + QByteArray::number(r.y) + ", "
                   + QByteArray::number(r.w) + ", " + QByteArray::number(r.h) + ")");
}
} // namespace QTest

static Kb_Rect R(const QRect &r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Delivers a resize of the given size straight to the window's handler.
static void Resize_To(Widget &w, int width, int height)
{
    QResizeEvent ev(QSize(width, height), w.size());
    QCoreApplication::sendEvent(&w, &ev);
}

// The tab style the window keeps (a protected member).
struct Window_Peek : Widget
{
    static QStyle *Widget::*tab_style() { return &Window_Peek::Tab_Style; }
};

class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    void init() { support::resetAll(); }

    void choosesRoutine_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("knobs");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("routine");

        struct Row
        {
            const char *tag;
            int k, n, v, cur, pid, ed;
            const char *routine;
        };
        const Row rows[] = {
            {"0+1 newer", 0, 1, 0, 10, 0x8840, 0, "0add1_2"},
            {"0+1 reported 200", 0, 1, 0, 200, 0x8840, 0, "0add1_2"},
            {"0+1 older", 0, 1, 0, 9, 0x8840, 0, "0add1"},
            {"0+1 laid variant ignored", 0, 1, 12, 0, 0x8840, 0, "0add1"},
            {"0+2 pid 8850", 0, 2, 0, 0, 0x8850, 0, "0add2"},
            {"0+2 other pid", 0, 2, 0, 0, 0x8840, 0, "0add1"},
            {"0+3", 0, 3, 5, 12, 0x8851, 0, "0add3"},
            {"0+0 unknown", 0, 0, 0, 0, 0x8840, 0, "15add3"},
            {"0+4 unknown", 0, 4, 0, 0, 0x8840, 0, "15add3"},
            {"1+0", 1, 0, 0, 0, 0x8840, 0, "1add0"},
            {"1+1 unknown", 1, 1, 0, 0, 0x8840, 0, "15add3"},
            {"2+0", 2, 0, 0, 0, 0x8840, 0, "2add0"},
            {"3+0", 3, 0, 0, 0, 0x8840, 0, "3add0"},
            {"3+1", 3, 1, 0, 0, 0x8840, 0, "3add1"},
            {"4+0 any variant", 4, 0, 7, 0, 0x8840, 0, "4Key"},
            {"4+1 v0 pid 8851", 4, 1, 0, 0, 0x8851, 0, "4add2"},
            {"4+1 v0 pid 8840", 4, 1, 0, 0, 0x8840, 0, "4add1"},
            {"4+1 v1 pid 8840", 4, 1, 1, 0, 0x8840, 0, "4add2"},
            {"4+1 v1 pid 8851", 4, 1, 1, 0, 0x8851, 0, "4add2"},
            {"4+1 v2", 4, 1, 2, 0, 0x8851, 0, "15add3"},
            {"4+1 v0 reported 12", 4, 1, 0, 12, 0x8840, 0, "4add1"},
            {"4+2 unknown", 4, 2, 0, 0, 0x8840, 0, "15add3"},
            {"4+3", 4, 3, 0, 0, 0x8840, 0, "4add3"},
            {"5+0", 5, 0, 0, 0, 0x8840, 0, "5Key_Mute"},
            {"6+0", 6, 0, 0, 0, 0x8840, 0, "6Key"},
            {"6+1", 6, 1, 0, 0, 0x8840, 0, "6add1"},
            {"6+2 edition 0", 6, 2, 0, 0, 0x8840, 0, "6add2"},
            {"6+2 edition 1", 6, 2, 0, 0, 0x8840, 1, "6add2_Vesk_KD"},
            {"6+2 edition 2", 6, 2, 0, 0, 0x8840, 2, "6add2"},
            {"7+2 unknown", 7, 2, 0, 0, 0x8840, 0, "15add3"},
            {"9+0", 9, 0, 0, 0, 0x8840, 0, "9add0"},
            {"9+1 unknown", 9, 1, 0, 0, 0x8840, 0, "15add3"},
            {"9+2", 9, 2, 0, 0, 0x8840, 0, "9add2"},
            {"9+3", 9, 3, 0, 0, 0x8840, 0, "9add3"},
            {"11+3", 11, 3, 0, 0, 0x8840, 0, "11add3"},
            {"12+0", 12, 0, 0, 0, 0x8840, 0, "12add0"},
            {"12+2 any variant", 12, 2, 10, 10, 0x8840, 0, "12add2"},
            {"12+3", 12, 3, 0, 0, 0x8840, 0, "12add3"},
            {"12+4 edition 0", 12, 4, 0, 0, 0x8840, 0, "12add4"},
            {"12+4 edition 1", 12, 4, 0, 0, 0x8840, 1, "12add4_Vesk"},
            {"12+4 edition 2", 12, 4, 0, 0, 0x8840, 2, "12add4"},
            {"15+3 v0", 15, 3, 0, 0, 0x8840, 0, "15add3"},
            {"15+3 v9", 15, 3, 9, 9, 0x8840, 1, "15add3"},
            {"16+0", 16, 0, 0, 0, 0x8840, 0, "16add0"},
            {"16+3", 16, 3, 0, 0, 0x8840, 0, "16add3"},
            {"16+1 unknown", 16, 1, 0, 0, 0x8840, 0, "15add3"},
            {"21+1", 21, 1, 0, 0, 0x8840, 0, "21add1"},
            {"255+255 unknown", 255, 255, 255, 255, 0xFFFF, 0, "15add3"},
        };
        for (const Row &r : rows)
            QTest::newRow(r.tag) << r.k << r.n << r.v << r.cur << r.pid << r.ed
                                 << QStringLiteral("Set_Keyboard_") + QLatin1String(r.routine);
    }
    void choosesRoutine()
    {
        QFETCH(int, keys);
        QFETCH(int, knobs);
        QFETCH(int, variant);
        QFETCH(int, reported);
        QFETCH(int, pid);
        QFETCH(int, edition);
        QFETCH(QString, routine);
        QCOMPARE(Keyboard_Layout_Name(Choose_Keyboard_Layout(uchar(keys), uchar(knobs), uchar(variant),
                                                             uchar(reported), quint16(pid), uchar(edition))),
                 routine);
    }

    void defaultLayoutValues_data()
    {
        QTest::addColumn<uint>("height");
        QTest::addColumn<uint>("key");
        QTest::addColumn<uint>("kn12");
        QTest::addColumn<uint>("kn3");
        QTest::addColumn<uint>("gap");
        QTest::addColumn<Kb_Rect>("body");
        QTest::addColumn<Kb_Rect>("edit");
        QTest::newRow("1006") << 1006u << 80u << 100u << 136u << 10u << Kb_Rect{130, 100, 824, 352}
                              << Kb_Rect{1006, 100, 150, 352};
        QTest::newRow("1000") << 1000u << 80u << 100u << 136u << 10u << Kb_Rect{130, 100, 820, 350}
                              << Kb_Rect{1000, 100, 150, 350};
        QTest::newRow("768") << 768u << 61u << 76u << 103u << 7u << Kb_Rect{99, 76, 629, 268}
                             << Kb_Rect{768, 76, 115, 268};
        QTest::newRow("12") << 12u << 0u << 0u << 0u << 0u << Kb_Rect{1, 1, 9, 4} << Kb_Rect{12, 1, 1, 4};
    }
    void defaultLayoutValues()
    {
        QFETCH(uint, height);
        const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(Kb_Layout::K15add3), height);
        QTEST(r.key_width, "key");
        QCOMPARE(r.key_height, r.key_width);
        QTEST(r.knob[0], "kn12");
        QTEST(r.knob[1], "kn12");
        QTEST(r.knob[2], "kn3");
        QTEST(r.line_spacing, "gap");
        QTEST(r.column_spacing, "gap");
        QTEST(r.body, "body");
        QTEST(r.edit, "edit");
    }

    void defaultLayoutSlots_data()
    {
        QTest::addColumn<uint>("height");
        QTest::addColumn<int>("slot");
        QTest::addColumn<Kb_Rect>("button");
        QTest::addColumn<Kb_Rect>("label");
        struct Row
        {
            uint h;
            int slot;
            Kb_Rect button, label;
        };
        const Row rows[] = {
            {1006, 1, {170, 150, 80, 80}, {170, 150, 80, 80}},
            {1006, 2, {260, 150, 80, 80}, {260, 150, 80, 80}},
            {1006, 5, {530, 150, 80, 80}, {530, 150, 80, 80}},
            {1006, 6, {170, 240, 80, 80}, {170, 240, 80, 80}},
            {1006, 15, {530, 330, 80, 80}, {530, 330, 80, 80}},
            {1006, 16, {628, 111, 60, 60}, {628, 111, 60, 60}},
            {1006, 17, {643, 160, 100, 100}, {643, 160, 100, 100}},
            {1006, 18, {699, 111, 60, 60}, {699, 111, 60, 60}},
            {1006, 19, {789, 111, 60, 60}, {789, 111, 60, 60}},
            {1006, 20, {804, 160, 100, 100}, {804, 160, 100, 100}},
            {1006, 21, {860, 111, 60, 60}, {860, 111, 60, 60}},
            {1006, 22, {625, 327, 81, 81}, {625, 327, 81, 81}},
            {1006, 23, {709, 271, 136, 136}, {709, 271, 136, 136}},
            {1006, 24, {848, 327, 81, 81}, {848, 322, 81, 81}},
            // The single-precision product 0.169 x 1000 is exactly 169.
            {1000, 1, {169, 150, 80, 80}, {169, 150, 80, 80}},
            {1000, 2, {259, 150, 80, 80}, {259, 150, 80, 80}},
            // The knob shift's rounding takes a pixel off these.
            {1000, 16, {625, 110, 60, 60}, {625, 110, 60, 60}},
            {1000, 17, {640, 159, 100, 100}, {640, 159, 100, 100}},
            {1000, 20, {800, 159, 100, 100}, {800, 159, 100, 100}},
            {1000, 22, {622, 325, 81, 81}, {622, 325, 81, 81}},
            {1000, 23, {705, 269, 136, 136}, {705, 269, 136, 136}},
            {1000, 24, {843, 325, 81, 81}, {843, 320, 81, 81}},
            // Too low a window: empty cells, nothing else changes.
            {12, 1, {2, 1, 0, 0}, {2, 1, 0, 0}},
            {12, 15, {2, 1, 0, 0}, {2, 1, 0, 0}},
            {12, 17, {7, 1, 0, 0}, {7, 1, 0, 0}},
        };
        for (const Row &r : rows)
            QTest::addRow("H%u K%d", r.h, r.slot) << r.h << r.slot << r.button << r.label;
    }
    void defaultLayoutSlots()
    {
        QFETCH(uint, height);
        QFETCH(int, slot);
        const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(Kb_Layout::K15add3), height);
        const Kb_Slot_Op *op = r.op(slot);
        QVERIFY(op);
        QVERIFY(!op->hide);
        QTEST(op->button, "button");
        QTEST(op->label, "label");
    }

    // Styles and pictures of every slot, and the slots left out.
    void defaultLayoutSlotKinds()
    {
        const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(Kb_Layout::K15add3), 1006);
        QCOMPARE(r.ops.size(), 25);
        for (int n = 1; n <= 15; ++n) {
            const Kb_Slot_Op *op = r.op(n);
            QCOMPARE(op->style, Kb_Button_Style::Key);
            QCOMPARE(op->picture, QStringLiteral(":/image/KEY%1.png").arg(n));
            QCOMPARE(op->pic_w, 80);
            QCOMPARE(op->pic_h, 80);
        }
        const struct
        {
            int slot;
            Kb_Button_Style style;
            uint round;
            const char *picture;
            int box;
        } knobs[] = {
            {16, Kb_Button_Style::None, 0, "KN_LEFT114x97", 60},  {17, Kb_Button_Style::Round, 100, "KN_IN150x150", 100},
            {18, Kb_Button_Style::None, 0, "KN_RIGHT114x97", 60}, {19, Kb_Button_Style::None, 0, "KN_LEFT114x97", 60},
            {20, Kb_Button_Style::Round, 100, "KN_IN150x150", 100}, {21, Kb_Button_Style::None, 0, "KN_RIGHT114x97", 60},
            {22, Kb_Button_Style::None, 0, "KN_LEFT114x97", 81},  {23, Kb_Button_Style::Round, 136, "KN_IN150x150", 136},
            {24, Kb_Button_Style::None, 0, "KN_RIGHT114x97", 81},
        };
        for (const auto &k : knobs) {
            const Kb_Slot_Op *op = r.op(k.slot);
            QCOMPARE(op->style, k.style);
            QCOMPARE(op->round_size, k.round);
            QCOMPARE(op->picture, QStringLiteral(":/image/%1.png").arg(QLatin1String(k.picture)));
            QCOMPARE(op->pic_w, k.box);
            QVERIFY(op->label_style.isEmpty());
        }
        QVERIFY(r.op(25)->hide);
        QVERIFY(!r.qr_code);
    }

    void styles()
    {
        QCOMPARE(Key_Style().size(), 87);
        QCOMPARE(Round_Style(100),
                 QStringLiteral("QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:50px;color:#FFFFFF;}"));
        QVERIFY(Round_Style(136).contains(QLatin1String("border-radius:68px;")));
        QVERIFY(Round_Style(135).contains(QLatin1String("border-radius:67px;")));
    }

    void fixedControls()
    {
        const Kb_Fixed_Rects r = Fixed_Control_Rects(1920, 1006);
        QCOMPARE(r.chooser, (Kb_Rect{192, 251, 1516, 603}));
        QCOMPARE(r.layer_sele, (Kb_Rect{1296, 40, 86, 35}));
        QCOMPARE(r.layer[0], (Kb_Rect{1382, 40, 35, 35}));
        QCOMPARE(r.layer[1], (Kb_Rect{1440, 40, 35, 35}));
        QCOMPARE(r.layer[2], (Kb_Rect{1497, 40, 35, 35}));
        QCOMPARE(r.tab, (Kb_Rect{11, 503, 1896, 503}));
        QCOMPARE(r.sele_key, (Kb_Rect{13, 460, 130, 40}));
        QCOMPARE(r.banner, (Kb_Rect{0, 0, 1920, 35}));
        QCOMPARE(r.cancel, (Kb_Rect{1675, 110, 211, 70}));
        QCOMPARE(r.cancel_2, (Kb_Rect{1675, 191, 211, 70}));
        QCOMPARE(r.read, (Kb_Rect{1675, 271, 211, 70}));
        QCOMPARE(r.download, (Kb_Rect{1675, 352, 211, 70}));
        QCOMPARE(r.frame, (Kb_Rect{1651, 30, 259, 472}));
        // Products that lie a hair below a whole number still give it here.
        const Kb_Fixed_Rects big = Fixed_Control_Rects(1920, 1080);
        QCOMPARE(big.chooser.h, 648);
        QCOMPARE(big.download.y, 378);
    }

    // The real window: a resize places the fixed controls, redraws the
    // keypad with its pictures and renews the tab style without leaking.
    void resizeHandler()
    {
        auto w = support::makeWindow();
        Ui_Widget *ui = w->ui;
        QPointer<QStyle> old_style = (*w).*Window_Peek::tab_style();
        QVERIFY(dynamic_cast<CustomTabStyle *>(old_style.data()));

        Resize_To(*w, 1920, 1006);
        QCOMPARE(Window_W, 1920);
        QCOMPARE(Window_H, 1006);
        QCOMPARE(R(w->Model_Dialog->geometry()), (Kb_Rect{192, 251, 1516, 603}));
        QCOMPARE(R(ui->LAYER_SELE->geometry()), (Kb_Rect{1296, 40, 86, 35}));
        QCOMPARE(R(ui->Layer3->geometry()), (Kb_Rect{1497, 40, 35, 35}));
        QCOMPARE(R(ui->tabWidget->geometry()), (Kb_Rect{11, 503, 1896, 503}));
        QCOMPARE(R(ui->pushButton_SeleKey->geometry()), (Kb_Rect{13, 460, 130, 40}));
        QCOMPARE(R(ui->Dev_Sta_Dsp->geometry()), (Kb_Rect{0, 0, 1920, 35}));
        QCOMPARE(R(ui->cancel->geometry()), (Kb_Rect{1675, 110, 211, 70}));
        QCOMPARE(R(ui->cancel_2->geometry()), (Kb_Rect{1675, 191, 211, 70}));
        QCOMPARE(R(ui->Read_Configuration->geometry()), (Kb_Rect{1675, 271, 211, 70}));
        QCOMPARE(R(ui->download->geometry()), (Kb_Rect{1675, 352, 211, 70}));
        QCOMPARE(R(ui->dowload_kuang->geometry()), (Kb_Rect{1651, 30, 259, 472}));

        // The replaced tab style is gone; the new one sizes the tabs.
        QVERIFY(old_style.isNull());
        QPointer<QStyle> new_style = (*w).*Window_Peek::tab_style();
        QVERIFY(dynamic_cast<CustomTabStyle *>(new_style.data()));
        QTabBar *bar = ui->tabWidget->tabBar();
        QCOMPARE(bar->tabRect(0).size(), QSize(172, 50));
        QVERIFY(ui->tabWidget->style() != bar->style());

        // The keypad, drawn for H = 1006.
        QCOMPARE(R(ui->ALL_KEY_BK->geometry()), (Kb_Rect{130, 100, 824, 352}));
        QCOMPARE(R(ui->lineEdit->geometry()), (Kb_Rect{1006, 100, 150, 352}));
        QCOMPARE(R(ui->pushButton_K1->geometry()), (Kb_Rect{170, 150, 80, 80}));
        QCOMPARE(R(ui->pushButton_K24->geometry()), (Kb_Rect{848, 327, 81, 81}));
        QCOMPARE(R(ui->pushButton_K24_BK->geometry()), (Kb_Rect{848, 322, 81, 81}));
        QCOMPARE(ui->pushButton_K1->styleSheet(), Key_Style());
        QCOMPARE(ui->pushButton_K23->styleSheet(), Round_Style(136));
        QVERIFY(ui->pushButton_K16->styleSheet() != Key_Style());
        QCOMPARE(PYKEY_Width, 80u);
        QCOMPARE(KN3_Height, 136u);
        QCOMPARE(PYKEY_LineSpacing, 10);
        // Pictures scaled into their boxes with the aspect kept.
        QCOMPARE(ui->pushButton_K1_BK->pixmap(Qt::ReturnByValue).size(), QSize(80, 80));
        QCOMPARE(ui->pushButton_K17_BK->pixmap(Qt::ReturnByValue).size(), QSize(100, 100));
        QCOMPARE(ui->pushButton_K16_BK->pixmap(Qt::ReturnByValue).size(), QSize(60, 51));
        QCOMPARE(ui->pushButton_K24_BK->pixmap(Qt::ReturnByValue).size(), QSize(81, 68));
        for (int n = 1; n <= 24; ++n)
            QVERIFY2(!w->findChild<QPushButton *>(QStringLiteral("pushButton_K%1").arg(n))->isHidden(), qPrintable(QString::number(n)));
        for (const char *name : {"pushButton_K25", "pushButton_K25_BK", "pushButton_K26", "pushButton_K26_BK",
                                 "pushButton_K27", "pushButton_K27_BK"})
            QVERIFY2(w->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);

        // A new width alone moves the controls but not the keypad.
        Resize_To(*w, 1000, 1006);
        QCOMPARE(R(ui->cancel->geometry()), (Kb_Rect{872, 110, 110, 70}));
        QCOMPARE(bar->tabRect(0).size(), QSize(90, 50));
        QVERIFY(new_style.isNull());
        QCOMPARE(R(ui->pushButton_K1->geometry()), (Kb_Rect{170, 150, 80, 80}));
        QCOMPARE(R(ui->pushButton_K23->geometry()), (Kb_Rect{709, 271, 136, 136}));

        // No key selected: the press buttons keep their round style.
        QCOMPARE(Select_PHY_Key, uchar(0));
        QCOMPARE(ui->pushButton_K17->styleSheet(), Round_Style(100));

        // A window too low for any key: empty cells, nothing fails.
        Resize_To(*w, 1920, 12);
        QCOMPARE(R(ui->pushButton_K1->geometry()), (Kb_Rect{2, 1, 0, 0}));
        QVERIFY(ui->pushButton_K1_BK->pixmap(Qt::ReturnByValue).isNull());
    }

    // The relayout gives every key its plain style; the resize frames the
    // selected key again, and the press buttons lose their round style.
    void resizeFramesSelectedKey()
    {
        auto w = support::makeWindow();
        Select_PHY_Key = 3;
        Select_PHY_Key_Mode = 1;
        Resize_To(*w, 1600, 900);
        QVERIFY(w->ui->pushButton_K3->styleSheet().contains(QLatin1String("border:4px solid #e1e100;")));
        for (int n = 1; n <= 25; ++n) {
            if (n == 3)
                continue;
            QCOMPARE(w->KeyButton_Group->button(n)->styleSheet(), Key_Style());
        }
        QCOMPARE(R(w->ui->pushButton_K3->geometry()), (Kb_Rect{314, 135, 72, 72}));
    }

    // Any model the dispatcher does not draw yet falls back to the default
    // keypad, and slots 26 and 27 are hidden after every layout.
    void dispatcherHidesSpareSlots()
    {
        auto w = support::makeWindow();
        Resize_To(*w, 1920, 1006);
        for (const char *name : {"pushButton_K26", "pushButton_K26_BK", "pushButton_K27", "pushButton_K27_BK"})
            w->findChild<QWidget *>(QLatin1String(name))->show();
        KeyBoard_KeyNum[0] = 7;
        KeyBoard_KeyNum[1] = 2;
        w->Identify_KeyBoard_style();
        for (const char *name : {"pushButton_K26", "pushButton_K26_BK", "pushButton_K27", "pushButton_K27_BK"})
            QVERIFY2(w->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
        QCOMPARE(R(w->ui->pushButton_K15->geometry()), (Kb_Rect{530, 330, 80, 80}));
    }

    // Every picture the layouts and the chooser load, at its native size.
    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        for (int n = 1; n <= 21; ++n)
            QTest::addRow("KEY%d", n) << QStringLiteral(":/image/KEY%1.png").arg(n) << QSize(150, 150);
        QTest::newRow("KEY7_2") << ":/image/KEY7_2.png" << QSize(320, 150);
        for (int n = 9; n <= 11; ++n)
            QTest::addRow("KEY%d_2", n) << QStringLiteral(":/image/KEY%1_2.png").arg(n) << QSize(150, 113);
        QTest::newRow("press") << ":/image/KN_IN150x150.png" << QSize(150, 150);
        for (const char *name : {"KN_LEFT114x97", "KN_RIGHT114x97", "KN_LEFT114x97_2", "KN_RIGHT114x97_2"})
            QTest::newRow(name) << QStringLiteral(":/image/%1.png").arg(QLatin1String(name)) << QSize(114, 97);
        QTest::newRow("12+2") << ":/image/KB_12ADD2" << QSize(1190, 560);
        QTest::newRow("5 mute") << ":/image/KB_5KEY_MUTE" << QSize(1491, 491);
        QTest::newRow("3+1") << ":/image/KB_3ADD1" << QSize(1128, 442);
        QTest::newRow("6+2") << ":/image/KB_6ADD2" << QSize(596, 646);
        QTest::newRow("6") << ":/image/KB_6KEY" << QSize(596, 446);
        QTest::newRow("9+3") << ":/image/KB_9ADD3.png" << QSize(821, 725);
        QTest::newRow("QR") << ":/image/VESK_KD/KH_QR_CODE_EN.png" << QSize(1151, 1234);
    }
    void pictures()
    {
        QFETCH(QString, path);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QTEST(image.size(), "size");
    }

    // Key caps are light on the dark body; the press picture is a round knob
    // (transparent corners, opaque centre).
    void picturesLook()
    {
        const QImage cap = QImage(":/image/KEY1.png").convertToFormat(QImage::Format_ARGB32);
        const QColor face = cap.pixelColor(110, 110);
        QCOMPARE(face.alpha(), 255);
        QVERIFY(face.lightness() > 180);
        const QImage knob = QImage(":/image/KN_IN150x150.png").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(knob.pixelColor(2, 2).alpha(), 0);
        QCOMPARE(knob.pixelColor(147, 2).alpha(), 0);
        QCOMPARE(knob.pixelColor(75, 100).alpha(), 255);
    }
};

QTEST_MAIN(TestLayouts)
#include "test_layouts.moc"
