// The main window's generated form, built on a plain widget: object tree, member
// order, texts, sheets, fonts, stacking, layouts and the English translation.
#include "core/logging.h"
#include "ui_widget.h"

#include <QApplication>
#include <QFile>
#include <QTranslator>
#include <QtTest>

#include <cstring>

namespace {

const QString YaHei = QStringLiteral("微软雅黑");

// Sheets that several objects share.
const QString KeyCapStyle = QStringLiteral(
    "QPushButton{\n    color: #FFFFFF;\n\tborder-radius: 2px;\n\tPointSize: 14px;\n\tbackground-color: rgb(60, 60, 60);\n} \n\n"
    "/**鼠标停留在按钮上的样式**/\nQPushButton::hover{\t\n    color: #FFFFFF;\n    background-color: #718093;\n    border-color: #2f3640;\n}\n\n"
    "/**鼠标按压下去的样式**/\nQPushButton::pressed,QPushButton::checked{\n    color: #FFFFFF;\n    background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #273c75, stop:1 #487eb0);\n}\n\n"
    "/**按钮失能情况下样式**/\nQPushButton::disabled{\n    color: #FFFFFF;\n    background-color: #dcdde1;\n    border-color: #dcdde1;\n}\n");
// Differs from KeyCapStyle only in its red background and in having no hover block. Of the
// swatches, only LED_color_1 is compared against it (in styleSheets); the other LED_color_ sheets
// are checked only through the palette in swatchColours.
const QString Swatch1Style = QStringLiteral(
    "QPushButton{\n    color: #FFFFFF;\n\tborder-radius: 2px;\n\tPointSize: 14px;\n\tbackground-color: rgb(255, 0, 0);\n} \n\n\n\n"
    "/**鼠标按压下去的样式**/\nQPushButton::pressed,QPushButton::checked{\n    color: #FFFFFF;\n    background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #273c75, stop:1 #487eb0);\n}\n\n"
    "/**按钮失能情况下样式**/\nQPushButton::disabled{\n    color: #FFFFFF;\n    background-color: #dcdde1;\n    border-color: #dcdde1;\n}\n");
// Sheet of the four action buttons cancel, cancel_2, Read_Configuration and download. styleSheets
// first pins its length at 653 characters, then compares each button's sheet character for
// character.
const QString ActionStyle = QStringLiteral(
    "/**正常情况下样式font: 10pt \"微软雅黑\";**/\nQPushButton{\n    color: #ffffff;\n    background-color: rgb(56, 56, 56);\n"
    "    border-color: #2f3640;\n    border-radius: 10px;\n    border-style: solid;\n    border-width: 2px;\n    padding: 5px;\n}\n\n"
    "/**鼠标停留在按钮上的样式**/\nQPushButton::hover{\t\n    color: #FFFFFF;\n    background-color: #718093;\n    border-color: #2f3640;\n}\n\n"
    "/**鼠标按压下去的样式**/\nQPushButton::pressed,QPushButton::checked{\n    color: #FFFFFF;\n    background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #273c75, stop:1 #487eb0);\n}\n\n"
    "/**按钮失能情况下样式**/\nQPushButton::disabled{\n    color: #FFFFFF;\n    background-color: #dcdde1;\n    border-color: #dcdde1;\n}\n");
// Set on each of the six tab pages tab through tab5, and compared exactly in styleSheets.
const QString PageStyle = QStringLiteral("QWidget{\n\tbackground-color: rgb(36, 36, 36);\n}");

// One Ui_Widget member: object name ("~" for a spacer), and for text-bearing
// widgets the source text and (page buttons) the point size.
struct Member
{
    // Compared with objectName() of the object the member points to. "~" is instead matched by
    // pointer against the set of spacer items, because spacers are not QObjects and have no name.
    QString name;
    // Only members with hasText are looked up by name in sourceTexts. Members added with obj
    // (layouts, pages, spin boxes, the slider, the tab widget) are checked only for name and
    // position.
    bool hasText = false;
    QString text;
    // Zero means the font size is not checked; any other value must equal QFont::pointSize() of
    // the widget.
    int points = 0;
};

// Builds the expected member list in call order. The index of an entry in m is the index of the
// pointer member of Ui_Widget it must match, so calls must follow the form's creation order
// exactly.
class Expected
{
public:
    QVector<Member> m;
    // Adds a member whose text is not checked.
    void obj(const QString &n) { m.append({n, false, QString(), 0}); }
    // Appends count spacer entries; for example, spacers(5) adds five "~" entries in a row.
    void spacers(int count)
    {
        for (int i = 0; i < count; ++i)
            obj(QStringLiteral("~"));
    }
    // pt defaults to 0, so the LED mode buttons, swatches and window objects get no size check in
    // sourceTexts.
    void txt(const QString &n, const QString &t, int pt = 0) { m.append({n, true, t, pt}); }
};

// For example, K(16) yields "pushButton_K16" and BK(16) yields "pushButton_K16_BK"; both are also
// used to build StackingOrder.
QString K(int n) { return QStringLiteral("pushButton_K%1").arg(n); }
QString BK(int n) { return QStringLiteral("pushButton_K%1_BK").arg(n); }

// Every member of the form in creation order, written out from the form's tables.
QVector<Member> expectedMembers()
{
    Expected e;
    // Literal text of the slot buttons K1 to K27 and of pushButton_SeleKey, compared as the
    // four-letter word, not as an empty or null string.
    const QString null = QStringLiteral("NULL");
    e.txt(K(1), null);
    e.txt("change", "English");
    // Creation order is not numeric: K1 and change come first, then K2 to K15 in exactly this
    // order. Reordering the list shifts every later index and fails membersInCreationOrder.
    for (int n : {2, 5, 6, 14, 7, 9, 10, 13, 11, 12, 8, 4, 3, 15})
        e.txt(K(n), null);
    // The tab widget comes before all of its pages; each page's layouts and buttons follow it
    // before the remaining window objects.
    e.obj("tabWidget");

    // Basic keys page: rows 6, 2, 4, 3, 5, 0, 1, 7.
    e.obj("tab");
    e.obj("gridLayout_11");
    e.obj("horizontalLayout_17");
    e.txt("pushButton_Ctrl", "Ctrl+", 10);
    e.txt("pushButton_Shift", "Shift+", 10);
    e.txt("pushButton_Win", "Win+", 10);
    e.txt("pushButton_Alt", "Alt+", 10);
    e.txt("pushButton_Space", "Space", 10);
    e.txt("pushButton_ADD", "＋", 14);
    e.txt("pushButton_SUB", "－", 14);
    e.txt("pushButton_MUL", "×", 14);
    e.txt("pushButton_DIV", "÷", 14);
    e.txt("pushButton_DeWen1", "><", 10);
    e.obj("horizontalLayout_13");
    e.txt("pushButton_20", "~、", 14);
    // The seventh entry uses a full-width ampersand. sourceTexts compares texts exactly, so an
    // ASCII '&' here would not match.
    const char *digits[] = {"1!", "2@", "3#", "4$", "5%", "6^", "7＆", "8*", "9("};
    // For example, i = 0 expects pushButton_NUM1 with "1!" and i = 8 expects pushButton_NUM9 with
    // "9("; NUM0 is created after NUM9 and is added separately below.
    for (int i = 0; i < 9; ++i)
        e.txt(QStringLiteral("pushButton_NUM%1").arg(i + 1), QString::fromUtf8(digits[i]), 14);
    e.txt("pushButton_NUM0", "0)", 14);
    e.txt("pushButton_SubUnd", "-_", 14);
    e.txt("pushButton_EqAdd", "=+", 14);
    e.txt("pushButton_ArrowsUp", "↑", 12);
    e.obj("horizontalLayout_15");
    // Thirteen letter keys N to Z; each button's text is its own letter, for example pushButton_Q
    // shows "Q".
    for (char c = 'N'; c <= 'Z'; ++c)
        e.txt(QStringLiteral("pushButton_") + QLatin1Char(c), QString(QLatin1Char(c)), 12);
    e.txt("pushButton_App", "▤", 24);
    e.obj("horizontalLayout_14");
    // The other thirteen letters, A to M, are created in a later row than N to Z, so the two
    // alphabet halves are split across two layouts.
    for (char c = 'A'; c <= 'M'; ++c)
        e.txt(QStringLiteral("pushButton_") + QLatin1Char(c), QString(QLatin1Char(c)), 12);
    e.txt("pushButton_ArrowsDown", "↓", 12);
    e.obj("horizontalLayout_16");
    e.txt("pushButton_TAB", "Tab", 10);
    e.txt("pushButton_CapsLock", "Caps Lock", 10);
    e.txt("pushButton_Enter", "ENTER", 10);
    e.txt("pushButton_LZ_bracket", "[{", 14);
    e.txt("pushButton_RZ_bracket", "]}", 14);
    // C++ escaping: the expected text is two characters, a backslash followed by a vertical bar.
    e.txt("pushButton_backslash", "\\|", 14);
    e.txt("pushButton_SemDwu", ";:", 20);
    e.txt("pushButton_Sd_Quo", "' \"", 18);
    e.txt("pushButton_ComLAngBra", ",<", 14);
    e.txt("pushButton_FullRAngBra", ".>", 14);
    e.txt("pushButton_SlashW", "?/", 14);
    e.obj("horizontalLayout_11");
    e.txt("pushButton_ESC", "ESC", 10);
    // F1 to F12, each showing its own name at 12 points; for example, i = 12 gives pushButton_F12
    // with "F12".
    for (int i = 1; i <= 12; ++i)
        e.txt(QStringLiteral("pushButton_F%1").arg(i), QStringLiteral("F%1").arg(i), 12);
    e.txt("pushButton_ArrowsLeft", "←", 12);
    e.obj("horizontalLayout_12");
    // The "\n" makes this a two-line key cap; the text is compared including the line break.
    e.txt("pushButton_ScrLock", "Scroll\nLock", 10);
    e.txt("pushButton_PrtScSysRq", "PrtSc\nSysRq", 10);
    e.txt("pushButton_Insert", "Insert", 10);
    e.txt("pushButton_End", "End", 10);
    e.txt("pushButton_Delete", "Delete", 10);
    e.txt("pushButton_Home", "Home", 10);
    e.txt("pushButton_PageUp", "Page\nUp", 10);
    e.txt("pushButton_PageDown", "Page\nDown", 10);
    e.txt("pushButton_Pause", "Pause\nBreak", 10);
    e.txt("pushButton_Backspace", "←Back\nspace", 10);
    e.txt("pushButton_ArrowsRight", "→", 12);
    e.obj("horizontalLayout_18");
    e.txt("pushButton_NumLock", "NumLock", 10);
    e.txt("pushButton_Enter_2", "Enter", 10);
    for (int i = 1; i <= 9; ++i)
        e.txt(QStringLiteral("pushButton_M_NUM%1").arg(i), QString::number(i), 14);
    e.txt("pushButton_M_NUM0", "0", 14);
    e.txt("pushButton_M_NUM_Dot", "▪", 14);
    e.txt("pushButton_NULL", "NULL", 10);

    // Modifier page: (2,0), (1,0), (2,1), (3,1), (0,0), (3,0), (4,1), (0,1), (4,0), (1,1).
    e.obj("tab1");
    e.obj("gridLayout_4");
    // Appends the layout, then one button per pair taken from the flat list (even index is the
    // name, the next index is the text), then an optional trailing spacer. The list must have an
    // even length, or namesTexts[i + 1] reads past its end.
    auto row = [&](const char *layout, const QStringList &namesTexts, int pt, bool spacer) {
        e.obj(layout);
        for (int i = 0; i < namesTexts.size(); i += 2)
            e.txt(namesTexts[i], namesTexts[i + 1], pt);
        if (spacer)
            e.spacers(1);
    };
    // The four-button modifier rows end with a spacer and use 9 points; the seven-button symbol
    // and F-key rows have no spacer and use 12 points.
    row("horizontalLayout_7", {"ShiftWina", "Shift+Win+", "AltShifta", "Alt+Shift+", "CtrlShifta", "Ctrl+Shift+",
                               "CtrlAlta", "Ctrl+Alt+"}, 9, true);
    row("horizontalLayout_5", {"RightShifta", "Right Shift+", "RightAlta", "Right Alt+", "RightCtrla", "Right Ctrl+",
                               "RightWina", "Right Win+"}, 9, true);
    row("horizontalLayout_21", {"spe_o", "}", "spe_p", "|", "spe_q", ":", "spe_r", "\"", "spe_s", "<", "spe_t", ">",
                                "spe_u", "?"}, 12, false);
    row("horizontalLayout_22", {"spe_u_2", "F13", "spe_u_3", "F14", "spe_u_4", "F15", "spe_u_5", "F16",
                                "spe_u_6", "F17", "spe_u_7", "F18", "spe_u_8", "F19"}, 12, false);
    row("horizontalLayout_2", {"Wina", "Win+", "Shifta", "Shift+", "Alta", "Alt+", "ctrla", "Ctrl+"}, 9, true);
    row("horizontalLayout_8", {"CtrlAltShiftWin", "Ctrl+Alt+Shift+Win+", "CtrlAltWina", "Ctrl+Alt+Win+",
                               "CtrlShiftAlta", "Ctrl+Shift+Alt+", "CtrlAlta_4", "command"}, 9, true);
    row("horizontalLayout_23", {"spe_u_9", "F20", "spe_u_10", "F21", "spe_u_11", "F22", "spe_u_12", "F23",
                                "spe_u_13", "F24"}, 12, false);
    row("horizontalLayout_19", {"spe_a", "~", "spe_b", "!", "spe_c", "@", "spe_d", "#", "spe_e", "$", "spe_f", "%",
                                "spe_g", "^"}, 12, false);
    row("horizontalLayout_9", {"CtrlAlta_3", "option", "CtrlAlta_2", "control", "CtrlAlta_6", "Right option",
                               "CtrlAlta_5", "Right command"}, 9, true);
    row("horizontalLayout_20", {"spe_h", "＆", "spe_i", "*", "spe_j", "(", "spe_k", ")", "spe_l", "-", "spe_m", "+",
                                "spe_n", "{"}, 12, false);
    // Five spacers belonging to the modifier page's grid, created after all ten rows.
    e.spacers(5);

    // Multimedia page: rows 0, 2, 1.
    e.obj("tab2");
    e.obj("gridLayout_6");
    // Multimedia buttons carry source texts only; their English forms come from the translation
    // checked in translations().
    row("horizontalLayout_10", {"after", "下一曲", "volminus_5", "停止", "before", "上一曲", "start_pause", "播放/暂停",
                                "volminus_11", "屏幕亮度+", "volminus_2", "我的电脑", "volminus_12", "屏幕亮度-"}, 10, false);
    row("horizontalLayout_25", {"volminus_7", "低音+", "volminus_14", "网页刷新", "volminus_9", "高音-", "volminus_8", "高音+",
                                "volminus_15", "网页前进", "volminus_6", "低音-", "volminus_16", "网页后退"}, 10, false);
    row("horizontalLayout_24", {"volminus", "音量-", "voladd", "音量+", "silent", "静音", "volminus_4", "打开媒体",
                                "volminus_3", "打开计算器", "volminus_10", "打开浏览器", "volminus_13", "打开邮件"}, 10, false);
    // Eight spacers of the multimedia grid follow its three rows.
    e.spacers(8);

    // RGB page.
    e.obj("tab3");
    e.obj("gridLayout");
    // Two spacers of the outer RGB grid are created before the inner gridLayout_12 that holds the
    // modes and swatches.
    e.spacers(2);
    e.obj("gridLayout_12");
    // Appends LED_Mode_i with its numbered source text; for example, mode(3) expects LED_Mode_3.
    // No point size is attached.
    auto mode = [&](int i) { e.txt(QStringLiteral("LED_Mode_%1").arg(i), QStringLiteral("LED模式%1").arg(i)); };
    // Each swatch is expected to have empty text; its colour is checked separately through the
    // palette.
    auto swatches = [&](std::initializer_list<int> ns) {
        for (int n : ns)
            e.txt(QStringLiteral("LED_color_%1").arg(n), QString(""));
    };
    // Modes and swatches are interleaved in creation order, not in grid order. The 3 + 8 + 1 + 44
    // swatch numbers listed here cover LED_color_1 to LED_color_56 once each.
    mode(2);
    swatches({22, 4, 1});
    mode(5);
    swatches({5, 50, 51, 23, 37, 36, 29, 30});
    // One spacer is created inside gridLayout_12 between the fifth-mode group and the remaining
    // modes.
    e.spacers(1);
    mode(1);
    mode(4);
    mode(3);
    swatches({15});
    mode(0);
    swatches({9, 6, 7, 2, 3, 8, 44, 10, 17, 24, 31, 38, 45, 52, 11, 13, 14, 18, 19, 20, 21, 25, 26, 27, 28,
              32, 33, 34, 35, 39, 40, 41, 42, 43, 46, 47, 48, 49, 54, 55, 56, 12, 16, 53});
    // Six trailing spacers complete the RGB page.
    e.spacers(6);

    // Mouse page.
    e.obj("tab4");
    e.obj("gridLayout_9");
    // Four spacers open the mouse page, before horizontalLayout_6 and the button grid.
    e.spacers(4);
    e.obj("horizontalLayout_6");
    e.obj("gridLayout_8");
    // Flat name/text pairs in creation order; the mouse page has sixteen buttons, all expected at
    // 10 points.
    const QStringList mouse = {"pushButton_3", "Ctrl+鼠标向下", "pushButton", "鼠标滚轮+", "mouse_middle", "鼠标中键",
                               "pushButton_5", "Shift+鼠标向下", "pushButton_8", "Alt+鼠标向上", "pushButton_7", "Alt+鼠标向下",
                               "pushButton_2", "鼠标滚轮-", "pushButton_4", "Ctrl+鼠标向上", "mouse_left", "鼠标左键",
                               "pushButton_6", "Shift+鼠标向上", "mouse_right", "鼠标右键", "Like", "点赞",
                               "LeftSwipe", "向左划屏", "RightSwipe", "向右划屏", "UpSwipe", "向上划屏", "DownSwipe", "向下划屏"};
    for (int i = 0; i < mouse.size(); i += 2)
        e.txt(mouse[i], mouse[i + 1], 10);
    e.spacers(7);

    // Delay page.
    e.obj("tab5");
    e.obj("gridLayout_14");
    e.spacers(3);
    // Appends a layout and then six spin box/button pairs. For example, first = 7 expects
    // delay_spinBox_7 and pushButton_delay_7 through delay_spinBox_12 and pushButton_delay_12.
    // With the three calls below this gives 18 spin boxes, and spinBox makes the 19 counted in
    // membersInCreationOrder.
    auto entries = [&](const char *layout, int first) {
        e.obj(layout);
        for (int n = first; n < first + 6; ++n) {
            e.obj(QStringLiteral("delay_spinBox_%1").arg(n));
            e.txt(QStringLiteral("pushButton_delay_%1").arg(n), QString(""), 10);
        }
    };
    entries("horizontalLayout", 1);
    entries("horizontalLayout_3", 7);
    // The slider row sits between the second and third delay rows in creation order; fontsAndSizes
    // places it at grid row 3.
    e.obj("horizontalLayout_4");
    e.txt("label", " 延时：", 11);
    e.obj("horizontalSlider");
    e.obj("spinBox");
    e.txt("label_2", "MS", 14);
    entries("horizontalLayout_26", 13);

    // The rest of the window.
    e.txt("pushButton_SeleKey", null);
    e.txt("Dev_Sta_Dsp", " 请连接设备！");
    e.txt("Read_Configuration", " 查看配置");
    e.txt("cancel_2", "清除全部");
    e.txt("download", " 保存配置");
    e.txt("cancel", "清除");
    // Window slot buttons K16 to K24 are created in this scattered order, after the action
    // buttons.
    for (int n : {20, 23, 16, 19, 17, 22, 21, 24, 18})
        e.txt(K(n), null);
    // One of the 91 members whose expected text is empty.
    e.txt("dowload_kuang", QString(""));
    // BK16 to BK24 show the placeholder "TextLabel", while BK1 to BK15 below are empty; this split
    // is part of the 91 empty-text count.
    for (int n : {16, 18, 19, 21, 22, 24, 17, 20, 23})
        e.txt(BK(n), "TextLabel");
    e.txt("ALL_KEY_BK", QString(""));
    e.txt("Layer1", "1");
    e.txt("Layer2", "2");
    e.txt("Layer3", "3");
    e.txt("LAYER_SELE", "层级：");
    for (int n = 1; n <= 15; ++n)
        e.txt(BK(n), QString(""));
    e.obj("lineEdit");
    e.txt("UPDATA_BT", " 点击进入  升级模式");
    e.txt("KB_6ADD2_QR_CODE", "TextLabel");
    // Slot buttons K25 to K27 and their backgrounds are created last, after the upgrade button and
    // the image label.
    for (int n : {25, 26, 27})
        e.txt(K(n), null);
    for (int n : {25, 26, 27})
        e.txt(BK(n), "TextLabel");
    return e.m;
}

// The 71 window objects, lowest first.
const QStringList StackingOrder = {
    "ALL_KEY_BK", BK(6), BK(5), BK(4), BK(2), BK(3), "KB_6ADD2_QR_CODE", "dowload_kuang", BK(12), BK(11), BK(15),
    BK(14), BK(13), BK(10), BK(9), BK(7), BK(8), BK(1), "LAYER_SELE", BK(24), BK(21), BK(19), BK(20), BK(18), BK(16),
    BK(17), K(1), "change", K(5), K(6), K(14), K(7), K(9), K(10), K(13), K(11), K(12), K(8), K(4), K(15), "tabWidget",
    "pushButton_SeleKey", "Dev_Sta_Dsp", "Read_Configuration", "cancel_2", "download", "cancel", K(19), K(21), K(24),
    K(18), K(16), "Layer1", "Layer2", "Layer3", "lineEdit", K(20), BK(22), K(22), BK(23), K(23), "UPDATA_BT", BK(25),
    K(25), BK(26), K(26), BK(27), K(27), K(17), K(3), K(2)};

// Every text the form shows, keyed by object name ("#title" for the window title,
// "#tab<i>" for tab titles).
QMap<QString, QString> formTexts(QWidget *root)
{
    QMap<QString, QString> t;
    // Keys starting with "#" hold the window title and the tab titles, which are not widget text
    // properties.
    t.insert("#title", root->windowTitle());
    auto *tabs = root->findChild<QTabWidget *>("tabWidget");
    for (int i = 0; i < tabs->count(); ++i)
        t.insert(QStringLiteral("#tab%1").arg(i), tabs->tabText(i));
    // Recursive search, so buttons inside the tab pages are included. QMap::insert overwrites, so
    // each object name keeps one entry.
    for (auto *b : root->findChildren<QAbstractButton *>())
        t.insert(b->objectName(), b->text());
    for (auto *l : root->findChildren<QLabel *>())
        t.insert(l->objectName(), l->text());
    return t;
}

// Spacers are not QObjects and cannot be found with findChildren. The function instead walks every
// layout in the tree and keeps each item whose spacerItem() is non-null; nested layouts are found
// because they are QObject children.
QSet<QSpacerItem *> allSpacers(QWidget *root)
{
    QSet<QSpacerItem *> s;
    for (auto *lay : root->findChildren<QLayout *>())
        for (int i = 0; i < lay->count(); ++i)
            if (auto *sp = lay->itemAt(i)->spacerItem())
                s.insert(sp);
    return s;
}

// Host with the two slots the window connects by name.
class Host : public QWidget
{
    Q_OBJECT
public:
    // Incremented only by the by-name slots below, so they count signal deliveries after setupUi
    // has connected them.
    int tabChanges = 0, changeClicks = 0;
public slots:
    // The slot names follow the on_<object>_<signal> pattern that setupUi connects by name.
    void on_tabWidget_currentChanged(int) { ++tabChanges; }
    void on_change_clicked() { ++changeClicks; }
};

} // namespace

// All slots share one root and one Ui_Widget, built once in initTestCase; QtTest runs the slots in
// declaration order. translations() runs last and rewrites texts and sheets before restoring them,
// so earlier slots see the form exactly as setupUi left it.
class TestForm : public QObject
{
    Q_OBJECT

    QWidget root;
    // Holds raw pointers into root's object tree; membersInCreationOrder reads these pointers as a
    // flat array.
    Ui_Widget ui;
    // Filled once from expectedMembers(); its order is the member order of Ui_Widget.
    QVector<Member> expected;

    // Recursive lookup by object name. It returns null when nothing with that name has type T; for
    // example, layouts and spacers are never found with the default T.
    template<class T = QWidget> T *obj(const QString &name) { return root.findChild<T *>(name); }

private slots:
    void initTestCase()
    {
        // The key-cap sheets carry a declaration the style engine does not know; it says so on every polish.
        Install_Message_Filter();
        // The filter is installed first so that warnings raised while setupUi polishes the widgets
        // already pass through it.
        ui.setupUi(&root);
        expected = expectedMembers();
        // 446 is the member count of Ui_Widget, also fixed by the static_assert in
        // membersInCreationOrder.
        QCOMPARE(expected.size(), 446);
    }

    // Installed again, the filter stays as it was: a message it does not
    // drop reaches the handler before it, instead of the filter passing it
    // on to itself without end.
    void messageFilterInstalledAgain()
    {
        Install_Message_Filter();
        // ignoreMessage requires this exact warning to reach the test's handler. If the filter
        // dropped it or kept passing it to itself, the slot would fail with the message not
        // received.
        QTest::ignoreMessage(QtWarningMsg, "not a warning of the form");
        qWarning("not a warning of the form");
    }

    // Member count and order, object names and the class counts of the whole form.
    void membersInCreationOrder()
    {
        // Ui_Widget must consist of 446 pointer-sized members with no other data, so the loop
        // below can read member i at byte offset i * sizeof(void *).
        static_assert(sizeof(Ui_Widget) == 446 * sizeof(void *), "one pointer member per form object");
        // Keyed by address, so a raw member pointer can be mapped back to its object without
        // dereferencing it.
        QHash<const void *, QObject *> objects;
        for (QObject *o : root.findChildren<QObject *>())
            objects.insert(o, o);
        const QSet<QSpacerItem *> spacers = allSpacers(&root);
        QCOMPARE(spacers.size(), 41);

        QMap<QString, int> classes;
        const char *raw = reinterpret_cast<const char *>(&ui);
        for (int i = 0; i < 446; ++i) {
            void *p;
            // memcpy copies the pointer bytes out of the struct instead of casting the char
            // pointer to a pointer type.
            memcpy(&p, raw + i * sizeof(void *), sizeof p);
            // "?" remains when the pointer is neither a known spacer nor a descendant of root, and
            // the message then reports the member's index.
            QString name = QStringLiteral("?");
            // The cast is used only for set lookup; the pointer is not dereferenced.
            if (spacers.contains(static_cast<QSpacerItem *>(p))) {
                name = QStringLiteral("~");
                ++classes["QSpacerItem"];
            } else if (QObject *o = objects.value(p)) {
                name = o->objectName();
                // Counts by exact class name, so the six plain QWidget entries are the tab pages,
                // and subclasses are counted under their own names.
                ++classes[o->metaObject()->className()];
            }
            QVERIFY2(name == expected[i].name,
                     qPrintable(QStringLiteral("member %1: %2, expected %3").arg(i).arg(name, expected[i].name)));
        }
        // The counts add up to 446: 312 + 31 + 19 + 1 + 1 + 1 + 6 + 26 + 8 + 41.
        const QMap<QString, int> want = {{"QPushButton", 312}, {"QLabel", 31}, {"QSpinBox", 19}, {"QSlider", 1},
                                         {"QTextEdit", 1}, {"QTabWidget", 1}, {"QWidget", 6}, {"QHBoxLayout", 26},
                                         {"QGridLayout", 8}, {"QSpacerItem", 41}};
        QCOMPARE(classes, want);
        // Nothing beyond the members: no extra buttons or labels anywhere in the tree.
        QCOMPARE(root.findChildren<QPushButton *>().size(), 312);
        QCOMPARE(root.findChildren<QLabel *>().size(), 31);
        // Of the 312 buttons, 272 are inside the tab widget, so 40 lie outside it.
        QCOMPARE(ui.tabWidget->findChildren<QPushButton *>().size(), 272);
    }

    // Every text after set-up, whitespace and look-alike characters included; page
    // buttons in their page's creation (focus) order with their point size.
    void sourceTexts()
    {
        QCOMPARE(root.windowTitle(), QStringLiteral("HALDORIC_PETITE"));
        QCOMPARE(root.objectName(), QStringLiteral("Widget"));
        const QStringList titles = {"基础按键", "Ctrl Shift Alt", "多媒体", "RGB页", "鼠标", "延时"};
        const QStringList pages = {"tab", "tab1", "tab2", "tab3", "tab4", "tab5"};
        QCOMPARE(ui.tabWidget->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(ui.tabWidget->widget(i)->objectName(), pages[i]);
            QCOMPARE(ui.tabWidget->tabText(i), titles[i]);
        }
        // texts counts members with hasText; empty counts those whose expected text is "", for
        // example the 56 swatches and 18 delay buttons.
        int texts = 0, empty = 0;
        for (const Member &m : expected) {
            if (!m.hasText)
                continue;
            QObject *o = obj<QObject>(m.name);
            QVERIFY2(o, qPrintable(m.name));
            // Reads the text through the meta-object, so buttons and labels go through the same
            // path; an object without a "text" property yields an invalid variant and an empty
            // string.
            const QString shown = o->property("text").toString();
            QVERIFY2(shown == m.text, qPrintable(m.name + ": " + shown));
            if (m.points) {
                // The cast holds because every member given a point size is a widget.
                const QFont f = static_cast<QWidget *>(o)->font();
                QVERIFY2(f.pointSize() == m.points, qPrintable(m.name));
            }
            ++texts;
            // The bool adds 1 when the expected text is empty.
            empty += m.text.isEmpty();
        }
        // 343 widget texts + title + 6 tab titles = 350, of which 91 empty.
        QCOMPARE(texts, 343);
        QCOMPARE(empty, 91);
        // The page buttons' creation order is also the focus order.
        for (const QString &page : pages) {
            QStringList chain, want;
            for (const Member &m : expected)
                if (auto *b = obj<QPushButton>(m.name); b && b->parentWidget()->objectName() == page)
                    want << m.name;
            for (QWidget *w = obj(page)->nextInFocusChain(); w != obj(page); w = w->nextInFocusChain())
                if (qobject_cast<QPushButton *>(w) && w->parentWidget()->objectName() == page)
                    chain << w->objectName();
            QCOMPARE(chain, want);
        }
    }

    void setupEndsOnMousePageWithByNameConnections()
    {
        // A separate host keeps root untouched, and Host's slots let by-name connections be
        // observed.
        Host host;
        host.setObjectName("kept");
        Ui_Widget u;
        u.setupUi(&host);
        // setupUi names the window only when it has no name yet, so the preset name survives.
        QCOMPARE(host.objectName(), QStringLiteral("kept"));
        // Set-up leaves the mouse page (index 4) current. The count of 0 shows that switching to
        // it during setupUi fired before the by-name connections were made.
        QCOMPARE(u.tabWidget->currentIndex(), 4);
        QCOMPARE(u.tabWidget->currentWidget(), u.tab4);
        QCOMPARE(host.tabChanges, 0);
        u.change->click();
        QCOMPARE(host.changeClicks, 1);
        // Moving from index 4 to 0 emits currentChanged once.
        u.tabWidget->setCurrentIndex(0);
        QCOMPARE(host.tabChanges, 1);
        u.download->click(); // no by-name slot: nothing else fires
        QCOMPARE(host.changeClicks, 1);
        // Nothing is hidden or disabled by the form (the tab widget alone hides its other pages).
        for (const Member &m : expected) {
            auto *w = host.findChild<QWidget *>(m.name);
            // Pages inside the tab widget's stack are hidden except the current one, so they are
            // skipped. isHidden() reports only explicit hiding, so widgets on those pages are
            // still checked even though the host is never shown.
            if (!w || w->parentWidget()->inherits("QStackedWidget"))
                continue;
            QVERIFY2(!w->isHidden() && w->isEnabled(), qPrintable(m.name));
            if (auto *b = qobject_cast<QPushButton *>(w))
                QVERIFY2(!b->isCheckable() && !b->isFlat(), qPrintable(m.name));
        }
    }

    void stackingOrder()
    {
        // The order of root.children() is the stacking order, lowest first; it differs from
        // creation order because set-up raises objects.
        QStringList order;
        for (QObject *o : root.children())
            if (o->isWidgetType())
                order << o->objectName();
        QCOMPARE(order, StackingOrder);
        // Creation order of the window objects shows in the focus chain.
        QStringList chain, want;
        // Focus-chain order, unlike children() order, still follows creation; only direct children
        // of root are compared.
        for (const Member &m : expected)
            if (auto *w = obj(m.name); w && w->parentWidget() == &root)
                want << m.name;
        for (QWidget *w = root.nextInFocusChain(); w != &root; w = w->nextInFocusChain())
            if (w->parentWidget() == &root)
                chain << w->objectName();
        QCOMPARE(chain, want);
    }

    void styleSheets()
    {
        // Fixing the lengths first makes a whitespace change in the constants visible before the
        // per-button comparisons run.
        QCOMPARE(KeyCapStyle.size(), 540);
        QCOMPARE(ActionStyle.size(), 653);
        QCOMPARE(root.styleSheet(), QStringLiteral("background-color: rgb(30, 30, 30);"));
        int keyCaps = 0;
        // Swatches are skipped; the remaining 272 - 56 = 216 page buttons, including modes, mouse
        // and delay buttons, must all carry KeyCapStyle.
        for (auto *b : ui.tabWidget->findChildren<QPushButton *>()) {
            if (b->objectName().startsWith("LED_color_"))
                continue;
            QVERIFY2(b->styleSheet() == KeyCapStyle, qPrintable(b->objectName()));
            ++keyCaps;
        }
        QCOMPARE(keyCaps, 216);
        QCOMPARE(ui.LED_color_1->styleSheet(), Swatch1Style);
        for (auto *b : {ui.cancel, ui.cancel_2, ui.Read_Configuration, ui.download})
            QCOMPARE(b->styleSheet(), ActionStyle);
        for (auto *p : {ui.tab, ui.tab1, ui.tab2, ui.tab3, ui.tab4, ui.tab5})
            QCOMPARE(p->styleSheet(), PageStyle);

        const QString white = "QPushButton{\n    color: #FFFFFF;\n} ";
        const QString faint = "QPushButton{\n    color: #FFFFFF;\n    background-color: rgba(67, 67, 67,5);\n} ";
        // K1 uses a three-component rgba() and a trailing newline, unlike the other slot buttons.
        QCOMPARE(obj(K(1))->styleSheet(),
                 QStringLiteral("QPushButton{\n    color: #FFFFFF;\n    background-color: rgba(67, 67, 67);\n} \n"));
        QCOMPARE(obj(K(3))->styleSheet(),
                 QStringLiteral("/*QPushButton{\n    color: #FFFFFF;\n}*/\n\nQPushButton{\n    color: #FFFFFF;\n"
                                "    background-color: rgba(67, 67, 67,5);\n}  "));
        QCOMPARE(obj(BK(3))->styleSheet(),
                 QStringLiteral("/*background-color: rgb(52, 52, 52);*/\nbackground-color: rgba(52, 52, 52,5);"));
        // K1, K3 and BK3 are compared above. For example, n = 16 expects the faint K16 sheet and
        // an opaque BK16, while n = 17 expects the translucent background on BK17.
        for (int n = 1; n <= 27; ++n) {
            if (n != 1 && n != 3)
                QCOMPARE(obj(K(n))->styleSheet(), n <= 15 ? white : faint);
            if (n != 3)
                QCOMPARE(obj(BK(n))->styleSheet(), QString(n == 17 || n == 20 ? "background-color: rgba(52, 52, 52,5);"
                                                                              : "background-color: rgb(52, 52, 52);"));
        }
        for (auto *b : {ui.Layer1, ui.Layer2, ui.Layer3})
            QCOMPARE(b->styleSheet(), white);
        QCOMPARE(ui.ALL_KEY_BK->styleSheet(),
                 QStringLiteral("QLabel\n{\n\tborder:5px solid #838383;\n    border-radius:25px;\n"
                                "\tbackground-color: rgb(52, 52, 52);\n}"));
        QCOMPARE(ui.LAYER_SELE->styleSheet(),
                 QStringLiteral("QPushButton{\n    color: #FFFFFF;\n\tbackground-color: rgba(30, 30, 30, 5);\n} "));
        QCOMPARE(ui.Dev_Sta_Dsp->styleSheet(),
                 QStringLiteral("background-color: rgb(50, 50, 50);\ncolor: rgb(255, 255, 255);"));
        QVERIFY(ui.change->styleSheet().isEmpty() && ui.pushButton_SeleKey->styleSheet().isEmpty());
        QCOMPARE(ui.label->styleSheet(), QStringLiteral("QLabel{\n    color: #FFFFFF;\n} "));
        QCOMPARE(ui.spinBox->styleSheet(), QStringLiteral("QSpinBox{\n    color: #FFFFFF;\n} "));
    }

    // The RGB page reads a swatch's colour back from its palette's button role.
    void swatchColours()
    {
        // Row n - 1 holds the expected button-role colour of LED_color_n.
        static const int rgb[56][3] = {
            {255, 0, 0}, {255, 128, 60}, {255, 255, 60}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {128, 0, 128},
            {139, 0, 0}, {255, 165, 0}, {255, 255, 150}, {125, 255, 0}, {0, 139, 139}, {0, 0, 139}, {255, 0, 255},
            {128, 0, 0}, {255, 140, 0}, {255, 215, 0}, {0, 255, 128}, {224, 255, 255}, {135, 206, 235}, {75, 0, 130},
            {255, 102, 102}, {255, 200, 100}, {255, 250, 100}, {0, 128, 0}, {0, 127, 150}, {0, 128, 128}, {230, 230, 250},
            {255, 192, 203}, {255, 200, 0}, {205, 170, 0}, {128, 128, 0}, {0, 255, 127}, {75, 0, 130}, {143, 0, 255},
            {255, 69, 0}, {255, 85, 0}, {200, 255, 0}, {128, 255, 128}, {128, 192, 192}, {173, 216, 230}, {128, 128, 192},
            {255, 255, 150}, {255, 120, 0}, {150, 150, 100}, {34, 139, 34}, {0, 100, 255}, {0, 127, 255}, {224, 176, 255},
            {255, 0, 255}, {255, 102, 0}, {150, 190, 100}, {57, 255, 20}, {0, 200, 100}, {128, 128, 192}, {200, 200, 150}};
        // Polishing applies the style sheets so that background colours show up in each palette;
        // the palette is read only after that.
        root.ensurePolished();
        auto *grid = ui.gridLayout_12;
        for (int n = 1; n <= 56; ++n) {
            auto *b = obj<QPushButton>(QStringLiteral("LED_color_%1").arg(n));
            QVERIFY(b);
            b->ensurePolished();
            const QColor want(rgb[n - 1][0], rgb[n - 1][1], rgb[n - 1][2]);
            QVERIFY2(b->palette().color(QPalette::Button) == want, qPrintable(b->objectName()));
            QVERIFY(b->text().isEmpty());
            int r, c, rs, cs;
            grid->getItemPosition(grid->indexOf(b), &r, &c, &rs, &cs);
            // Seven swatches per row below the mode row; for example, n = 8 is at column 0, row 2,
            // and n = 56 is at column 6, row 8.
            QCOMPARE(QPoint(c, r), QPoint((n - 1) % 7, 1 + (n - 1) / 7));
        }
        for (int m = 0; m < 6; ++m) {
            int r, c, rs, cs;
            // The six modes fill row 0, columns 0 to 5, above the swatches.
            grid->getItemPosition(grid->indexOf(obj(QStringLiteral("LED_Mode_%1").arg(m))), &r, &c, &rs, &cs);
            QCOMPARE(QPoint(c, r), QPoint(m, 0));
        }
        int r, c, rs, cs;
        ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(grid), &r, &c, &rs, &cs);
        QCOMPARE(QPoint(c, r), QPoint(0, 0));
        // Slot 1 is opaque grey despite its three-component rgba(); the upper slots are near-transparent.
        QCOMPARE(ui.pushButton_K1->palette().color(QPalette::Button), QColor(67, 67, 67));
        QCOMPARE(ui.pushButton_K16->palette().color(QPalette::Button), QColor(67, 67, 67, 5));
    }

    void fontsAndSizes()
    {
        // A points value of 0 skips the size check; normal additionally requires normal weight and
        // no italic.
        auto check = [](QWidget *w, const QString &family, int points, bool normal) {
            const QFont f = w->font();
            QVERIFY2(f.family() == family, qPrintable(w->objectName()));
            if (points)
                QVERIFY2(f.pointSize() == points, qPrintable(w->objectName()));
            if (normal)
                QVERIFY2(f.weight() == QFont::Normal && !f.italic(), qPrintable(w->objectName()));
        };
        // Only the family is checked for the slot buttons; their size, weight and style are left
        // open.
        for (int n = 1; n <= 27; ++n)
            check(obj(K(n)), YaHei, 0, false);
        for (auto *w : {ui.Layer1, ui.Layer2, ui.Layer3, ui.LAYER_SELE})
            check(w, YaHei, 0, false);
        check(ui.tabWidget, YaHei, 10, true);
        for (auto *w : {ui.Read_Configuration, ui.cancel_2, ui.download, ui.cancel})
            check(w, YaHei, 10, true);
        check(ui.pushButton_SeleKey, "Arial", 14, true);
        check(ui.Dev_Sta_Dsp, "Arial", 15, false);
        check(ui.dowload_kuang, "Arial", 15, false);
        check(ui.LED_Mode_0, "Arial", 10, false);
        check(ui.LED_color_56, "Arial", 10, false);
        check(ui.delay_spinBox_18, YaHei, 10, true);
        check(ui.label, YaHei, 11, true);
        check(ui.label_2, YaHei, 14, true);
        // Every basic-key button shares the family and normal weight; their point sizes were
        // checked in sourceTexts.
        for (auto *b : ui.tab->findChildren<QPushButton *>())
            check(b, YaHei, 0, true);

        QCOMPARE(root.size(), QSize(1784, 1254));
        QCOMPARE(root.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(root.locale(), QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(ui.tabWidget->geometry(), QRect(10, 307, 1087, 751));
        QCOMPARE(ui.tabWidget->tabPosition(), QTabWidget::West);
        QCOMPARE(ui.tabWidget->tabShape(), QTabWidget::Triangular);
        QCOMPARE(ui.tabWidget->elideMode(), Qt::ElideNone);
        QVERIFY(!ui.tabWidget->usesScrollButtons());
        QCOMPARE(ui.UPDATA_BT->geometry().bottom(), 2130);
        QCOMPARE(obj(K(3))->geometry(), QRect(294, 102, 112, 34));
        QCOMPARE(obj(BK(27))->geometry(), QRect(920, 210, 79, 79));
        QCOMPARE(ui.lineEdit->geometry(), QRect(160, 250, 107, 51));
        QVERIFY(!ui.lineEdit->isReadOnly());
        QCOMPARE(ui.change->minimumHeight(), 25);

        // Size policies that decide how the pages share their width.
        QCOMPARE(ui.pushButton_A->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(ui.pushButton_F12->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(ui.ctrla->minimumSize(), QSize(0, 40));
        QCOMPARE(ui.delay_spinBox_1->minimumSize(), QSize(90, 80));
        QCOMPARE(ui.delay_spinBox_1->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(ui.pushButton_delay_1->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
        QCOMPARE(ui.horizontalLayout_17->stretch(4), 6);
        QCOMPARE(ui.horizontalLayout_18->stretch(0), 4);
        QCOMPARE(ui.horizontalLayout_16->stretch(1), 4);
        QCOMPARE(ui.gridLayout_11->horizontalSpacing(), 9);
        QCOMPARE(ui.gridLayout_11->verticalSpacing(), 5);
        QCOMPARE(ui.gridLayout_8->horizontalSpacing(), 17);
        QCOMPARE(ui.horizontalLayout_11->spacing(), 2);
        int r, c, rs, cs;
        // QRect(c, r, cs, rs) packs column, row, column span and row span; pushButton_3 sits at
        // row 2, column 2 and spans two columns.
        ui.gridLayout_8->getItemPosition(ui.gridLayout_8->indexOf(ui.pushButton_3), &r, &c, &rs, &cs);
        QCOMPARE(QRect(c, r, cs, rs), QRect(2, 2, 2, 1));
        ui.gridLayout_14->getItemPosition(ui.gridLayout_14->indexOf(ui.horizontalLayout_4), &r, &c, &rs, &cs);
        QCOMPARE(QRect(c, r, cs, rs), QRect(0, 3, 1, 1));

        QCOMPARE(ui.horizontalSlider->orientation(), Qt::Horizontal);
        QVERIFY(ui.horizontalSlider->minimum() == 0 && ui.horizontalSlider->maximum() == 6000
                && ui.horizontalSlider->value() == 0);
        const auto spins = root.findChildren<QSpinBox *>();
        QCOMPARE(spins.size(), 19);
        for (auto *s : spins)
            QVERIFY2(s->minimum() == 0 && s->maximum() == 6000 && s->value() == 0 && s->suffix().isEmpty(),
                     qPrintable(s->objectName()));
    }

    // The English file turns exactly its 50 texts; the Chinese one turns nothing.
    void translations()
    {
        // The Chinese file is a 16-byte resource; it is loaded later to show that it holds no
        // messages.
        QFile cn(":/lanague_cn.qm");
        QVERIFY(cn.open(QIODevice::ReadOnly));
        QCOMPARE(cn.size(), qint64(16));

        // Snapshot of the source texts taken before any translator is installed; later snapshots
        // are compared against it.
        const QMap<QString, QString> source = formTexts(&root);
        const QMap<QString, QString> english = {
            {"Dev_Sta_Dsp", "Disconnected"}, {"Read_Configuration", "View settings"}, {"download", "Save settings"},
            {"cancel", "clear"}, {"cancel_2", "Clear All"}, {"LAYER_SELE", "LAYER:"}, {"#tab0", "BaseKeys"},
            {"#tab2", "MutiMedia"}, {"#tab3", "RGB LED"}, {"#tab4", "Mouse"}, {"#tab5", "DelaySetting"},
            {"start_pause", "Play/Pause"}, {"volminus_5", "Stop"}, {"before", "Previous track"},
            {"after", "Next track"}, {"volminus_2", "My Computer"}, {"volminus_11", "Screen brightness+"},
            {"volminus_12", "Screen brightness-"}, {"volminus_4", "Multimedia"}, {"silent", "Mute"},
            {"voladd", "Volume+"}, {"volminus", "Volume-"}, {"volminus_3", "Calculator"}, {"volminus_10", "WWW home"},
            {"volminus_13", "E-mail"}, {"volminus_7", "Bass+"}, {"volminus_6", "Bass-"}, {"volminus_8", "Treble+"},
            {"volminus_9", "Treble-"}, {"volminus_14", "WWW Pagerefresh"}, {"volminus_15", "WWW Pageforward"},
            {"volminus_16", "WWW Pageback"}, {"LED_Mode_0", "LED Mode0"}, {"LED_Mode_1", "LED Mode1"},
            {"LED_Mode_2", "LED Mode2"}, {"LED_Mode_3", "LED Mode3"}, {"LED_Mode_4", "LED Mode4"},
            {"LED_Mode_5", "LED Mode5"}, {"mouse_left", "Mouse LeftKey"}, {"mouse_middle", "Mouse Middle"},
            {"mouse_right", "Mouse Right"}, {"pushButton", "Mouse Wheel+"}, {"pushButton_2", "Mouse Wheel-"},
            {"pushButton_4", "Ctrl+Mouse Up"}, {"pushButton_3", "Ctrl+Mouse Down"}, {"pushButton_6", "Shift+Mouse Up"},
            {"pushButton_5", "Shift+Mouse Down"}, {"pushButton_8", "Alt+Mouse Up"}, {"pushButton_7", "Alt+Mouse Down"},
            {"label", "Delay:"}};
        QCOMPARE(english.size(), 50);

        QTranslator en;
        QVERIFY(en.load(":/lanague_en.qm"));
        QCoreApplication::installTranslator(&en);
        // retranslateUi is called explicitly, and the translator is removed right after the
        // snapshot so it does not affect later steps.
        ui.retranslateUi(&root);
        const QMap<QString, QString> translated = formTexts(&root);
        QCoreApplication::removeTranslator(&en);
        QMap<QString, QString> changed;
        // Only keys whose text differs from the source are kept; a key missing from the source
        // compares against an empty string.
        for (auto it = translated.cbegin(); it != translated.cend(); ++it)
            if (it.value() != source.value(it.key()))
                changed.insert(it.key(), it.value());
        QCOMPARE(changed, english);

        // Back to Chinese: every text is its source text again.
        QTranslator zh;
        QVERIFY(zh.load(":/lanague_cn.qm"));
        // An empty translator supplies no messages, so retranslating with it restores every source
        // text.
        QVERIFY(zh.isEmpty());
        QCoreApplication::installTranslator(&zh);
        ui.retranslateUi(&root);
        QCoreApplication::removeTranslator(&zh);
        QCOMPARE(formTexts(&root), source);

        // A later retranslation restores every text that code changed (the empty
        // ones included) and leaves every sheet that code set alone: the window
        // restyles many objects before it switches language.
        QHash<QWidget *, QString> sheets;
        // root plus every member found as a widget; layouts and spacers drop out because obj finds
        // only QWidgets.
        QList<QWidget *> formWidgets = {&root};
        for (const Member &m : expected)
            if (auto *w = obj(m.name))
                formWidgets << w;
        for (QWidget *w : formWidgets) {
            sheets.insert(w, w->styleSheet());
            // Overwriting every sheet and text checks that retranslateUi sets texts again but
            // never touches sheets.
            w->setStyleSheet("color: red;");
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText("#");
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText("#");
        }
        root.setWindowTitle("QUILLBOX");
        // Only texts and the window title should come back, including the empty ones overwritten
        // with "#".
        ui.retranslateUi(&root);
        QCOMPARE(formTexts(&root), source);
        for (auto it = sheets.cbegin(); it != sheets.cend(); ++it) {
            QVERIFY2(it.key()->styleSheet() == QLatin1String("color: red;"), qPrintable(it.key()->objectName()));
            // Restoring each saved sheet leaves root as setupUi built it.
            it.key()->setStyleSheet(it.value());
        }
    }
};

// Builds the application object the widgets need and runs the slots; the moc include supplies the
// meta-objects of Host and TestForm, which are declared in this file.
QTEST_MAIN(TestForm)
#include "test_form.moc"
