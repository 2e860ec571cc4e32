/*
 * Holds the byte rules of the delay, RGB and Procreate pages: delays read from and written to a
 * key record, the text and colour of a delay label, colours parsed from swatch style sheets, the
 * packed LED byte of older keypads, and where a newer keypad's LED settings came from. That last
 * part is one file-local array of three layer states. The mark, note, known and saved functions
 * all share it, and Led_Store_Reply consults it so that a reply keeps the user's unsaved changes.
 * Each Procreate shortcut pairs two captions with one to three key codes. Procreate_Value packs
 * them into a button property, and Write_Procreate_Codes unpacks them into a record.
 */
#include "pages.h"

#include "core/reports.h"
#include "editor/captions.h"
#include "editor/records.h"

#include <QList>
#include <QRegularExpression>

#include <cstring>

// ---- delays --------------------------------------------------------------

int Entry_Delay(const uchar *rec, int k)
{
    // The high byte comes first. For k=1 this reads bytes 9 and 10, so 0x01, 0x2C gives 300 ms.
    // Callers pass k in 0..17.
    return (rec[6 + 3 * k] << 8) | rec[7 + 3 * k];
}

void Set_Entry_Delay(uchar *rec, int k, int ms)
{
    // Only the low 16 bits are stored, so 70000 ms is kept as 70000 & 0xFFFF = 4464.
    rec[6 + 3 * k] = uchar((ms >> 8) & 0xFF);
    rec[7 + 3 * k] = uchar(ms & 0xFF);
}

int Entry_Delay_Shown(int k, int stored)
{
    // A stored 20 shows as 50 for k=3 but as 20 for k=0. A stored 50 is not above the floor, so it
    // takes the floor, which is the same value.
    return (k == 0 || stored > DELAY_ENTRY_FLOOR) ? stored : DELAY_ENTRY_FLOOR;
}

int Single_Delay(const uchar *rec)
{
    // The low byte comes first here, unlike the entry delays: bytes 0x2C, 0x01 give 300 ms.
    return rec[4] | rec[5] << 8;
}

void Set_Single_Delay(uchar *rec, int ms, uchar mode)
{
    rec[4] = uchar(ms & 0xFF);
    rec[5] = uchar((ms >> 8) & 0xFF);
    // Writing a delay also stamps the record with the page's action type.
    rec[3] = mode;
}

const char *const DELAY_LABEL_KEY_STYLE = "color: rgb(0, 255, 0);";
const char *const DELAY_LABEL_EMPTY_STYLE = "color: rgb(255, 0, 0);";

Delay_Label Delay_Entry_Label(uchar code, const uchar *codes, const QString *captions)
{
    Delay_Label label;
    // An empty entry keeps filled false, so its label takes the empty style.
    if (code == 0) {
        label.text = QStringLiteral("NULL");
        return label;
    }
    // An entry that holds a code shows it as held; a code with no name shows
    // none, never the name an earlier key left on the label.
    label.filled = true;
    // Codes up to 0xF0 are looked up in the key table. Codes 0xF1..0xF8 take a prefix by code -
    // 0xF1, so 0xF3 uses index 2. Above 0xF8 the label is filled but has no text.
    if (code <= 0xF0) {
        // Plain keys only: a code also used by a modifier or multimedia entry
        // must name the key.
        for (int i = 112; i < 224; ++i) {
            // The first index in 112..223 holding the code wins.
            if (codes[i] == code) {
                label.text = captions[i];
                break;
            }
        }
    } else if (code <= 0xF8) {
        label.text = QString::fromLatin1(Modifier_Prefix[code - 0xF1]);
    }
    return label;
}

// ---- LEDs ----------------------------------------------------------------

const char *const LED_MODE_SELECTED_STYLE = "color: #000000; background-color: white;";
const char *const LED_MODE_UNSELECTED_STYLE = "color: #FFFFFF; background-color: rgb(60, 60, 60);";

QString Led_Tint_Style(const QColor &color)
{
    // The hover and pressed shades are the base colour darkened to 110% and 120%.
    return QStringLiteral("QPushButton {   background-color: %1;   color: white;   border-radius: 5px;   "
                          "padding: 10px;}QPushButton:hover {   background-color: %2;}QPushButton:pressed {   "
                          "background-color: %3;}")
        .arg(color.name(), color.darker(110).name(), color.darker(120).name());
}

QColor Swatch_Color(const QString &styleSheet)
{
    // Both patterns are static, so they are compiled once for all calls.
    static const QRegularExpression background(
        QStringLiteral("background-color\\s*:\\s*([^;}]+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rgb(
        QStringLiteral("^rgb\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the first background-color declaration counts, and its value runs up to the next ';' or
    // '}'.
    const QRegularExpressionMatch found = background.match(styleSheet);
    if (!found.hasMatch())
        return QColor();
    const QString value = found.captured(1).trimmed();
    const QRegularExpressionMatch parts = rgb.match(value);
    if (parts.hasMatch()) {
        const int r = parts.captured(1).toInt(), g = parts.captured(2).toInt(), b = parts.captured(3).toInt();
        // The digits cannot be negative, so only the upper bound needs checking. "rgb(300, 0, 0)"
        // gives an invalid colour.
        if (r > 255 || g > 255 || b > 255)
            return QColor();
        return QColor(r, g, b);
    }
    return QColor(value); // "#rrggbb" or a colour name; invalid otherwise
}

uchar Merge_Led_Byte(uchar current, uchar code)
{
    // A code of 0x10 or more replaces the colour nibble and keeps the mode. A smaller code
    // replaces the mode and keeps the colour. With current 0x32, code 0x50 gives 0x52 and code
    // 0x04 gives 0x34.
    uchar v = code >= 0x10 ? uchar((current & 0x0F) | code) : uchar((current & 0xF0) | code);
    // A result with no colour nibble gets colour 5: current 0x00 with code 0x03 gives 0x53.
    if (v < 0x10)
        v |= 0x50;
    return v;
}

QString Led_Byte_Text(uchar ledByte, const QString *colourNames, const QString *modeNames, bool withColour)
{
    // From 0x34, mode 4 and colour 3 give modeNames[4] + "   " + colourNames[2]. A colour of 0 or
    // above 7 adds no name.
    const int mode = ledByte & 0x0F;
    const int colour = ledByte >> 4;
    QString text = mode <= 5 ? modeNames[mode] : QString();
    text += QStringLiteral("   ");
    if (withColour && colour >= 1 && colour <= 7)
        text += colourNames[colour - 1];
    return text;
}

int Led_Record_Mode(const uchar *ledRecord)
{
    const int mode = ledRecord[11] & 0x0F;
    // Both tests must hold. A record starting 0xFE whose byte 11 is 0x37 holds mode 7, so the
    // result is -1.
    return ledRecord[0] == 0xFE && mode <= 5 ? mode : -1;
}

namespace {
// Led_Layers_Unmark clears only read. Led_Layer_Saved clears only modeSet and coloured.
struct Led_Layer_Source
{
    bool read = false;    // from the connected keypad
    bool modeSet = false; // by the user, not saved yet
    quint16 coloured = 0; // keys 1..16 the user coloured, not saved yet (bit key-1)
};
// Indexed by layer 0..2. Every function checks Led_Layer_Valid first, so other layers are ignored
// or reported false.
Led_Layer_Source Led_Sources[3];

bool Led_Layer_Valid(int layer) { return layer >= 0 && layer < 3; }
} // namespace

void Led_Layer_Mark(int layer)
{
    if (Led_Layer_Valid(layer))
        Led_Sources[layer].read = true;
}

bool Led_Layer_Marked(int layer)
{
    return Led_Layer_Valid(layer) && Led_Sources[layer].read;
}

void Led_Layers_Forget()
{
    for (Led_Layer_Source &source : Led_Sources)
        source = Led_Layer_Source();
}

void Led_Changes_Forget()
{
    // Goes through Led_Layer_Saved, so the read flags are left alone.
    for (int layer = 0; layer < 3; ++layer)
        Led_Layer_Saved(layer);
}

void Led_Layers_Unmark()
{
    for (Led_Layer_Source &source : Led_Sources)
        source.read = false;
}

void Led_Note_Colour(int layer, int key)
{
    // Key 3 sets bit 2 (0x0004). Keys outside 1..16 change nothing.
    if (Led_Layer_Valid(layer) && key >= 1 && key <= 16)
        Led_Sources[layer].coloured |= quint16(1u << (key - 1));
}

void Led_Note_Mode(int layer)
{
    if (Led_Layer_Valid(layer))
        Led_Sources[layer].modeSet = true;
}

bool Led_Layer_Changed(int layer)
{
    return Led_Layer_Valid(layer) && (Led_Sources[layer].modeSet || Led_Sources[layer].coloured);
}

bool Led_Mode_Known(int layer)
{
    return Led_Layer_Valid(layer) && (Led_Sources[layer].read || Led_Sources[layer].modeSet);
}

bool Led_Colour_Known(int layer, int key)
{
    // A layer that was read makes all 16 of its keys known. Otherwise only the keys the user
    // coloured are known.
    return Led_Layer_Valid(layer) && key >= 1 && key <= 16
           && (Led_Sources[layer].read || (Led_Sources[layer].coloured & (1u << (key - 1))));
}

void Led_Layer_Saved(int layer)
{
    if (Led_Layer_Valid(layer)) {
        Led_Sources[layer].modeSet = false;
        Led_Sources[layer].coloured = 0;
    }
}

void Led_Store_Reply(int layer, const uchar *reply, uchar *modes, uchar *colors)
{
    if (!Led_Layer_Valid(layer))
        return;
    const Led_Layer_Source &source = Led_Sources[layer];
    // Copies the layer's 48 colour bytes (16 keys of 3) and its mode before Store_Led_Reply writes
    // the reply.
    uchar keptColours[48];
    memcpy(keptColours, colors + layer * 48, sizeof keptColours);
    const uchar keptMode = modes[layer];
    Store_Led_Reply(uchar(layer), reply, modes, colors);
    // Puts back only what the user set and has not saved. A coloured mask of 0x0005 restores keys
    // 1 and 3, which are bytes 0..2 and 6..8 of the layer's block.
    if (source.modeSet)
        modes[layer] = keptMode;
    for (int key = 1; key <= 16; ++key) {
        if (source.coloured & (1u << (key - 1)))
            memcpy(colors + layer * 48 + (key - 1) * 3, keptColours + (key - 1) * 3, 3);
    }
    // Marking comes after the restore, so from here on Led_Mode_Known and Led_Colour_Known report
    // the whole layer as known.
    Led_Layer_Mark(layer);
}

// ---- Procreate shortcuts -------------------------------------------------

const Procreate_Shortcut Procreate_Shortcuts[PROCREATE_SHORTCUT_COUNT] = {
    {"QuickMenu", "速选菜单", 1, {0x2C}},
    {"Debug\n Commands", "调试命令", 1, {0x35}},
    {"Activate\n Brush Tool", "激活\n绘画工具", 1, {0x05}},
    {"Open\n Color Panel", "打开\n色彩面板", 1, {0x06}},
    {"Activate\n Eraser Tool", "激活\n擦除工具", 1, {0x3E}},
    {"Open\n Layers Panel", "打开\n图层列表", 1, {0x0F}},
    {"Enter\n Selection\n Mode", "进入\n选取模式", 1, {0x16}},
    {"Enter\n Transform\n Mode", "进入\n变形模式", 1, {0x19}},
    {"Switch \nBetween Previous\n and Current Color", "先前和当前\n颜色切换", 1, {0x1B}},
    {"Color\n Pick (Alt)", "吸色Alt", 1, {0xF3}},
    {"Color Pick\n M (iOS 17)", "吸色\nM(IOS17)", 1, {0x10}},
    {"Clear\n Selected Layer", "清除\n所选图层", 2, {0xF4, 0x2A}},
    {"Toggle\n Full Screen\n Mode", "开/关\n 全屏模式", 2, {0xF4, 0x27}},
    {"Toggle\n Perspective\n Guide", "开/关\n透视指引", 2, {0xF4, 0x33}},
    {"Decrease\n Brush Size\n by 1%", "画笔\n缩小1%", 2, {0xF4, 0x2F}},
    {"Increase\n Brush Size\n by 1%", "画笔\n放大1%", 2, {0xF4, 0x30}},
    {"Decrease\n Brush Size\n by 5%", "画笔\n缩小5%", 1, {0x2F}},
    {"Increase\n Brush Size\n by 5%", "画笔\n放大5%", 1, {0x30}},
    {"Decrease\n Brush Size\n by 10%", "画笔\n缩小10%", 2, {0xF2, 0x2F}},
    {"Increase\n Brush Size\n by 10%", "画笔\n放大10%", 2, {0xF2, 0x30}},
    {"Copy All", "全部拷贝", 2, {0xF4, 0x04}},
    {"Apply Color\n Balance\n Adjustment", "输入颜色\n平衡调整", 2, {0xF4, 0x05}},
    {"Copy", "拷贝", 2, {0xF4, 0x06}},
    {"Clear\n Selection", "清除选区", 2, {0xF4, 0x07}},
    {"Duplicate\n Selection", "复制选区", 2, {0xF4, 0x0D}},
    {"Open\n Actions Menu", "打开\n操作菜单", 2, {0xF4, 0x0E}},
    {"Apply\n HSB Adjustment", "输入\nHSB调整", 2, {0xF4, 0x18}},
    {"Paste", "粘贴", 2, {0xF4, 0x19}},
    {"Cut", "剪切", 2, {0xF4, 0x1B}},
    {"Undo", "撤销", 2, {0xF4, 0x1D}},
    {"Redo", "重做", 3, {0xF2, 0xF4, 0x1D}},
};

const char *const PROCREATE_BUTTON_STYLE =
    "QPushButton{\n"
    "    color: #FFFFFF;\n"
    "    border-radius: 2px;\n"
    "    font-size: 20px;\n"
    "    background-color: rgb(60, 60, 60);\n"
    "}\n"
    "QPushButton:hover{\n"
    "    color: #FFFFFF;\n"
    "    background-color: #718093;\n"
    "    border-color: #2f3640;\n"
    "}\n"
    "QPushButton:pressed, QPushButton:checked{\n"
    "    color: #FFFFFF;\n"
    "    background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #273c75, stop:1 #487eb0);\n"
    "}\n"
    "QPushButton:disabled{\n"
    "    color: #FFFFFF;\n"
    "    background-color: #dcdde1;\n"
    "    border-color: #dcdde1;\n"
    "}\n";

QVariant Procreate_Value(const Procreate_Shortcut &shortcut)
{
    // One code is stored as a plain int, two or three as a QList<int>. Write_Procreate_Codes tells
    // them apart by type.
    if (shortcut.count == 1)
        return QVariant(shortcut.codes[0]);
    QList<int> codes;
    for (int i = 0; i < shortcut.count; ++i)
        codes.append(shortcut.codes[i]);
    return QVariant::fromValue(codes);
}

bool Write_Procreate_Codes(uchar *rec, const QVariant &value, uchar mode)
{
    QList<int> codes;
    // A single int always passes. A list must hold two or three codes.
    if (value.userType() == QMetaType::Int) {
        codes.append(value.toInt());
    } else if (value.userType() == qMetaTypeId<QList<int>>()) {
        codes = value.value<QList<int>>();
        if (codes.size() < 2 || codes.size() > 3)
            return false;
    } else {
        return false;
    }
    // Each code goes into entry i's code byte and is cut to 8 bits.
    for (int i = 0; i < codes.size(); ++i)
        rec[New_Code_Byte(i)] = uchar(codes[i]);
    // Entries of a longer assignment beyond the shortcut would still be
    // captioned and labelled on the delay page: the shortcut replaces them.
    memset(rec + 6 + 3 * codes.size(), 0, size_t(3 * (NEW_ENTRY_ROOM - codes.size())));
    rec[NEW_COUNT_BYTE] = uchar(codes.size());
    rec[3] = mode;
    return true;
}
