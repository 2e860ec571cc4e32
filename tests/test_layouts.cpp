// Keypad drawing: which layout a model gets, the default keypad's pixels, the
// resize handler and the pictures.
#include "layout_cases.h"
#include "support.h"

#include "dialogs/customtabstyle.h"
#include "dialogs/dialog1.h"
#include "layouts/layoutmath.h"
#include "layouts/picture.h"
#include "editor/captions.h"
#include "editor/pages.h"
#include "ui_widget.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QtTest>

// Lets Kb_Rect be a QTest data column and be read with QFETCH and QTEST.
Q_DECLARE_METATYPE(Kb_Rect)

namespace QTest {
// QCOMPARE failures on Kb_Rect print "(x, y, w, h)". The string is built with qstrdup because
// QTest frees what toString returns with delete[].
template <>
char *toString(const Kb_Rect &r)
{
    return qstrdup(QByteArray("(") + QByteArray::number(r.x) + ", " + QByteArray::number(r.y) + ", "
                   + QByteArray::number(r.w) + ", " + QByteArray::number(r.h) + ")");
}
} // namespace QTest

// Reorders a live QRect into Kb_Rect's x, y, width, height, so widget geometry compares directly
// with layout results.
static Kb_Rect R(const QRect &r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Delivers a resize of the given size straight to the window's handler.
static void Resize_To(Widget &w, int width, int height)
{
    // The event carries the new size and the current size as the old one. sendEvent runs the
    // handler synchronously, while the widget's own geometry stays as it was. The handler's
    // globals Window_W and Window_H are what the tests then read.
    QResizeEvent ev(QSize(width, height), w.size());
    QCoreApplication::sendEvent(&w, &ev);
}

// The longest caption each page can give a key slot, from the program's own
// tables: every modifier before the longest key name, the longest
// multimedia and mouse names, the Procreate text of the most lines.
static QStringList Longest_Captions(const Widget &w)
{
    // Scans English captions over an inclusive range. The strict > keeps the first of several
    // equally long names.
    const auto longest = [&w](int first, int last) {
        QString best;
        for (int i = first; i <= last; ++i)
            if (w.BasicKey_EN[i].size() > best.size())
                best = w.BasicKey_EN[i];
        return best;
    };
    // All modifier prefixes are joined in front of the longest plain key name, from range[8] to
    // the last entry, giving the widest caption the key page can build.
    QString keys;
    for (const char *prefix : Modifier_Prefix)
        keys += QLatin1String(prefix);
    const uchar *range = w.BasicKey_Range;
    keys += longest(range[8], w.BasicKey_Count - 1);
    // The text with more line breaks wins, and between equal counts the longer one wins. Both
    // language texts of every shortcut take part.
    QString procreate;
    for (const Procreate_Shortcut &shortcut : Procreate_Shortcuts)
        for (const char *text : {shortcut.en, shortcut.cn}) {
            const QString t = QString::fromUtf8(text);
            if (t.count(QLatin1Char('\n')) > procreate.count(QLatin1Char('\n'))
                || (t.count(QLatin1Char('\n')) == procreate.count(QLatin1Char('\n')) && t.size() > procreate.size()))
                procreate = t;
        }
    // Gives four captions: keys, multimedia (range[2]..range[3]), mouse (range[6]..range[7]) and
    // the tallest Procreate text. captionsReadable rotates them across the shown slots.
    return {keys, longest(range[2], range[3]), longest(range[6], range[7]), procreate};
}

// Lays the model out as the dispatcher would see it, after a keypad reply.
static void Set_Model(const cases::Model &m)
{
    // KeyBoard_KeyNum holds keys, knobs and the laid-out variant. Cur_KeyBoard_KeyNum repeats keys
    // and knobs with the reported byte in third place, and choosesRoutine shows that both bytes
    // can steer the choice. These globals, PID and KD_Ver_Infor persist until init() resets them,
    // so tests that set an edition put it back.
    KeyBoard_KeyNum[0] = m.keys;
    KeyBoard_KeyNum[1] = m.knobs;
    KeyBoard_KeyNum[2] = m.variant;
    Cur_KeyBoard_KeyNum[0] = m.keys;
    Cur_KeyBoard_KeyNum[1] = m.knobs;
    Cur_KeyBoard_KeyNum[2] = m.reported;
    PID = m.pid;
    KD_Ver_Infor = m.edition;
}

// A worked object of layout_cases.h in a layout result.
static Kb_Rect Result_Rect(const Kb_Layout_Result &r, const QByteArray &object)
{
    // Object names follow layout_cases.h: "body", "edit", "qr", "K<n>" or "K<n>_BK". mid(1, ...)
    // strips the leading K, and for labels the trailing "_BK" as well. For example, "K24_BK" has
    // size 6, so mid(1, 2) gives "24", while "K24" uses mid(1, -1).
    if (object == "body")
        return r.body;
    if (object == "edit")
        return r.edit;
    if (object == "qr")
        return r.qr;
    const bool label = object.endsWith("_BK");
    const Kb_Slot_Op *op = r.op(object.mid(1, label ? object.size() - 4 : -1).toInt());
    // A slot with no op gives a rectangle of -1s. The comparison then prints it instead of reading
    // through a null op.
    return op ? (label ? op->label : op->button) : Kb_Rect{-1, -1, -1, -1};
}

// The same object on the live window.
static QWidget *Form_Object(Widget &w, const QByteArray &object)
{
    if (object == "body")
        return w.ui->ALL_KEY_BK;
    if (object == "edit")
        return w.ui->lineEdit;
    if (object == "qr")
        return w.ui->KB_6ADD2_QR_CODE;
    // Slot names become "pushButton_K24" or "pushButton_K24_BK". findChild returns null when no
    // child has the name, so callers verify the result.
    return w.findChild<QWidget *>(QLatin1String("pushButton_") + QLatin1String(object));
}

// The live window shows the model as the layout arithmetic draws it at the
// window's height: every slot's place, visibility and picture.
static void Verify_Drawn(Widget &w, const cases::Model &m)
{
    // The layout is computed at Window_H, the height the resize handler last stored. It must be
    // called only after the window has drawn the model at that height.
    const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(cases::Layout_Of(m)), uint(Window_H));
    QCOMPARE(R(w.ui->ALL_KEY_BK->geometry()), r.body);
    QCOMPARE(R(w.ui->lineEdit->geometry()), r.edit);
    for (const Kb_Slot_Op &op : r.ops) {
        const QByteArray name = "K" + QByteArray::number(op.slot);
        QWidget *button = Form_Object(w, name);
        auto *label = qobject_cast<QLabel *>(Form_Object(w, name + "_BK"));
        // Button and label must agree with the op on visibility. Geometry and pictures are checked
        // only for shown slots.
        QVERIFY2(button->isHidden() == op.hide, name);
        QVERIFY2(label->isHidden() == op.hide, name);
        if (op.hide)
            continue;
        QCOMPARE(R(button->geometry()), op.button);
        QCOMPARE(R(label->geometry()), op.label);
        // The pixmap must be the native picture scaled into pic_w by pic_h with its aspect kept.
        // For example, a 114x97 turn arrow in a 60 box becomes 60x51 (60 * 97 / 114 = 51.05,
        // truncated).
        const QSize native = QImage(op.picture).size();
        QVERIFY2(!native.isEmpty(), qPrintable(op.picture));
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), native.scaled(op.pic_w, op.pic_h, Qt::KeepAspectRatio));
    }
    // The QR picture is 1151x1234, so a qr_pic of 201 gives 187x201.
    QCOMPARE(w.ui->KB_6ADD2_QR_CODE->isHidden(), !r.qr_code);
    if (r.qr_code) {
        QCOMPARE(R(w.ui->KB_6ADD2_QR_CODE->geometry()), r.qr);
        QCOMPARE(w.ui->KB_6ADD2_QR_CODE->pixmap(Qt::ReturnByValue).size(),
                 QSize(1151, 1234).scaled(r.qr_pic, r.qr_pic, Qt::KeepAspectRatio));
    }
}

// The tab style the window keeps (a protected member).
struct Window_Peek : Widget
{
    // Deriving from Widget grants access to the protected Tab_Style. &Window_Peek::Tab_Style has
    // type QStyle *Widget::* because the member is declared in Widget, so it can be applied to a
    // plain Widget with .*. The struct is never instantiated.
    static QStyle *Widget::*tab_style() { return &Window_Peek::Tab_Style; }
};

class TestLayouts : public QObject
{
    Q_OBJECT

private slots:
    // Resets the globals before each test function, so the model, edition and selected key of one
    // test do not reach the next.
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
        // In these rows, 0+1 takes the newer routine from a reported byte of 10 or more (10 and
        // 200 pass, 9 does not). 4+1 with variant 0 depends on the PID, and variant 1 always gives
        // 4add2. Edition 1 picks the customer routines of 6+2 and 12+4, while edition 2 acts as 0.
        // Every combination not named falls back to 15add3.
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
            // The variant byte counts only for 4+1 and, as reported, for 0+1.
            {"9+0 any variant", 9, 0, 7, 7, 0x8840, 0, "9add0"},
            {"11+3 any variant", 11, 3, 12, 12, 0x8840, 0, "11add3"},
            {"12+4 any variant", 12, 4, 3, 3, 0x8840, 0, "12add4"},
            {"12+0 any variant", 12, 0, 11, 11, 0x8840, 0, "12add0"},
            {"16+3 any variant", 16, 3, 2, 2, 0x8840, 0, "16add3"},
            {"21+1 any variant", 21, 1, 10, 10, 0x8840, 0, "21add1"},
        };
        // Each routine is named by its suffix, and the full name gets the "Set_Keyboard_" prefix
        // here.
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
        // Arguments are narrowed to the byte and 16-bit widths the chooser takes. Row "255+255
        // unknown" uses each width's largest value.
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
        // The edit box's x equals the height in every row, and its y and height match the body's.
        // At height 12 every size drops to zero, yet body and edit still get small non-empty
        // rectangles.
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
        // K15add3 is the layout unknown models fall back to. Keys are square, knobs 1 and 2 share
        // a size, and line and column gaps are equal.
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
        // At 1006 a row holds five keys 90 apart, 80 of key and 10 of gap: 170, 260, ..., 530 =
        // 170 + 4 * 90. Rows are also 90 apart, at 150, 240 and 330. Slot 24's label sits 5 pixels
        // above its button.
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
        // The op is checked for null before it is dereferenced, so a missing slot fails cleanly.
        const Kb_Slot_Op *op = r.op(slot);
        QVERIFY(op);
        QVERIFY(!op->hide);
        QTEST(op->button, "button");
        QTEST(op->label, "label");
    }

    // Styles and pictures of every slot, and the slots left out.
    void defaultLayoutSlotKinds()
    {
        // 25 ops at 1006. Slots 1 to 15 are keys with their own numbered cap in an 80x80 box.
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
        // Each knob takes three slots: left turn, press, right turn. Only the press is Round, with
        // round_size equal to the knob size (100 or 136). Turn pictures get 60 or 81 boxes, the
        // same as their buttons in defaultLayoutSlots.
        for (const auto &k : knobs) {
            const Kb_Slot_Op *op = r.op(k.slot);
            QCOMPARE(op->style, k.style);
            QCOMPARE(op->round_size, k.round);
            QCOMPARE(op->picture, QStringLiteral(":/image/%1.png").arg(QLatin1String(k.picture)));
            QCOMPARE(op->pic_w, k.box);
            QVERIFY(op->label_style.isEmpty());
        }
        // Slot 25 exists but is hidden, and the default keypad shows no QR picture.
        QVERIFY(r.op(25)->hide);
        QVERIFY(!r.qr_code);
    }

    void styles()
    {
        // Round_Style's radius is half the size, truncated: 136 gives 68 and 135 gives 67.
        QCOMPARE(Key_Style().size(), 87);
        QCOMPARE(Round_Style(100),
                 QStringLiteral("QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:50px;color:#FFFFFF;}"));
        QVERIFY(Round_Style(136).contains(QLatin1String("border-radius:68px;")));
        QVERIFY(Round_Style(135).contains(QLatin1String("border-radius:67px;")));
    }

    void fixedControls()
    {
        // These rectangles reappear in resizeHandler, where the handler places the live controls
        // on them.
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
        // The old style is held through a QPointer, which becomes null once the QStyle object is
        // destroyed. That is how the test sees whether a resize frees the replaced style.
        auto w = support::makeWindow();
        Ui_Widget *ui = w->ui;
        QPointer<QStyle> old_style = (*w).*Window_Peek::tab_style();
        QVERIFY(dynamic_cast<CustomTabStyle *>(old_style.data()));

        // The handler stores the window size in Window_W and Window_H, and later layout calls read
        // them.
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
        // Each resize builds a new tab style. It is set on the tab bar only, so the bar's style
        // differs from the tab widget's.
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
        // The default keypad shows slots 1 to 24 and hides slots 25 to 27 with their labels.
        for (int n = 1; n <= 24; ++n)
            QVERIFY2(!w->findChild<QPushButton *>(QStringLiteral("pushButton_K%1").arg(n))->isHidden(), qPrintable(QString::number(n)));
        for (const char *name : {"pushButton_K25", "pushButton_K25_BK", "pushButton_K26", "pushButton_K26_BK",
                                 "pushButton_K27", "pushButton_K27_BK"})
            QVERIFY2(w->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);

        // A new width alone moves the controls but not the keypad.
        Resize_To(*w, 1000, 1006);
        // At width 1000 the fixed controls move and the tabs narrow. The style made at 1920 is
        // freed in turn. The keypad keeps its 1006 places, so its layout depends on height only.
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
        // At height 12 the cells have zero size. A picture scaled into a 0x0 box is a null pixmap,
        // and the handler must not fail on it.
        QCOMPARE(R(ui->pushButton_K1->geometry()), (Kb_Rect{2, 1, 0, 0}));
        QVERIFY(ui->pushButton_K1_BK->pixmap(Qt::ReturnByValue).isNull());
    }

    // The relayout gives every key its plain style; the resize frames the
    // selected key again, and the press buttons lose their round style.
    void resizeFramesSelectedKey()
    {
        auto w = support::makeWindow();
        // A key is selected before the resize, so the handler itself must reapply the yellow frame
        // after it restyles every slot.
        Select_PHY_Key = 3;
        Select_PHY_Key_Mode = 1;
        Resize_To(*w, 1600, 900);
        QVERIFY(w->ui->pushButton_K3->styleSheet().contains(QLatin1String("border:4px solid #e1e100;")));
        for (int n = 1; n <= 25; ++n) {
            if (n == 3)
                continue;
            // Every other slot, press slots included, gets the plain key style. This is why the
            // press buttons lose their round look while a key is selected.
            QCOMPARE(w->KeyButton_Group->button(n)->styleSheet(), Key_Style());
        }
        QCOMPARE(R(w->ui->pushButton_K3->geometry()), (Kb_Rect{314, 135, 72, 72}));
    }

    // A model no row names is drawn as the default keypad, and slots 26 and
    // 27 are hidden after every layout.
    void dispatcherHidesSpareSlots()
    {
        // The first resize sets Window_H to 1006. Slots 26 and 27 are then shown by hand, so
        // hiding them must come from Identify_KeyBoard_style.
        auto w = support::makeWindow();
        Resize_To(*w, 1920, 1006);
        for (const char *name : {"pushButton_K26", "pushButton_K26_BK", "pushButton_K27", "pushButton_K27_BK"})
            w->findChild<QWidget *>(QLatin1String(name))->show();
        // 7+2 is not a named model, so the dispatcher falls back to the default keypad. K15 lands
        // on its 1006 place.
        KeyBoard_KeyNum[0] = 7;
        KeyBoard_KeyNum[1] = 2;
        w->Identify_KeyBoard_style();
        for (const char *name : {"pushButton_K26", "pushButton_K26_BK", "pushButton_K27", "pushButton_K27_BK"})
            QVERIFY2(w->findChild<QWidget *>(QLatin1String(name))->isHidden(), name);
        QCOMPARE(R(w->ui->pushButton_K15->geometry()), (Kb_Rect{530, 330, 80, 80}));
    }

    // ---- every model's drawing ----

    // Each worked rectangle, from the model the dispatcher sees to the pixels
    // of the pure layout arithmetic.
    void workedRects_data()
    {
        QTest::addColumn<int>("index");
        // One row per worked rectangle. The tag names model, height and object, and the row
        // carries only the index into cases::Rects.
        for (int i = 0; i < int(std::size(cases::Rects)); ++i) {
            const cases::Rect_Case &c = cases::Rects[i];
            QTest::addRow("%s H%u %s", c.model->name, c.h, c.object) << i;
        }
    }
    void workedRects()
    {
        QFETCH(int, index);
        const cases::Rect_Case &c = cases::Rects[index];
        const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(cases::Layout_Of(*c.model)), c.h);
        QCOMPARE(Result_Rect(r, c.object), c.rect);
    }

    void workedValues_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(cases::Values)); ++i)
            QTest::addRow("%s H%u", cases::Values[i].model->name, cases::Values[i].h) << i;
    }
    void workedValues()
    {
        QFETCH(int, index);
        const cases::Values_Case &c = cases::Values[index];
        const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(cases::Layout_Of(*c.model)), c.h);
        // knob_written must be set exactly when the worked knob size is non-zero. A zero in the
        // case therefore means the layout left that knob untouched.
        QCOMPARE(r.key_width, c.key);
        QCOMPARE(r.key_height, c.key);
        const uint knobs[3] = {c.kn1, c.kn2, c.kn3};
        for (int j = 0; j < 3; ++j) {
            QCOMPARE(r.knob_written[j], knobs[j] != 0);
            QCOMPARE(r.knob[j], knobs[j]);
        }
        QCOMPARE(r.line_spacing, c.line);
        QCOMPARE(r.column_spacing, c.column);
    }

    void pressRadii_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(cases::Radii)); ++i)
            QTest::addRow("%s H%u K%d", cases::Radii[i].model->name, cases::Radii[i].h, cases::Radii[i].slot) << i;
    }
    void pressRadii()
    {
        QFETCH(int, index);
        const cases::Radius_Case &c = cases::Radii[index];
        const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(cases::Layout_Of(*c.model)), c.h);
        const Kb_Slot_Op *op = r.op(c.slot);
        QCOMPARE(op->style, Kb_Button_Style::Round);
        // The radius is checked in the generated style sheet text rather than in round_size, so
        // the formatting is covered too.
        QVERIFY(Round_Style(op->round_size).contains(QStringLiteral("border-radius:%1px;").arg(c.radius)));
        QCOMPARE(op->picture, QStringLiteral(":/image/KN_IN150x150.png"));
    }

    // Which slots each model shows and hides, and which of them are keys.
    void slotUse_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(cases::Slot_Use)); ++i)
            QTest::newRow(cases::Slot_Use[i].model->name) << i;
    }
    void slotUse()
    {
        QFETCH(int, index);
        const cases::Slots_Case &c = cases::Slot_Use[index];
        // Slot_Set turns a case's slot description into flags read by slot number. Hidden slots
        // skip the style checks, and startsWith lets key slots carry _2 caps.
        const Kb_Layout_Result r = Compute_Keyboard_Layout(Layout_Spec(cases::Layout_Of(*c.model)), 1006);
        const QVector<bool> shown = cases::Slot_Set(c.shown), keys = cases::Slot_Set(c.keys);
        QCOMPARE(r.ops.size(), 25);
        for (int n = 1; n <= 25; ++n) {
            const Kb_Slot_Op *op = r.op(n);
            QVERIFY2(op, qPrintable(QString::number(n)));
            QVERIFY2(op->hide == !shown[n], qPrintable(QStringLiteral("K%1").arg(n)));
            if (op->hide)
                continue;
            if (keys[n]) {
                QCOMPARE(op->style, Kb_Button_Style::Key);
                QVERIFY2(op->picture.startsWith(QStringLiteral(":/image/KEY%1").arg(n)), qPrintable(op->picture));
            } else {
                QVERIFY2(op->picture.startsWith(QLatin1String(":/image/KN_")), qPrintable(op->picture));
            }
        }
    }

    // The members that depart from the plain skeleton.
    void irregularMembers()
    {
        auto layout = [](const cases::Model &m, uint h) {
            return Compute_Keyboard_Layout(Layout_Spec(cases::Layout_Of(m)), h);
        };
        // 11+3: the double-width key and the short keys take their own caps,
        // scaled into squares of their width.
        const Kb_Layout_Result k11 = layout(cases::M11add3, 1006);
        // 11+3 uses its double-width cap (320x150) in a 170 box. Caps 9 to 11 (150x113) sit in
        // 80x80 squares, which scale them to 80x60.
        QCOMPARE(k11.op(7)->picture, QStringLiteral(":/image/KEY7_2.png"));
        QCOMPARE(k11.op(7)->pic_w, 170);
        QCOMPARE(k11.op(8)->picture, QStringLiteral(":/image/KEY8.png"));
        for (int n = 9; n <= 11; ++n) {
            QCOMPARE(k11.op(n)->picture, QStringLiteral(":/image/KEY%1_2.png").arg(n));
            QCOMPARE(k11.op(n)->pic_w, 80);
            QCOMPARE(k11.op(n)->pic_h, 80);
        }
        // 12+4: knob 4 on slots 13 to 15, its turn buttons in the key style.
        for (const cases::Model *m : {&cases::M12add4, &cases::M12add4_Vesk}) {
            const Kb_Layout_Result r = layout(*m, 1006);
            QCOMPARE(r.op(13)->style, Kb_Button_Style::Key);
            QCOMPARE(r.op(13)->picture, QStringLiteral(":/image/KN_LEFT114x97.png"));
            QCOMPARE(r.op(14)->style, Kb_Button_Style::Round);
            QCOMPARE(r.op(15)->style, Kb_Button_Style::Key);
            QCOMPARE(r.op(15)->picture, QStringLiteral(":/image/KN_RIGHT114x97.png"));
            for (int n : {16, 18, 19, 21, 22, 24})
                QCOMPARE(r.op(n)->style, Kb_Button_Style::None);
        }
        // 21+1: the knob's slots run backwards.
        const Kb_Layout_Result k21 = layout(cases::M21add1, 1006);
        QCOMPARE(k21.op(24)->picture, QStringLiteral(":/image/KN_LEFT114x97.png"));
        QCOMPARE(k21.op(23)->picture, QStringLiteral(":/image/KN_IN150x150.png"));
        QCOMPARE(k21.op(22)->picture, QStringLiteral(":/image/KN_RIGHT114x97.png"));
        // The five-action knob: the second turn slots show the _2 arrows.
        for (const cases::Model *m : {&cases::M0add1, &cases::M0add1_2}) {
            const Kb_Layout_Result r = layout(*m, 1006);
            const bool newer = m == &cases::M0add1_2;
            QCOMPARE(r.op(newer ? 5 : 19)->picture, QStringLiteral(":/image/KN_LEFT114x97_2.png"));
            QCOMPARE(r.op(newer ? 6 : 21)->picture, QStringLiteral(":/image/KN_RIGHT114x97_2.png"));
            QCOMPARE(r.op(newer ? 2 : 16)->style, Kb_Button_Style::None);
            QCOMPARE(r.op(newer ? 5 : 19)->style, Kb_Button_Style::None);
        }
        // The press label of knob 3 in 0+3 and 4+3 is rounded by a style of
        // its own that the style-sheet parser accepts; no other label gets one.
        QCOMPARE(layout(cases::M0add3, 1006).op(23)->label_style, QStringLiteral("QLabel{background-color: rgb(52, 52, 52);border-radius:62px;}"));
        QCOMPARE(layout(cases::M4add3, 1006).op(23)->label_style, QStringLiteral("QLabel{background-color: rgb(52, 52, 52);border-radius:55px;}"));
        // Every model in Slot_Use is checked. A label style is allowed only on slot 23 of 0+3 and
        // 4+3, and only the customer 6+2 shows the QR picture.
        for (const cases::Slots_Case &c : cases::Slot_Use) {
            const Kb_Layout_Result r = layout(*c.model, 1006);
            const bool rounded = c.model == &cases::M0add3 || c.model == &cases::M4add3;
            for (const Kb_Slot_Op &op : r.ops)
                QVERIFY2(op.label_style.isEmpty() || (rounded && op.slot == 23), c.model->name);
            // The QR picture belongs to the customer edition's 6+2 only.
            QCOMPARE(r.qr_code, c.model == &cases::M6add2_Vesk);
        }
        QCOMPARE(layout(cases::M6add2_Vesk, 1006).qr_pic, 201);
        // 1151x1234 fitted into 201x201 gives 187x201, since 201 * 1151 / 1234 = 187.5 is
        // truncated.
        QCOMPARE(Load_Scaled_Picture(QStringLiteral(":/image/VESK_KD/KH_QR_CODE_EN.png"), 201, 201).size(),
                 QSize(187, 201));
    }

    // Sound behaviour of the rounded press label: Qt takes the style sheet.
    void pressLabelStyleParses()
    {
        QLabel label;
        // Qt messages are captured while the style is applied. ensurePolished applies the sheet
        // and grab paints the label, so a parse complaint from either step would be in the log.
        support::LogCapture log;
        label.setStyleSheet(Compute_Keyboard_Layout(Layout_Spec(Kb_Layout::K0add3), 1006).op(23)->label_style);
        label.ensurePolished();
        label.grab();
        for (const QString &line : log.lines)
            QVERIFY2(!line.contains(QLatin1String("parse")), qPrintable(line));
    }

    // Every model through the resize handler on the live window, checked
    // against the worked rectangles at each height.
    void resizeDrawsEveryModel_data()
    {
        QTest::addColumn<int>("first");
        // One row per model and height; the cases of a group are adjacent.
        QSet<QString> seen;
        // Tags repeat for every object of a model at one height, and the set keeps only the first
        // index of each. The test then scans all cases with that model and height.
        for (int i = 0; i < int(std::size(cases::Rects)); ++i) {
            const cases::Rect_Case &c = cases::Rects[i];
            const QString tag = QStringLiteral("%1 H%2").arg(QLatin1String(c.model->name)).arg(c.h);
            if (seen.contains(tag))
                continue;
            seen.insert(tag);
            QTest::newRow(qPrintable(tag)) << i;
        }
    }
    void resizeDrawsEveryModel()
    {
        QFETCH(int, first);
        const cases::Model *model = cases::Rects[first].model;
        const uint h = cases::Rects[first].h;
        auto w = support::makeWindow();
        // The model globals are set before the resize, so the handler itself draws the model at
        // the case height.
        Set_Model(*model);
        Resize_To(*w, 1920, int(h));
        for (const cases::Rect_Case &c : cases::Rects) {
            if (c.model != model || c.h != h)
                continue;
            QWidget *object = Form_Object(*w, c.object);
            QVERIFY2(object, c.object);
            QCOMPARE(R(object->geometry()), c.rect);
            QVERIFY2(!object->isHidden(), c.object);
        }
        // Every slot shown or hidden as the model says, after the resize.
        for (const cases::Slots_Case &s : cases::Slot_Use) {
            if (s.model != model)
                continue;
            const QVector<bool> shown = cases::Slot_Set(s.shown);
            // Slots 26 and 27 are never in the shown set (n <= 25), so they must be hidden on
            // every model.
            for (int n = 1; n <= 27; ++n) {
                const bool on = n <= 25 && shown[n];
                QVERIFY2(Form_Object(*w, qPrintable(QStringLiteral("K%1").arg(n)))->isHidden() == !on, qPrintable(QString::number(n)));
                QVERIFY2(Form_Object(*w, qPrintable(QStringLiteral("K%1_BK").arg(n)))->isHidden() == !on, qPrintable(QString::number(n)));
            }
        }
        QCOMPARE(w->ui->KB_6ADD2_QR_CODE->isHidden(), model != &cases::M6add2_Vesk);
        // Set_Model writes the customer model's edition into the global. It is cleared here so the
        // next test starts from edition 0.
        KD_Ver_Infor = 0;
    }

    // The live window follows the keypad's reply and the chooser's pick:
    // each model drawn whole, pictures included, at the window's height; the
    // QR picture gone with its model; a selected key dropped with its slot,
    // kept while it stays.
    void switchModelsOnLiveWindow()
    {
        support::LogCapture quiet;
        auto w = support::makeWindow();
        Ui_Widget *ui = w->ui;

        // The keypad reports 21 keys and a knob.
        fakehid::Keypad &first = support::connect(*w, 21, 1, 0);
        Verify_Drawn(*w, cases::M21add1);

        // Key 10 selected, then the chooser names a model without it.
        ui->pushButton_K10->click();
        QCOMPARE(Select_PHY_Key, uchar(10));
        QVERIFY(ui->pushButton_K10->styleSheet().contains(QLatin1String("#e1e100")));
        first.unplug();
        support::tick(*w);
        fakehid::Keypad &silent = fakehid::plug();
        // This keypad does not answer the model query, so the chooser has to appear, and the test
        // expects it open after two ticks.
        silent.answersModel = false;
        support::tick(*w, 2);
        QVERIFY(!w->Model_Dialog->isHidden());
        w->Model_Dialog->buttonGroup->button(6)->click(); // 9 keys, 3 knobs
        support::tick(*w);
        QVERIFY(w->Model_Dialog->isHidden());
        Verify_Drawn(*w, cases::M9add3);
        // 9+3 has no key 10, so the selection drops to 0. The key name button reads "NULL" and the
        // editor text is emptied.
        QCOMPARE(Select_PHY_Key, uchar(0));
        QCOMPARE(ui->pushButton_SeleKey->text(), QStringLiteral("NULL"));
        QVERIFY(ui->lineEdit->toPlainText().isEmpty());

        // Key 5 selected; the next pick still has it: it stays selected and framed.
        ui->pushButton_K5->click();
        // 12+2 still has key 5, so the selection and its frame survive the switch, while key 6
        // stays plain.
        w->Model_Dialog->buttonGroup->button(1)->click(); // 12 keys, 2 knobs
        support::tick(*w);
        Verify_Drawn(*w, cases::M12add2);
        QCOMPARE(Select_PHY_Key, uchar(5));
        QVERIFY(ui->pushButton_K5->styleSheet().contains(QLatin1String("#e1e100")));
        QCOMPARE(ui->pushButton_K6->styleSheet(), Key_Style());
        silent.unplug();
        support::tick(*w);

        // The customer edition's 6+2 keypad shows its QR picture; a model
        // picked while it stays connected takes the picture away.
        KD_Ver_Infor = 1;
        fakehid::Keypad &vesk = support::connect(*w, 6, 2, 0);
        Verify_Drawn(*w, cases::M6add2_Vesk);
        QVERIFY(!ui->KB_6ADD2_QR_CODE->isHidden());
        w->Model_Dialog->buttonGroup->button(2)->click(); // 5 keys
        support::tick(*w);
        KD_Ver_Infor = 0;
        QVERIFY(ui->KB_6ADD2_QR_CODE->isHidden());
        Verify_Drawn(*w, cases::M5Key);
        vesk.unplug();
        support::tick(*w);

        // The keypad reports 11 keys and 3 knobs: the long and short keys
        // take their own caps. Then one knob of five actions, newer keypad.
        fakehid::Keypad &eleven = support::connect(*w, 11, 3, 0);
        Verify_Drawn(*w, cases::M11add3);
        eleven.unplug();
        support::tick(*w);
        // A reported byte of 10 makes 0+1 take the newer five-action layout, as in row "0+1 newer"
        // of choosesRoutine.
        support::connect(*w, 0, 1, 10);
        Verify_Drawn(*w, cases::M0add1_2);
    }

    // One model after another on the same window: a slot the new model uses
    // keeps nothing of the old one (the long and short caps of 11+3 become
    // plain keys again), and what it does not use is hidden.
    void modelAfterModelOnOneWindow()
    {
        auto w = support::makeWindow();
        Resize_To(*w, 1920, 1006);
        // Each switch draws the model whole. Verify_Drawn compares every slot, so any leftover
        // from the previous model fails here.
        for (const cases::Model *m : {&cases::M11add3, &cases::M12add3, &cases::M12add2, &cases::M16add3,
                                      &cases::M16add0, &cases::M12add4, &cases::M12add0, &cases::M0add3,
                                      &cases::M21add1}) {
            Set_Model(*m);
            w->Identify_KeyBoard_style();
            Verify_Drawn(*w, *m);
        }
        Set_Model(cases::M12add3);
        w->Identify_KeyBoard_style();
        // After 11+3 and others, slot 7's label is back to the plain 80x80 cap and slot 9 sits on
        // its plain place.
        QCOMPARE(w->ui->pushButton_K7_BK->pixmap(Qt::ReturnByValue).size(), QSize(80, 80));
        QCOMPARE(R(w->ui->pushButton_K9->geometry()), (Kb_Rect{191, 270, 80, 80}));
    }

    // The delay page open on a key the next model does not have: the key is
    // dropped and the page's boxes no longer edit it.
    void droppedKeyLeavesDelayPage()
    {
        support::LogCapture quiet;
        auto w = support::makeWindow();
        support::connect(*w, 12, 2, 10);
        // Tab 5 is the delay page. Clicking key 12 makes its spin boxes edit that key.
        w->ui->tabWidget->setCurrentIndex(5);
        w->ui->pushButton_K12->click();
        QSpinBox *box = w->findChild<QSpinBox *>(QStringLiteral("delay_spinBox_1"));
        QVERIFY(box->isEnabled());
        w->Model_Dialog->buttonGroup->button(6)->click(); // 9 keys, 3 knobs
        support::tick(*w);
        // 9+3 has no key 12, so the slot is hidden, the selection is cleared and the page's boxes
        // turn off.
        QVERIFY(w->ui->pushButton_K12->isHidden());
        QCOMPARE(Select_PHY_Key, uchar(0));
        QVERIFY(!box->isEnabled());
    }

    // Turn buttons carry the form's near-transparent style at start-up: the
    // arrow under them must show through, with only the caption on top.
    void slotButtonsSeeThrough()
    {
        auto w = support::makeWindow();
        QVERIFY(!w->ui->pushButton_K16->styleSheet().contains(QLatin1String("border-radius")));
        // Compares the window's pixels over a button with and without the button shown. A pixel
        // counts when its summed RGB change exceeds 60. The result is the changed fraction, so for
        // example 900 changed pixels of a 60x60 button give 0.25, which fails.
        const auto covered = [&w](QPushButton *button) {
            const QRect area = button->geometry();
            const QImage with = w->grab(area).toImage();
            button->hide();
            const QImage without = w->grab(area).toImage();
            button->show();
            int differ = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x) {
                    const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
                    differ += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
                }
            return double(differ) / (with.width() * with.height());
        };
        for (QPushButton *b : {w->ui->pushButton_K16, w->ui->pushButton_K18, w->ui->pushButton_K19,
                               w->ui->pushButton_K21, w->ui->pushButton_K22, w->ui->pushButton_K24})
            QVERIFY2(covered(b) < 0.25, qPrintable(b->objectName()));
        // Slots of the form's white-text style, as turn buttons of the newer
        // five-action knob.
        Set_Model(cases::M0add1_2);
        w->Identify_KeyBoard_style();
        // In the newer five-action layout these slots are turn buttons, and the arrows under them
        // must show through.
        for (QPushButton *b : {w->ui->pushButton_K2, w->ui->pushButton_K4, w->ui->pushButton_K5, w->ui->pushButton_K6})
            QVERIFY2(covered(b) < 0.25, qPrintable(b->objectName()));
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
        // These paths have no extension, so QImage has to tell the format from the file's data.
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

    // White captions stay readable wherever a slot button can write them:
    // under every pixel of the longest captions of each page, on every model
    // and from the smallest window to the largest, the picture keeps a
    // contrast of 4.5:1 with white. The caption pixels are found with the
    // pictures hidden, so a caption lost on a light picture still counts.
    void captionsReadable_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize &size : {QSize(1024, 600), QSize(1366, 768), QSize(2560, 1440)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }
    void captionsReadable()
    {
        QFETCH(QSize, size);
        support::LogCapture quiet;
        auto w = support::makeWindow();
        // The window is put in the normal state before the geometry is set, because a maximized
        // window would ignore the size. The comparison confirms the size took effect.
        w->setWindowState(Qt::WindowNoState);
        w->showNormal();
        QCoreApplication::processEvents();
        w->setGeometry(QRect(QPoint(0, 0), size));
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), size);
        const QStringList captions = Longest_Captions(*w);

        for (const cases::Slots_Case &use : cases::Slot_Use) {
            Set_Model(*use.model);
            w->Identify_KeyBoard_style();
            QList<QPushButton *> buttons;
            QList<QWidget *> pictures{w->ui->ALL_KEY_BK, w->ui->KB_6ADD2_QR_CODE};
            QRect area;
            // Collects the shown slots, their picture labels and the area they span, then blanks
            // their texts. bare is then the pictures alone, the background the captions will sit
            // on.
            for (int n = 1; n <= 25; ++n) {
                QPushButton *button = w->Key_Slot_Button(n);
                if (button->isHidden())
                    continue;
                buttons << button;
                pictures << w->findChild<QLabel *>(button->objectName() + QStringLiteral("_BK"));
                area |= button->geometry();
                button->setText(QString());
            }
            const QImage bare = w->grab(area).toImage();
            QList<QWidget *> hidden;
            // All pictures are hidden, body and QR included, so every caption is drawn over the
            // dark window and its pixels stand out from the background.
            for (QWidget *picture : pictures)
                if (!picture->isHidden()) {
                    picture->hide();
                    hidden << picture;
                }
            // worst falls to the lowest contrast met. where records model, window position and
            // colour of that pixel for the failure message.
            double worst = 21;
            QString where;
            int captionPixels = 0;
            for (int pass = 0; pass < captions.size(); ++pass) {
                // Each pass shifts the captions by one slot. After as many passes as there are
                // captions, every slot has shown every caption.
                for (int i = 0; i < buttons.size(); ++i)
                    buttons[i]->setText(captions[(i + pass) % captions.size()]);
                const QImage text = w->grab(area).toImage();
                for (int y = 0; y < text.height(); ++y)
                    for (int x = 0; x < text.width(); ++x) {
                        // A light pixel in the caption-only image is part of a caption. Its
                        // contrast is taken against the picture pixel at the same place in bare.
                        if (text.pixelColor(x, y).lightness() < 100)
                            continue;
                        ++captionPixels;
                        const double contrast = support::contrast(bare.pixelColor(x, y), Qt::white);
                        if (contrast < worst) {
                            worst = contrast;
                            where = QStringLiteral("%1 at (%2, %3) on %4")
                                        .arg(QLatin1String(use.model->name))
                                        .arg(area.x() + x)
                                        .arg(area.y() + y)
                                        .arg(bare.pixelColor(x, y).name());
                        }
                    }
            }
            // The pictures are shown again before the next model, so the next model's bare image
            // includes them.
            for (QWidget *picture : hidden)
                picture->show();
            // Ensures at least one caption pixel was found, so the contrast check was not empty.
            QVERIFY2(captionPixels > 0, use.model->name);
            QVERIFY2(worst >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(worst).arg(where)));
        }
    }

    // Key caps stand out from the dark body they sit on; the press picture is
    // a round knob (transparent corners, opaque centre).
    void picturesLook()
    {
        // Converting to ARGB32 gives every pixel an alpha channel, so alpha can be read the same
        // way whatever format the file had.
        const QImage cap = QImage(":/image/KEY1.png").convertToFormat(QImage::Format_ARGB32);
        const QColor face = cap.pixelColor(110, 110);
        QCOMPARE(face.alpha(), 255);
        QVERIFY(cap.pixelColor(75, 140).lightness() > 80);
        const QImage knob = QImage(":/image/KN_IN150x150.png").convertToFormat(QImage::Format_ARGB32);
        // Transparent corners and an opaque point below the centre mark the press picture as
        // round.
        QCOMPARE(knob.pixelColor(2, 2).alpha(), 0);
        QCOMPARE(knob.pixelColor(147, 2).alpha(), 0);
        QCOMPARE(knob.pixelColor(75, 100).alpha(), 255);
    }
};

QTEST_MAIN(TestLayouts)
#include "test_layouts.moc"
