/*
 * Holds the fixed key-action table, the names of the 27 key slots, and the colour and LED-mode
 * names. Each text comes as a UTF-8 string literal. Fill_Key_Tables copies these into the window's
 * QString arrays and its code array, keeping every index aligned. InitBasic and InitBasicEn then
 * read those arrays to build the caption-to-index and caption-to-code maps. They must therefore
 * run after Fill_Key_Tables: before it, every caption is still empty and is skipped, so the maps
 * get nothing. Symbol_Sent_With_Shift answers one question for the symbol group at indexes 20..40:
 * whether an entry goes out together with Shift.
 */
#include "core/keytable.h"
#include "core/logging.h"
#include "core/widget.h"

#include <QDebug>

// Index groups (the window's BasicKey_Range holds their bounds):
//   0..19   modifier combinations, code = HID modifier mask
//   20..40  symbols, code = usage of the base key, sent with Shift except "-"
//   41..81  multimedia, consumer-page usage as low byte, then high byte ("...1")
//   82      the high byte of the last multimedia usage, inside the LED group's
//           bounds; no page button carries its caption
//   83..95  LED colours (colour in the high nibble) and modes of older keypads
//   96..111 mouse buttons, wheel and gestures (the program's own action codes)
//   112..   plain keys, code = HID keyboard usage
const Basic_Key_Entry Basic_Key_Table[BASIC_KEY_COUNT] = {
    {"Ctrl+", "Ctrl+", 0x01}, // 0
    {"Alt+", "Alt+", 0x04}, // 1
    {"Shift+", "Shift+", 0x02}, // 2
    {"Win+", "Win+", 0x08}, // 3
    {"Right Ctrl+", "Right Ctrl+", 0x10}, // 4
    {"Right Alt+", "Right Alt+", 0x40}, // 5
    {"Right Shift+", "Right Shift+", 0x20}, // 6
    {"Right Win+", "Right Win+", 0x80}, // 7
    {"Ctrl+Alt+", "Ctrl+Alt+", 0x05}, // 8
    {"Ctrl+Shift+", "Ctrl+Shift+", 0x03}, // 9
    {"Alt+Shift+", "Alt+Shift+", 0x06}, // 10
    {"Shift+Win+", "Shift+Win+", 0x0A}, // 11
    {"Ctrl+Shift+Alt+", "Ctrl+Shift+Alt+", 0x07}, // 12
    {"Ctrl+Alt+Win+", "Ctrl+Alt+Win+", 0x0D}, // 13
    {"Ctrl+Alt+Shift+Win+", "Ctrl+Alt+Shift+Win+", 0x0F}, // 14
    {"control", "control", 0x01}, // 15
    {"option", "option", 0x04}, // 16
    {"command", "command", 0x08}, // 17
    {"Right command", "Right command", 0x80}, // 18
    {"Right option", "Right option", 0x40}, // 19
    {"~", "~", 0x35}, // 20
    {"!", "!", 0x1E}, // 21
    {"@", "@", 0x1F}, // 22
    {"#", "#", 0x20}, // 23
    {"$", "$", 0x21}, // 24
    {"%", "%", 0x22}, // 25
    {"^", "^", 0x23}, // 26
    {"＆", "＆", 0x24}, // 27
    {"*", "*", 0x25}, // 28
    {"(", "(", 0x26}, // 29
    {")", ")", 0x27}, // 30
    {"-", "-", 0x2D}, // 31
    {"+", "+", 0x2E}, // 32
    {"{", "{", 0x2F}, // 33
    {"}", "}", 0x30}, // 34
    {"|", "|", 0x31}, // 35
    {":", ":", 0x33}, // 36
    {"\"", "\"", 0x34}, // 37
    {"<", "<", 0x36}, // 38
    {">", ">", 0x37}, // 39
    {"?", "?", 0x38}, // 40
    {"播放/暂停", "Play/Pause", 0xCD}, // 41
    {"播放/暂停1", "Play/Pause1", 0x00}, // 42
    {"停止", "Stop", 0xB7}, // 43
    {"停止1", "Stop1", 0x00}, // 44
    {"上一曲", "Previous track", 0xB6}, // 45
    {"上一曲1", "Previous track1", 0x00}, // 46
    {"下一曲", "Next track", 0xB5}, // 47
    {"下一曲1", "Next track1", 0x00}, // 48
    {"我的电脑", "My Computer", 0x94}, // 49
    {"我的电脑1", "My Computer1", 0x01}, // 50
    {"屏幕亮度+", "Screen brightness+", 0x6F}, // 51
    {"屏幕亮度+1", "Screen brightness+1", 0x00}, // 52
    {"屏幕亮度-", "Screen brightness-", 0x70}, // 53
    {"屏幕亮度-1", "Screen brightness-1", 0x00}, // 54
    {"打开媒体", "Multimedia", 0x83}, // 55
    {"打开媒体1", "Multimedia1", 0x01}, // 56
    {"静音", "Mute", 0xE2}, // 57
    {"静音1", "Mute1", 0x00}, // 58
    {"音量+", "Volume+", 0xE9}, // 59
    {"音量+1", "Volume+1", 0x00}, // 60
    {"音量-", "Volume-", 0xEA}, // 61
    {"音量-1", "Volume-1", 0x00}, // 62
    {"打开计算器", "Calculator", 0x92}, // 63
    {"打开计算器1", "Calculator1", 0x01}, // 64
    {"打开浏览器", "WWW home", 0x23}, // 65
    {"打开浏览器1", "WWW home1", 0x02}, // 66
    {"打开邮件", "E-mail", 0x8A}, // 67
    {"打开邮件1", "E-mail1", 0x01}, // 68
    {"低音+", "Bass+", 0x52}, // 69
    {"低音+1", "Bass+1", 0x01}, // 70
    {"低音-", "Bass-", 0x53}, // 71
    {"低音-1", "Bass-1", 0x01}, // 72
    {"高音+", "Treble+", 0x54}, // 73
    {"高音+1", "Treble+1", 0x01}, // 74
    {"高音-", "Treble-", 0x55}, // 75
    {"高音-1", "Treble-1", 0x01}, // 76
    {"网页刷新", "WWW Pagerefresh", 0x27}, // 77
    {"网页刷新1", "WWW Pagerefresh1", 0x02}, // 78
    {"网页前进", "WWW Pageforward", 0x25}, // 79
    {"网页前进1", "WWW Pageforward1", 0x02}, // 80
    {"网页后退", "WWW Pageback", 0x24}, // 81
    {"网页后退1", "WWW Pageback1", 0x02}, // 82
    {"红色", "Red", 0x10}, // 83
    {"橙色", "Orange", 0x20}, // 84
    {"黄色", "Yellow", 0x30}, // 85
    {"绿色", "Green", 0x40}, // 86
    {"青色", "Cyan", 0x50}, // 87
    {"蓝色", "Blue", 0x60}, // 88
    {"紫色", "Purple", 0x70}, // 89
    {"LED模式0", "LED Mode0", 0x00}, // 90
    {"LED模式1", "LED Mode1", 0x01}, // 91
    {"LED模式2", "LED Mode2", 0x02}, // 92
    {"LED模式3", "LED Mode3", 0x03}, // 93
    {"LED模式4", "LED Mode4", 0x04}, // 94
    {"LED模式5", "LED Mode5", 0x05}, // 95
    {"鼠标左键", "Mouse LeftKey", 0x61}, // 96
    {"鼠标中键", "Mouse Middle", 0x62}, // 97
    {"鼠标右键", "Mouse Right", 0x63}, // 98
    {"鼠标滚轮+", "Mouse Wheel+", 0x64}, // 99
    {"鼠标滚轮-", "Mouse Wheel-", 0x65}, // 100
    {"Ctrl+鼠标向上", "Ctrl+Mouse Up", 0x66}, // 101
    {"Ctrl+鼠标向下", "Ctrl+Mouse Down", 0x67}, // 102
    {"Shift+鼠标向上", "Shift+Mouse Up", 0x68}, // 103
    {"Shift+鼠标向下", "Shift+Mouse Down", 0x69}, // 104
    {"Alt+鼠标向上", "Alt+Mouse Up", 0x6A}, // 105
    {"Alt+鼠标向下", "Alt+Mouse Down", 0x6B}, // 106
    {"点赞", "Like", 0x70}, // 107
    {"向左划屏", "Swipe left", 0x6C}, // 108
    {"向右划屏", "Swipe right", 0x6D}, // 109
    {"向上划屏", "Swipe Up", 0x6E}, // 110
    {"向下划屏", "Swipe Down", 0x6F}, // 111
    {"F1", "F1", 0x3A}, // 112
    {"F2", "F2", 0x3B}, // 113
    {"F3", "F3", 0x3C}, // 114
    {"F4", "F4", 0x3D}, // 115
    {"F5", "F5", 0x3E}, // 116
    {"F6", "F6", 0x3F}, // 117
    {"F7", "F7", 0x40}, // 118
    {"F8", "F8", 0x41}, // 119
    {"F9", "F9", 0x42}, // 120
    {"F10", "F10", 0x43}, // 121
    {"F11", "F11", 0x44}, // 122
    {"F12", "F12", 0x45}, // 123
    {"F13", "F13", 0x68}, // 124
    {"F14", "F14", 0x69}, // 125
    {"F15", "F15", 0x6A}, // 126
    {"F16", "F16", 0x6B}, // 127
    {"F17", "F17", 0x6C}, // 128
    {"F18", "F18", 0x6D}, // 129
    {"F19", "F19", 0x6E}, // 130
    {"F20", "F20", 0x6F}, // 131
    {"F21", "F21", 0x70}, // 132
    {"F22", "F22", 0x71}, // 133
    {"F23", "F23", 0x72}, // 134
    {"F24", "F24", 0x73}, // 135
    {"←", "←", 0x50}, // 136
    {"PrtSc\nSysRq", "PrtSc\nSysRq", 0x46}, // 137
    {"Scroll\nLock", "Scroll\nLock", 0x47}, // 138
    {"Pause\nBreak", "Pause\nBreak", 0x48}, // 139
    {"Insert", "Insert", 0x49}, // 140
    {"Delete", "Delete", 0x4C}, // 141
    {"Home", "Home", 0x4A}, // 142
    {"Page\nUp", "Page\nUp", 0x4B}, // 143
    {"Page\nDown", "Page\nDown", 0x4E}, // 144
    {"End", "End", 0x4D}, // 145
    {"→", "→", 0x4F}, // 146
    {"↑", "↑", 0x52}, // 147
    {"↓", "↓", 0x51}, // 148
    {"▤", "▤", 0x65}, // 149
    {"Caps Lock", "Caps Lock", 0x39}, // 150
    {"A", "A", 0x04}, // 151
    {"B", "B", 0x05}, // 152
    {"C", "C", 0x06}, // 153
    {"D", "D", 0x07}, // 154
    {"E", "E", 0x08}, // 155
    {"F", "F", 0x09}, // 156
    {"G", "G", 0x0A}, // 157
    {"H", "H", 0x0B}, // 158
    {"I", "I", 0x0C}, // 159
    {"J", "J", 0x0D}, // 160
    {"K", "K", 0x0E}, // 161
    {"L", "L", 0x0F}, // 162
    {"M", "M", 0x10}, // 163
    {"N", "N", 0x11}, // 164
    {"O", "O", 0x12}, // 165
    {"P", "P", 0x13}, // 166
    {"Q", "Q", 0x14}, // 167
    {"R", "R", 0x15}, // 168
    {"S", "S", 0x16}, // 169
    {"T", "T", 0x17}, // 170
    {"U", "U", 0x18}, // 171
    {"V", "V", 0x19}, // 172
    {"W", "W", 0x1A}, // 173
    {"X", "X", 0x1B}, // 174
    {"Y", "Y", 0x1C}, // 175
    {"Z", "Z", 0x1D}, // 176
    {"1!", "1!", 0x1E}, // 177
    {"2@", "2@", 0x1F}, // 178
    {"3#", "3#", 0x20}, // 179
    {"4$", "4$", 0x21}, // 180
    {"5%", "5%", 0x22}, // 181
    {"6^", "6^", 0x23}, // 182
    {"7＆", "7＆", 0x24}, // 183
    {"8*", "8*", 0x25}, // 184
    {"9(", "9(", 0x26}, // 185
    {"0)", "0)", 0x27}, // 186
    {"Enter", "Enter", 0x28}, // 187
    {"ESC", "ESC", 0x29}, // 188
    {"←Back\nspace", "←Back\nspace", 0x2A}, // 189
    {"Tab", "Tab", 0x2B}, // 190
    {"Space", "Space", 0x2C}, // 191
    {"-_", "-_", 0x2D}, // 192
    {"=+", "=+", 0x2E}, // 193
    {"[{", "[{", 0x2F}, // 194
    {"]}", "]}", 0x30}, // 195
    {"\\|", "\\|", 0x31}, // 196
    {"~、", "~、", 0x35}, // 197
    {";:", ";:", 0x33}, // 198
    {"' \"", "' \"", 0x34}, // 199
    {"~`", "~`", 0x32}, // 200
    {",<", ",<", 0x36}, // 201
    {".>", ".>", 0x37}, // 202
    {"?/", "?/", 0x38}, // 203
    {"＋", "＋", 0x57}, // 204
    {"－", "－", 0x56}, // 205
    {"×", "×", 0x55}, // 206
    {"÷", "÷", 0x54}, // 207
    {"NumLock", "NumLock", 0x53}, // 208
    {"ENTER", "ENTER", 0x28}, // 209
    {"Enter", "Enter", 0x58}, // 210
    {"1", "1", 0x59}, // 211
    {"2", "2", 0x5A}, // 212
    {"3", "3", 0x5B}, // 213
    {"4", "4", 0x5C}, // 214
    {"5", "5", 0x5D}, // 215
    {"6", "6", 0x5E}, // 216
    {"7", "7", 0x5F}, // 217
    {"8", "8", 0x60}, // 218
    {"9", "9", 0x61}, // 219
    {"0", "0", 0x62}, // 220
    {"▪", "▪", 0x63}, // 221
    {"><", "><", 0x64}, // 222
    {"NULL", "NULL", 0x00}, // 223
};

// Slot names in slot order: 15 plain keys, then four groups of three (left, middle, right). Index
// i here and in the English array names the same slot.
const char *const Key_Name_CN_Text[27] = {
    "KEY1", "KEY2", "KEY3", "KEY4", "KEY5", "KEY6", "KEY7", "KEY8", "KEY9",
    "KEY10", "KEY11", "KEY12", "KEY13", "KEY14", "KEY15",
    "K1_左", "K1_中", "K1_右", "K2_左", "K2_中", "K2_右",
    "K3_左", "K3_中", "K3_右", "K4_左", "K4_中", "K4_右",
};

// Same order and count as the Chinese names, so a slot index picks the matching caption in either
// language.
const char *const Key_Name_EN_Text[27] = {
    "KEY1", "KEY2", "KEY3", "KEY4", "KEY5", "KEY6", "KEY7", "KEY8", "KEY9",
    "KEY10", "KEY11", "KEY12", "KEY13", "KEY14", "KEY15",
    "k1_left", "k1_middle", "k1_right", "k2_left", "k2_middle", "k2_right",
    "k3_left", "k3_middle", "k3_right", "k4_left", "k4_middle", "k4_right",
};

// Same order as the colour entries 83..89 of the key table (Red 0x10 through Purple 0x70).
const char *const Color_Name_CN_Text[7] = {"红色", "橙色", "黄色", "绿色", "青色", "蓝色", "紫色"};
const char *const Color_Name_EN_Text[7] = {"Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Purple"};
// Same order as key-table entries 90..95, whose codes 0x00..0x05 equal the mode number.
const char *const Led_Mode_Name_CN_Text[6] = {"LED模式0", "LED模式1", "LED模式2", "LED模式3", "LED模式4", "LED模式5"};
const char *const Led_Mode_Name_EN_Text[6] = {"LED Mode0", "LED Mode1", "LED Mode2", "LED Mode3", "LED Mode4", "LED Mode5"};

// N is deduced from both arguments. A window array and a text array of different lengths therefore
// fail to compile instead of reading or writing past an end.
template <int N>
static void Fill_Names(QString (&names)[N], const char *const (&texts)[N])
{
    for (int i = 0; i < N; ++i)
        names[i] = QString::fromUtf8(texts[i]);
}

// Fills the window's caption and code arrays. Must run before InitBasic or InitBasicEn, which read
// what it writes.
void Widget::Fill_Key_Tables()
{
    Fill_Names(KeyName_CN, Key_Name_CN_Text);
    Fill_Names(KeyName_EN, Key_Name_EN_Text);
    // Copies every table entry in index order. BasicKey_CN[i], BasicKey_EN[i] and BasicKey_Code[i]
    // all describe entry i, which the caption maps and the index-group bounds rely on.
    for (int i = 0; i < BASIC_KEY_COUNT; ++i) {
        BasicKey_CN[i] = QString::fromUtf8(Basic_Key_Table[i].cn);
        BasicKey_EN[i] = QString::fromUtf8(Basic_Key_Table[i].en);
        BasicKey_Code[i] = Basic_Key_Table[i].code;
    }
    Fill_Names(Color_Name_CN, Color_Name_CN_Text);
    Fill_Names(Led_Mode_Name_CN, Led_Mode_Name_CN_Text);
    Fill_Names(Color_Name_EN, Color_Name_EN_Text);
    Fill_Names(Led_Mode_Name_EN, Led_Mode_Name_EN_Text);
}

// Adds one language's captions to the caption maps. The maps are never
// cleared, so after a language switch the captions of both languages resolve;
// a caption found at two indexes keeps the later one.
static void Add_Captions(const QString *captions, int count, const uchar *codes,
                         QMap<QString, int> &indexMap, QMap<QString, uchar> &codeMap)
{
    // Counts the captions added, leaving out "aaa"; it is used only for the debug line below.
    int named = 0;
    for (int i = 0; i < count; ++i) {
        const QString &caption = captions[i];
        // Unfilled slots have an empty caption and are left out of both maps. Otherwise "" would
        // map to the last empty index.
        if (caption.isEmpty())
            continue;
        // Later indexes overwrite earlier ones. For example, "Enter" appears at 187 (code 0x28)
        // and again at 210 (code 0x58). After the loop, the maps give index 210 and code 0x58 for
        // that caption.
        indexMap[caption] = i;
        // The code stored is the one at the same index as the index map's entry. Both maps
        // therefore agree on which entry a caption stands for.
        codeMap[caption] = codes[i];
        if (caption != QLatin1String("aaa"))
            ++named;
    }
    qCDebug(Quillbox_Log, "all num is %d", named);
}

// Adds the Chinese captions. Calling it again adds nothing new, since the same keys are
// overwritten with the same values.
void Widget::InitBasic()
{
    // BasicKey_Count bounds the loop over the window's arrays; Fill_Key_Tables fills them up to
    // BASIC_KEY_COUNT.
    Add_Captions(BasicKey_CN, BasicKey_Count, BasicKey_Code, BasicKey_Index_Map, BasicKey_Code_Map);
}

// Adds the English captions next to any Chinese ones already there. Many captions, such as "F1" or
// "Ctrl+", are the same in both languages and resolve to the same index either way.
void Widget::InitBasicEn()
{
    // Uses the same code array as the Chinese captions, so a caption looked up in either language
    // yields the same code byte.
    Add_Captions(BasicKey_EN, BasicKey_Count, BasicKey_Code, BasicKey_Index_Map, BasicKey_Code_Map);
}

// HID keyboard page: usage 0x2D is "- and _", so "-" is that key without
// Shift; every other symbol of the group is the shifted character of its
// base key ("1 and !", "= and +", "/ and ?" ...).
bool Symbol_Sent_With_Shift(int index)
{
    // Only index 31 ("-", usage 0x2D) is sent bare. For example, index 32 "+" carries usage 0x2E,
    // the "= and +" key, and must go with Shift to produce "+". Any index outside 20..40 also
    // returns true, so callers must pass only symbol-group indexes.
    return index != 31;
}
