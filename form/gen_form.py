#!/usr/bin/env python3
"""Writes form/widget.ui, the main window's Designer form, and the translation
sources resources/lanague_en.ts and resources/lanague_cn.ts from the tables below.

Run from anywhere:  python3 form/gen_form.py
With --check it writes nothing and exits 1 when a file differs from what it would write.
The order in which objects appear in the tables is their creation order in
setupUi (and the order of the Ui_Widget members), so keep it when editing; the
build only moves each tab page's addition to right after the page's creation
(form/pages_first.cmake).
Style sheets are written notr="true" so uic sets them once in setupUi; texts
the form leaves empty are written as empty strings so retranslateUi clears them.
"""

import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "widget.ui")
TS_EN = os.path.join(HERE, "..", "resources", "lanague_en.ts")
TS_CN = os.path.join(HERE, "..", "resources", "lanague_cn.ts")

YAHEI = "微软雅黑"
ARIAL = "Arial"

# ---------------------------------------------------------------- style sheets

_KEYCAP_HEAD = ("QPushButton{\n    color: #FFFFFF;\n\tborder-radius: 2px;\n\tPointSize: 14px;\n"
                "\tbackground-color: %s;\n} \n\n")
_HOVER = ("/**鼠标停留在按钮上的样式**/\nQPushButton::hover{\t\n    color: #FFFFFF;\n"
          "    background-color: #718093;\n    border-color: #2f3640;\n}\n\n")
_PRESSED_DISABLED = (
    "/**鼠标按压下去的样式**/\nQPushButton::pressed,QPushButton::checked{\n    color: #FFFFFF;\n"
    "    background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #273c75, stop:1 #487eb0);\n"
    "}\n\n/**按钮失能情况下样式**/\nQPushButton::disabled{\n    color: #FFFFFF;\n"
    "    background-color: #dcdde1;\n    border-color: #dcdde1;\n}\n")

KEYCAP = _KEYCAP_HEAD % "rgb(60, 60, 60)" + _HOVER + _PRESSED_DISABLED


def swatch_style(rgb):
    return _KEYCAP_HEAD % ("rgb(%d, %d, %d)" % rgb) + "\n\n" + _PRESSED_DISABLED


ACTION = ("/**正常情况下样式font: 10pt \"微软雅黑\";**/\nQPushButton{\n    color: #ffffff;\n"
          "    background-color: rgb(56, 56, 56);\n    border-color: #2f3640;\n    border-radius: 10px;\n"
          "    border-style: solid;\n    border-width: 2px;\n    padding: 5px;\n}\n\n"
          + _HOVER + _PRESSED_DISABLED)
TABWIDGET = ("QPushButton{\n    color: #FFFFFF;\n\tPointSize: 19px;\n\tbackground-color: rgb(56, 56, 56);\n} \n\n"
             + _HOVER + _PRESSED_DISABLED)
PAGE = "QWidget{\n\tbackground-color: rgb(36, 36, 36);\n}"
WHITE = "QPushButton{\n    color: #FFFFFF;\n} "
NEAR_TRANSPARENT = "QPushButton{\n    color: #FFFFFF;\n    background-color: rgba(67, 67, 67,5);\n} "
SLOT_PICTURE = "background-color: rgb(52, 52, 52);"
FAINT_PICTURE = "background-color: rgba(52, 52, 52,5);"
K1_SHEET = "QPushButton{\n    color: #FFFFFF;\n    background-color: rgba(67, 67, 67);\n} \n"
K3_SHEET = ("/*QPushButton{\n    color: #FFFFFF;\n}*/\n\nQPushButton{\n    color: #FFFFFF;\n"
            "    background-color: rgba(67, 67, 67,5);\n}  ")
K3_BK_SHEET = "/*background-color: rgb(52, 52, 52);*/\nbackground-color: rgba(52, 52, 52,5);"
BANNER = "background-color: rgb(50, 50, 50);\ncolor: rgb(255, 255, 255);"
FRAME = "background-color: rgb(35, 35, 35);"
BODY = ("QLabel\n{\n\tborder:5px solid #838383;\n    border-radius:25px;\n"
        "\tbackground-color: rgb(52, 52, 52);\n}")
LAYER_CAPTION = "QPushButton{\n    color: #FFFFFF;\n\tbackground-color: rgba(30, 30, 30, 5);\n} "
TEXT_BOX = ("QTextEdit\n{\n\tcolor: rgb(255, 255, 255);\n\tborder:2px solid #838383;\n"
            "    border-radius:10px;\n\tbackground-color: rgb(52, 52, 52);\n}")
UPGRADE = "background-color: rgb(245, 238, 252);"
SPIN = "QSpinBox{\n    color: #FFFFFF;\n} "
LABEL = "QLabel{\n    color: #FFFFFF;\n} "

assert len(KEYCAP) == 540 and len(ACTION) == 653

# ------------------------------------------------------------ property values


def P(name, inner, stdset=True):
    return '<property name="%s"%s>%s</property>' % (name, "" if stdset else ' stdset="0"', inner)


def string(text, notr=False):
    if text == "":
        return "<string%s/>" % (' notr="true"' if notr else "")
    return "<string%s>%s</string>" % (' notr="true"' if notr else "", escape(text))


FORM_TEXTS = []  # every translatable text of the form, for checking the translation table


def tr(t):
    if t:
        FORM_TEXTS.append(t)
    return string(t)


def text(t):
    return P("text", tr(t))


def sheet(s):
    return P("styleSheet", string(s, notr=True))


def rect(x, y, w, h):
    return P("geometry", "<rect><x>%d</x><y>%d</y><width>%d</width><height>%d</height></rect>" % (x, y, w, h))


def size(name, w, h, stdset=True):
    return P(name, "<size><width>%d</width><height>%d</height></size>" % (w, h), stdset)


def policy(h, v):
    return P("sizePolicy", '<sizepolicy hsizetype="%s" vsizetype="%s"><horstretch>0</horstretch>'
             '<verstretch>0</verstretch></sizepolicy>' % (h, v))


def font(family, points=None, normal=False, italic=None):
    parts = ["<family>%s</family>" % escape(family)]
    if points is not None:
        parts.append("<pointsize>%d</pointsize>" % points)
    if normal:
        parts.append("<weight>50</weight>")
    if italic is not None:
        parts.append("<italic>%s</italic>" % ("true" if italic else "false"))
    if normal:
        parts.append("<bold>false</bold>")
    return P("font", "<font>%s</font>" % "".join(parts))


def number(name, n):
    return P(name, "<number>%d</number>" % n)


def enum(name, e):
    return P(name, "<enum>%s</enum>" % e)


def boolean(name, b):
    return P(name, "<bool>%s</bool>" % ("true" if b else "false"))


SLOT_FONT = font(YAHEI)
TAB_FONT = font(YAHEI, 10, normal=True)
ACTION_FONT = font(YAHEI, 10, normal=True, italic=False)
NAME_FONT = font(ARIAL, 14, normal=True, italic=False)
BANNER_FONT = font(ARIAL, 15)

# ------------------------------------------------------------------- the tree


class Widget:
    def __init__(self, cls, name, props=(), children=(), layout=None, attrs=()):
        self.cls, self.name = cls, name
        self.props, self.children, self.layout, self.attrs = list(props), list(children), layout, list(attrs)

    def xml(self, out, ind):
        out.append('%s<widget class="%s" name="%s">' % (ind, self.cls, self.name))
        for a in self.attrs:
            out.append(ind + " " + a)
        for p in self.props:
            out.append(ind + " " + p)
        if self.layout is not None:
            self.layout.xml(out, ind + " ")
        for c in self.children:
            c.xml(out, ind + " ")
        out.append(ind + "</widget>")


class Layout:
    """items: (cell, object) with cell = None for box layouts or (row, col[, rowspan, colspan])."""

    def __init__(self, cls, name, props=(), items=(), stretch=None):
        self.cls, self.name, self.props, self.items, self.stretch = cls, name, list(props), list(items), stretch

    def xml(self, out, ind):
        st = ' stretch="%s"' % ",".join(map(str, self.stretch)) if self.stretch else ""
        out.append('%s<layout class="%s" name="%s"%s>' % (ind, self.cls, self.name, st))
        for p in self.props:
            out.append(ind + " " + p)
        for cell, obj in self.items:
            if cell is None:
                out.append(ind + " <item>")
            elif len(cell) == 2:
                out.append('%s <item row="%d" column="%d">' % (ind, cell[0], cell[1]))
            else:
                out.append('%s <item row="%d" column="%d" rowspan="%d" colspan="%d">' % ((ind,) + tuple(cell)))
            obj.xml(out, ind + "  ")
            out.append(ind + " </item>")
        out.append(ind + "</layout>")


class Spacer:
    counters = {"Horizontal": 0, "Vertical": 0}

    def __init__(self, orientation, w, h, size_type="QSizePolicy::Minimum"):
        Spacer.counters[orientation] += 1
        k = Spacer.counters[orientation]
        base = "horizontalSpacer" if orientation == "Horizontal" else "verticalSpacer"
        self.name = base if k == 1 else "%s_%d" % (base, k)
        self.orientation, self.w, self.h, self.size_type = orientation, w, h, size_type

    def xml(self, out, ind):
        out.append('%s<spacer name="%s">' % (ind, self.name))
        out.append(ind + " " + enum("orientation", "Qt::" + self.orientation))
        out.append(ind + " " + enum("sizeType", self.size_type))
        out.append(ind + " " + size("sizeHint", self.w, self.h, stdset=False))
        out.append(ind + "</spacer>")


def hspacer(w=40, h=20, size_type="QSizePolicy::Minimum"):
    return Spacer("Horizontal", w, h, size_type)


def vspacer(w=20, h=40):
    return Spacer("Vertical", w, h)


def page(name, title, layout, extra=()):
    return Widget("QWidget", name, list(extra) + [sheet(PAGE)], layout=layout,
                  attrs=['<attribute name="title">%s</attribute>' % tr(title)])

# ------------------------------------------------------------- basic keys page

# (object name, text, point size) per row; row order is left to right.
BASIC_ROWS = {
    0: [("pushButton_ESC", "ESC", 10)] + [("pushButton_F%d" % i, "F%d" % i, 12) for i in range(1, 13)]
       + [("pushButton_ArrowsLeft", "←", 12)],
    1: [("pushButton_ScrLock", "Scroll\nLock", 10), ("pushButton_PrtScSysRq", "PrtSc\nSysRq", 10),
        ("pushButton_Insert", "Insert", 10), ("pushButton_End", "End", 10), ("pushButton_Delete", "Delete", 10),
        ("pushButton_Home", "Home", 10), ("pushButton_PageUp", "Page\nUp", 10),
        ("pushButton_PageDown", "Page\nDown", 10), ("pushButton_Pause", "Pause\nBreak", 10),
        ("pushButton_Backspace", "←Back\nspace", 10), ("pushButton_ArrowsRight", "→", 12)],
    2: [("pushButton_20", "~、", 14)]
       + [("pushButton_NUM%d" % (i + 1), t, 14) for i, t in
          enumerate(["1!", "2@", "3#", "4$", "5%", "6^", "7＆", "8*", "9("])]
       + [("pushButton_NUM0", "0)", 14), ("pushButton_SubUnd", "-_", 14), ("pushButton_EqAdd", "=+", 14),
          ("pushButton_ArrowsUp", "↑", 12)],
    3: [("pushButton_%s" % c, c, 12) for c in "ABCDEFGHIJKLM"] + [("pushButton_ArrowsDown", "↓", 12)],
    4: [("pushButton_%s" % c, c, 12) for c in "NOPQRSTUVWXYZ"] + [("pushButton_App", "▤", 24)],
    5: [("pushButton_TAB", "Tab", 10), ("pushButton_CapsLock", "Caps Lock", 10),
        ("pushButton_Enter", "ENTER", 10), ("pushButton_LZ_bracket", "[{", 14),
        ("pushButton_RZ_bracket", "]}", 14), ("pushButton_backslash", "\\|", 14),
        ("pushButton_SemDwu", ";:", 20), ("pushButton_Sd_Quo", "' \"", 18),
        ("pushButton_ComLAngBra", ",<", 14), ("pushButton_FullRAngBra", ".>", 14),
        ("pushButton_SlashW", "?/", 14)],
    6: [("pushButton_Ctrl", "Ctrl+", 10), ("pushButton_Shift", "Shift+", 10), ("pushButton_Win", "Win+", 10),
        ("pushButton_Alt", "Alt+", 10), ("pushButton_Space", "Space", 10), ("pushButton_ADD", "＋", 14),
        ("pushButton_SUB", "－", 14), ("pushButton_MUL", "×", 14), ("pushButton_DIV", "÷", 14),
        ("pushButton_DeWen1", "><", 10)],
    7: [("pushButton_NumLock", "NumLock", 10), ("pushButton_Enter_2", "Enter", 10)]
       + [("pushButton_M_NUM%d" % i, str(i), 14) for i in range(1, 10)]
       + [("pushButton_M_NUM0", "0", 14), ("pushButton_M_NUM_Dot", "▪", 14), ("pushButton_NULL", "NULL", 10)],
}
BASIC_STRETCH = {5: [3, 4] + [3] * 9, 6: [2, 2, 2, 2, 6, 2, 2, 2, 2, 2], 7: [4] + [3] * 13}
BASIC_ROW_ORDER = [6, 2, 4, 3, 5, 0, 1, 7]


def keycap(name, label, points, pol, extra=()):
    return Widget("QPushButton", name, [pol] + list(extra)
                  + [font(YAHEI, points, normal=True, italic=False), sheet(KEYCAP), text(label)])


def basic_page():
    items = []
    for row in BASIC_ROW_ORDER:
        buttons = []
        for name, label, pts in BASIC_ROWS[row]:
            pol = policy("Preferred", "Preferred") if name == "pushButton_F12" else policy("Ignored", "Preferred")
            buttons.append((None, keycap(name, label, pts, pol)))
        items.append(((row, 0), Layout("QHBoxLayout", "horizontalLayout_%d" % (11 + row),
                                       [number("spacing", 2)], buttons, BASIC_STRETCH.get(row))))
    grid = Layout("QGridLayout", "gridLayout_11",
                  [number("leftMargin", 9), number("horizontalSpacing", 9), number("verticalSpacing", 5)], items)
    return page("tab", "基础按键", grid, [policy("Preferred", "Preferred")])

# ------------------------------------------------------------- modifier page

MOD_ROWS = {
    (0, 0): ("horizontalLayout_2", [("Wina", "Win+"), ("Shifta", "Shift+"), ("Alta", "Alt+"), ("ctrla", "Ctrl+")]),
    (1, 0): ("horizontalLayout_5", [("RightShifta", "Right Shift+"), ("RightAlta", "Right Alt+"),
                                    ("RightCtrla", "Right Ctrl+"), ("RightWina", "Right Win+")]),
    (2, 0): ("horizontalLayout_7", [("ShiftWina", "Shift+Win+"), ("AltShifta", "Alt+Shift+"),
                                    ("CtrlShifta", "Ctrl+Shift+"), ("CtrlAlta", "Ctrl+Alt+")]),
    (3, 0): ("horizontalLayout_8", [("CtrlAltShiftWin", "Ctrl+Alt+Shift+Win+"), ("CtrlAltWina", "Ctrl+Alt+Win+"),
                                    ("CtrlShiftAlta", "Ctrl+Shift+Alt+"), ("CtrlAlta_4", "command")]),
    (4, 0): ("horizontalLayout_9", [("CtrlAlta_3", "option"), ("CtrlAlta_2", "control"),
                                    ("CtrlAlta_6", "Right option"), ("CtrlAlta_5", "Right command")]),
    (0, 1): ("horizontalLayout_19", [("spe_" + c, t) for c, t in zip("abcdefg", "~!@#$%^")]),
    (1, 1): ("horizontalLayout_20", [("spe_" + c, t) for c, t in zip("hijklmn", ["＆", "*", "(", ")", "-", "+", "{"])]),
    (2, 1): ("horizontalLayout_21", [("spe_" + c, t) for c, t in zip("opqrstu", "}|:\"<>?")]),
    (3, 1): ("horizontalLayout_22", [("spe_u_%d" % (i - 11), "F%d" % i) for i in range(13, 20)]),
    (4, 1): ("horizontalLayout_23", [("spe_u_%d" % (i - 11), "F%d" % i) for i in range(20, 25)]),
}
MOD_ORDER = [(2, 0), (1, 0), (2, 1), (3, 1), (0, 0), (3, 0), (4, 1), (0, 1), (4, 0), (1, 1)]


def modifier_page():
    items = []
    for cell in MOD_ORDER:
        lname, buttons = MOD_ROWS[cell]
        pts = 9 if cell[1] == 0 else 12
        row = [(None, keycap(n, t, pts, policy("Minimum", "Preferred"), [size("minimumSize", 0, 40)]))
               for n, t in buttons]
        if cell[1] == 0:
            row.append((None, hspacer()))
        props = [number("spacing", 6)] if lname == "horizontalLayout_2" else []
        items.append((cell, Layout("QHBoxLayout", lname, props, row)))
    for r in range(5, 10):
        items.append(((r, 0), vspacer()))
    return page("tab1", "Ctrl Shift Alt", Layout("QGridLayout", "gridLayout_4", [], items))

# ----------------------------------------------------------- multimedia page

MEDIA_ROWS = {
    0: ("horizontalLayout_10", [("after", "下一曲"), ("volminus_5", "停止"), ("before", "上一曲"),
                                ("start_pause", "播放/暂停"), ("volminus_11", "屏幕亮度+"),
                                ("volminus_2", "我的电脑"), ("volminus_12", "屏幕亮度-")]),
    1: ("horizontalLayout_24", [("volminus", "音量-"), ("voladd", "音量+"), ("silent", "静音"),
                                ("volminus_4", "打开媒体"), ("volminus_3", "打开计算器"),
                                ("volminus_10", "打开浏览器"), ("volminus_13", "打开邮件")]),
    2: ("horizontalLayout_25", [("volminus_7", "低音+"), ("volminus_14", "网页刷新"), ("volminus_9", "高音-"),
                                ("volminus_8", "高音+"), ("volminus_15", "网页前进"), ("volminus_6", "低音-"),
                                ("volminus_16", "网页后退")]),
}


def media_page():
    items = []
    for r in (0, 2, 1):
        lname, buttons = MEDIA_ROWS[r]
        row = [(None, keycap(n, t, 10, policy("Minimum", "Minimum"))) for n, t in buttons]
        items.append(((r, 0), Layout("QHBoxLayout", lname, [], row)))
    items.append(((0, 1), hspacer()))
    for r in range(3, 10):
        items.append(((r, 0), vspacer()))
    return page("tab2", "多媒体", Layout("QGridLayout", "gridLayout_6", [], items))

# ------------------------------------------------------------------ RGB page

SWATCH_RGB = [
    (255, 0, 0), (255, 128, 60), (255, 255, 60), (0, 255, 0), (0, 255, 255), (0, 0, 255), (128, 0, 128),
    (139, 0, 0), (255, 165, 0), (255, 255, 150), (125, 255, 0), (0, 139, 139), (0, 0, 139), (255, 0, 255),
    (128, 0, 0), (255, 140, 0), (255, 215, 0), (0, 255, 128), (224, 255, 255), (135, 206, 235), (75, 0, 130),
    (255, 102, 102), (255, 200, 100), (255, 250, 100), (0, 128, 0), (0, 127, 150), (0, 128, 128), (230, 230, 250),
    (255, 192, 203), (255, 200, 0), (205, 170, 0), (128, 128, 0), (0, 255, 127), (75, 0, 130), (143, 0, 255),
    (255, 69, 0), (255, 85, 0), (200, 255, 0), (128, 255, 128), (128, 192, 192), (173, 216, 230), (128, 128, 192),
    (255, 255, 150), (255, 120, 0), (150, 150, 100), (34, 139, 34), (0, 100, 255), (0, 127, 255), (224, 176, 255),
    (255, 0, 255), (255, 102, 0), (150, 190, 100), (57, 255, 20), (0, 200, 100), (128, 128, 192), (200, 200, 150),
]
assert len(SWATCH_RGB) == 56

# Creation order inside gridLayout_12: "M<n>" a mode button, "S" the 128 x 20 spacer, numbers are swatches.
RGB_ORDER = (["M2", 22, 4, 1, "M5", 5, 50, 51, 23, 37, 36, 29, 30, "S", "M1", "M4", "M3", 15, "M0",
              9, 6, 7, 2, 3, 8, 44, 10, 17, 24, 31, 38, 45, 52, 11, 13, 14]
             + list(range(18, 22)) + list(range(25, 29)) + list(range(32, 36)) + list(range(39, 44))
             + list(range(46, 50)) + [54, 55, 56, 12, 16, 53])
assert sorted(x for x in RGB_ORDER if isinstance(x, int)) == list(range(1, 57))


def rgb_page():
    inner = []
    for item in RGB_ORDER:
        if item == "S":
            inner.append(((0, 6), hspacer(128, 20)))
            continue
        common = [policy("Minimum", "Minimum"), size("minimumSize", 0, 0), font(ARIAL, 10)]
        if isinstance(item, str):
            m = int(item[1])
            w = Widget("QPushButton", "LED_Mode_%d" % m, common + [sheet(KEYCAP), text("LED模式%d" % m)])
            inner.append(((0, m), w))
        else:
            w = Widget("QPushButton", "LED_color_%d" % item,
                       common + [sheet(swatch_style(SWATCH_RGB[item - 1])), text("")])
            inner.append(((1 + (item - 1) // 7, (item - 1) % 7), w))
    grid12 = Layout("QGridLayout", "gridLayout_12", [], inner)
    items = [((1, 0), vspacer()), ((0, 2), hspacer()), ((0, 0), grid12)]
    for c in (5, 3, 7, 6, 1, 4):
        items.append(((0, c), hspacer()))
    return page("tab3", "RGB页", Layout("QGridLayout", "gridLayout", [], items))

# ---------------------------------------------------------------- mouse page

# (name, text, cell) in creation order.
MOUSE_BUTTONS = [
    ("pushButton_3", "Ctrl+鼠标向下", (2, 2, 1, 2)), ("pushButton", "鼠标滚轮+", (1, 0, 1, 2)),
    ("mouse_middle", "鼠标中键", (0, 1, 1, 2)), ("pushButton_5", "Shift+鼠标向下", (3, 2, 1, 2)),
    ("pushButton_8", "Alt+鼠标向上", (4, 0, 1, 2)), ("pushButton_7", "Alt+鼠标向下", (4, 2, 1, 2)),
    ("pushButton_2", "鼠标滚轮-", (1, 2, 1, 2)), ("pushButton_4", "Ctrl+鼠标向上", (2, 0, 1, 2)),
    ("mouse_left", "鼠标左键", (0, 0)), ("pushButton_6", "Shift+鼠标向上", (3, 0, 1, 2)),
    ("mouse_right", "鼠标右键", (0, 3)), ("Like", "点赞", (0, 4)), ("LeftSwipe", "向左划屏", (1, 4)),
    ("RightSwipe", "向右划屏", (2, 4)), ("UpSwipe", "向上划屏", (3, 4)), ("DownSwipe", "向下划屏", (4, 4)),
]


def mouse_page():
    buttons = [(cell, Widget("QPushButton", n, [policy("Minimum", "Minimum"), size("minimumSize", 0, 0),
                                                font(YAHEI, 10), sheet(KEYCAP), text(t)]))
               for n, t, cell in MOUSE_BUTTONS]
    grid8 = Layout("QGridLayout", "gridLayout_8", [number("horizontalSpacing", 17)], buttons)
    hl6 = Layout("QHBoxLayout", "horizontalLayout_6", [], [(None, grid8)])
    items = [((0, c), hspacer()) for c in (3, 1, 5, 9)]
    items.append(((0, 0), hl6))
    for cell in ("c7", "r2", "c6", "c2", "c8", "r1", "c4"):
        n = int(cell[1])
        items.append(((0, n), hspacer()) if cell[0] == "c" else ((n, 0), vspacer(20, 91)))
    return page("tab4", "鼠标", Layout("QGridLayout", "gridLayout_9", [], items))

# ---------------------------------------------------------------- delay page


def delay_entries(first):
    out = []
    for n in range(first, first + 6):
        out.append((None, Widget("QSpinBox", "delay_spinBox_%d" % n,
                                 [policy("Preferred", "Fixed"), size("minimumSize", 90, 80),
                                  font(YAHEI, 10, normal=True), sheet(SPIN), number("maximum", 6000)])))
        out.append((None, Widget("QPushButton", "pushButton_delay_%d" % n,
                                 [policy("Preferred", "Maximum"), size("minimumSize", 50, 80),
                                  font(YAHEI, 10), sheet(KEYCAP), text("")])))
    return out


def delay_page():
    single = [
        (None, Widget("QLabel", "label", [size("minimumSize", 0, 50), font(YAHEI, 11, normal=True),
                                          sheet(LABEL), text(" 延时：")])),
        (None, Widget("QSlider", "horizontalSlider", [size("minimumSize", 0, 50), number("maximum", 6000),
                                                      enum("orientation", "Qt::Horizontal")])),
        (None, Widget("QSpinBox", "spinBox", [size("minimumSize", 0, 50), font(YAHEI, 10, normal=True),
                                              sheet(SPIN), number("maximum", 6000)])),
        (None, Widget("QLabel", "label_2", [font(YAHEI, 14, normal=True), sheet(LABEL), text("MS")])),
    ]
    items = [((5, 0), vspacer(20, 133)), ((3, 1), hspacer(size_type="QSizePolicy::Expanding")),
             ((4, 0), vspacer()),
             ((0, 0, 1, 2), Layout("QHBoxLayout", "horizontalLayout", [], delay_entries(1))),
             ((1, 0, 1, 2), Layout("QHBoxLayout", "horizontalLayout_3", [], delay_entries(7))),
             ((3, 0), Layout("QHBoxLayout", "horizontalLayout_4", [], single)),
             ((2, 0, 1, 2), Layout("QHBoxLayout", "horizontalLayout_26", [], delay_entries(13)))]
    return page("tab5", "延时", Layout("QGridLayout", "gridLayout_14", [], items))

# ------------------------------------------------------------ window objects

# n: (button rect, button sheet, label rect, label sheet)
SLOTS = {
    1: ((60, 102, 111, 31), K1_SHEET, (50, 100, 111, 31), SLOT_PICTURE),
    2: ((180, 102, 111, 31), WHITE, (180, 100, 111, 31), SLOT_PICTURE),
    3: ((294, 102, 112, 34), K3_SHEET, (300, 90, 111, 31), K3_BK_SHEET),
    4: ((412, 102, 112, 34), WHITE, (410, 100, 111, 31), SLOT_PICTURE),
    5: ((530, 102, 112, 34), WHITE, (530, 100, 111, 31), SLOT_PICTURE),
    6: ((58, 136, 112, 34), WHITE, (50, 140, 111, 31), SLOT_PICTURE),
    7: ((176, 136, 112, 34), WHITE, (170, 140, 111, 31), SLOT_PICTURE),
    8: ((294, 136, 112, 34), WHITE, (290, 140, 111, 31), SLOT_PICTURE),
    9: ((412, 136, 112, 34), WHITE, (400, 140, 111, 31), SLOT_PICTURE),
    10: ((530, 136, 112, 34), WHITE, (530, 140, 111, 31), SLOT_PICTURE),
    11: ((58, 170, 112, 34), WHITE, (60, 180, 111, 31), SLOT_PICTURE),
    12: ((176, 170, 112, 34), WHITE, (180, 180, 111, 31), SLOT_PICTURE),
    13: ((294, 170, 112, 34), WHITE, (300, 180, 111, 31), SLOT_PICTURE),
    14: ((412, 170, 112, 34), WHITE, (410, 180, 111, 31), SLOT_PICTURE),
    15: ((530, 170, 112, 34), WHITE, (530, 180, 111, 31), SLOT_PICTURE),
    16: ((660, 80, 112, 34), NEAR_TRANSPARENT, (690, 50, 79, 79), SLOT_PICTURE),
    17: ((778, 80, 112, 34), NEAR_TRANSPARENT, (790, 30, 79, 79), FAINT_PICTURE),
    18: ((896, 80, 112, 34), NEAR_TRANSPARENT, (900, 40, 79, 79), SLOT_PICTURE),
    19: ((650, 130, 112, 34), NEAR_TRANSPARENT, (670, 100, 79, 79), SLOT_PICTURE),
    20: ((770, 120, 112, 34), NEAR_TRANSPARENT, (790, 90, 79, 79), FAINT_PICTURE),
    21: ((896, 131, 112, 34), NEAR_TRANSPARENT, (910, 100, 79, 79), SLOT_PICTURE),
    22: ((650, 180, 112, 34), NEAR_TRANSPARENT, (670, 160, 79, 79), SLOT_PICTURE),
    23: ((780, 180, 112, 34), NEAR_TRANSPARENT, (790, 150, 79, 79), SLOT_PICTURE),
    24: ((896, 180, 112, 34), NEAR_TRANSPARENT, (920, 170, 79, 79), SLOT_PICTURE),
    25: ((650, 230, 112, 34), NEAR_TRANSPARENT, (670, 210, 79, 79), SLOT_PICTURE),
    26: ((780, 230, 112, 34), NEAR_TRANSPARENT, (800, 210, 79, 79), SLOT_PICTURE),
    27: ((900, 230, 112, 34), NEAR_TRANSPARENT, (920, 210, 79, 79), SLOT_PICTURE),
}


def slot_button(n):
    r, s, _, _ = SLOTS[n]
    return Widget("QPushButton", "pushButton_K%d" % n, [rect(*r), SLOT_FONT, sheet(s), text("NULL")])


def slot_label(n):
    _, _, r, s = SLOTS[n]
    return Widget("QLabel", "pushButton_K%d_BK" % n, [rect(*r), sheet(s), text("" if n <= 15 else "TextLabel")])


def push(name, r, f, s, t, extra=()):
    props = [rect(*r)] + list(extra)
    if f:
        props.append(f)
    if s is not None:
        props.append(sheet(s))
    props.append(text(t))
    return Widget("QPushButton", name, props)


FIXED = {
    "change": push("change", (920, 50, 141, 28), None, None, "English", [size("minimumSize", 0, 25)]),
    "pushButton_SeleKey": push("pushButton_SeleKey", (10, 251, 112, 45), NAME_FONT, None, "NULL"),
    "Dev_Sta_Dsp": push("Dev_Sta_Dsp", (0, 0, 1461, 46), BANNER_FONT, BANNER, " 请连接设备！"),
    "Read_Configuration": push("Read_Configuration", (1276, 124, 150, 37), ACTION_FONT, ACTION, " 查看配置"),
    "cancel_2": push("cancel_2", (1081, 178, 150, 37), ACTION_FONT, ACTION, "清除全部"),
    "download": push("download", (1276, 178, 150, 37), ACTION_FONT, ACTION, " 保存配置"),
    "cancel": push("cancel", (1081, 124, 150, 37), ACTION_FONT, ACTION, "清除"),
    "dowload_kuang": push("dowload_kuang", (1060, 40, 391, 251), BANNER_FONT, FRAME, ""),
    "ALL_KEY_BK": Widget("QLabel", "ALL_KEY_BK", [rect(30, 60, 1011, 171), sheet(BODY), text("")]),
    "Layer1": push("Layer1", (150, 60, 41, 34), SLOT_FONT, WHITE, "1"),
    "Layer2": push("Layer2", (200, 60, 41, 34), SLOT_FONT, WHITE, "2"),
    "Layer3": push("Layer3", (250, 60, 41, 34), SLOT_FONT, WHITE, "3"),
    "LAYER_SELE": push("LAYER_SELE", (81, 60, 61, 34), SLOT_FONT, LAYER_CAPTION, "层级："),
    "lineEdit": Widget("QTextEdit", "lineEdit", [rect(160, 250, 107, 51), sheet(TEXT_BOX),
                                                 boolean("readOnly", False)]),
    "UPDATA_BT": push("UPDATA_BT", (30, 1150, 1731, 981), None, UPGRADE, " 点击进入  升级模式",
                      [size("iconSize", 16, 16)]),
    "KB_6ADD2_QR_CODE": Widget("QLabel", "KB_6ADD2_QR_CODE", [rect(620, 270, 81, 18), text("TextLabel")]),
}

TAB_WIDGET_PROPS = [
    rect(10, 307, 1087, 751), policy("Minimum", "Preferred"), TAB_FONT, sheet(TABWIDGET),
    enum("tabPosition", "QTabWidget::West"), enum("tabShape", "QTabWidget::Triangular"),
    number("currentIndex", 4), size("iconSize", 16, 16), enum("elideMode", "Qt::ElideNone"),
    boolean("usesScrollButtons", False), boolean("documentMode", False), boolean("tabsClosable", False),
    boolean("movable", False), boolean("tabBarAutoHide", False),
]

# Window objects in creation order; "tabWidget" stands for the tab widget with its pages.
ROOT_ORDER = (["K1", "change"] + ["K%d" % n for n in (2, 5, 6, 14, 7, 9, 10, 13, 11, 12, 8, 4, 3, 15)]
              + ["tabWidget", "pushButton_SeleKey", "Dev_Sta_Dsp", "Read_Configuration", "cancel_2", "download",
                 "cancel"]
              + ["K%d" % n for n in (20, 23, 16, 19, 17, 22, 21, 24, 18)] + ["dowload_kuang"]
              + ["K%d_BK" % n for n in (16, 18, 19, 21, 22, 24, 17, 20, 23)]
              + ["ALL_KEY_BK", "Layer1", "Layer2", "Layer3", "LAYER_SELE"]
              + ["K%d_BK" % n for n in range(1, 16)]
              + ["lineEdit", "UPDATA_BT", "KB_6ADD2_QR_CODE", "K25", "K26", "K27", "K25_BK", "K26_BK", "K27_BK"])

# Raise sequence, bottom first.
ZORDER = (["ALL_KEY_BK"] + ["K%d_BK" % n for n in (6, 5, 4, 2, 3)] + ["KB_6ADD2_QR_CODE", "dowload_kuang"]
          + ["K%d_BK" % n for n in (12, 11, 15, 14, 13, 10, 9, 7, 8, 1)] + ["LAYER_SELE"]
          + ["K%d_BK" % n for n in (24, 21, 19, 20, 18, 16, 17)] + ["K1", "change"]
          + ["K%d" % n for n in (5, 6, 14, 7, 9, 10, 13, 11, 12, 8, 4, 15)]
          + ["tabWidget", "pushButton_SeleKey", "Dev_Sta_Dsp", "Read_Configuration", "cancel_2", "download",
             "cancel"]
          + ["K%d" % n for n in (19, 21, 24, 18, 16)] + ["Layer1", "Layer2", "Layer3", "lineEdit", "K20",
                                                          "K22_BK", "K22", "K23_BK", "K23", "UPDATA_BT"]
          + ["K25_BK", "K25", "K26_BK", "K26", "K27_BK", "K27", "K17", "K3", "K2"])


def object_name(key):
    return "pushButton_" + key if key.startswith("K") and key[1:2].isdigit() else key


def root_child(key):
    if key == "tabWidget":
        return Widget("QTabWidget", "tabWidget", TAB_WIDGET_PROPS,
                      [basic_page(), modifier_page(), media_page(), rgb_page(), mouse_page(), delay_page()])
    if key[:1] == "K" and key[1:2].isdigit():
        return slot_label(int(key[1:-3])) if key.endswith("_BK") else slot_button(int(key[1:]))
    return FIXED[key]


def build():
    assert len(ROOT_ORDER) == 71 and len(set(ROOT_ORDER)) == 71
    assert sorted(ZORDER) == sorted(ROOT_ORDER)
    children = [root_child(k) for k in ROOT_ORDER]
    root = Widget("QWidget", "Widget", [
        rect(0, 0, 1784, 1254), policy("Preferred", "Fixed"),
        P("windowTitle", tr("HALDORIC_PETITE")), sheet("background-color: rgb(30, 30, 30);"),
        P("locale", '<locale language="Chinese" country="China"/>'),
    ], children)
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<ui version="4.0">', " <class>Widget</class>"]
    root.xml(out, " ")
    # zorder elements belong inside the root widget, after its children.
    closing = out.pop()
    for k in ZORDER:
        out.append("  <zorder>%s</zorder>" % object_name(k))
    out.append(closing)
    out += [" <resources/>", " <connections/>", "</ui>", ""]
    return "\n".join(out)


# ------------------------------------------------------------ translations

# The English file: (source text, English), each serving exactly one form text.
ENGLISH = [
    (" 请连接设备！", "Disconnected"), (" 查看配置", "View settings"), (" 保存配置", "Save settings"),
    ("清除", "clear"), ("清除全部", "Clear All"), ("层级：", "LAYER:"),
    ("基础按键", "BaseKeys"), ("多媒体", "MutiMedia"), ("RGB页", "RGB LED"), ("鼠标", "Mouse"),
    ("延时", "DelaySetting"),
    ("播放/暂停", "Play/Pause"), ("停止", "Stop"), ("上一曲", "Previous track"), ("下一曲", "Next track"),
    ("我的电脑", "My Computer"), ("屏幕亮度+", "Screen brightness+"), ("屏幕亮度-", "Screen brightness-"),
    ("打开媒体", "Multimedia"), ("静音", "Mute"), ("音量+", "Volume+"), ("音量-", "Volume-"),
    ("打开计算器", "Calculator"), ("打开浏览器", "WWW home"), ("打开邮件", "E-mail"),
    ("低音+", "Bass+"), ("低音-", "Bass-"), ("高音+", "Treble+"), ("高音-", "Treble-"),
    ("网页刷新", "WWW Pagerefresh"), ("网页前进", "WWW Pageforward"), ("网页后退", "WWW Pageback"),
] + [("LED模式%d" % i, "LED Mode%d" % i) for i in range(6)] + [
    ("鼠标左键", "Mouse LeftKey"), ("鼠标中键", "Mouse Middle"), ("鼠标右键", "Mouse Right"),
    ("鼠标滚轮+", "Mouse Wheel+"), ("鼠标滚轮-", "Mouse Wheel-"),
    ("Ctrl+鼠标向上", "Ctrl+Mouse Up"), ("Ctrl+鼠标向下", "Ctrl+Mouse Down"),
    ("Shift+鼠标向上", "Shift+Mouse Up"), ("Shift+鼠标向下", "Shift+Mouse Down"),
    ("Alt+鼠标向上", "Alt+Mouse Up"), ("Alt+鼠标向下", "Alt+Mouse Down"),
    (" 延时：", "Delay:"),
]


def ts_file(language, messages):
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
           '<TS version="2.1"%s>' % (' language="%s"' % language if language else "")]
    if messages:
        out.append("<context>")
        out.append("    <name>Widget</name>")
        for src, dst in messages:
            out += ["    <message>", "        <source>%s</source>" % escape(src),
                    "        <translation>%s</translation>" % escape(dst), "    </message>"]
        out.append("</context>")
    out += ["</TS>", ""]
    return "\n".join(out)


def write(path, data, check):
    if check:
        try:
            with open(path, encoding="utf-8", newline="") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            print("out of date: %s" % os.path.normpath(path))
        return same
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(data)
    return True


def main():
    data = build()
    assert len(ENGLISH) == 50
    for src, _ in ENGLISH:
        assert FORM_TEXTS.count(src) == 1, src
    check = "--check" in sys.argv[1:]
    ok = write(OUT, data, check)
    ok &= write(TS_EN, ts_file("en_US", ENGLISH), check)
    # The Chinese file carries no messages and no language: lrelease makes it the bare header.
    ok &= write(TS_CN, ts_file(None, []), check)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
