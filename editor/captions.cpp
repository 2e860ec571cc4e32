/*
 * Builds caption text for key records of an older or newer layout. A Caption_Table pairs code
 * bytes with one language's captions and group bounds. The record's type byte at index 3 chooses
 * keyboard entries, a multimedia code or a mouse action. The byte positions depend on the newer
 * flag. Widget methods pick the language and the record table, and put the text on slot buttons or
 * the assignment box.
 */
#include "editor/captions.h"

#include "core/store.h"
#include "core/widget.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <QTextEdit>

const char *const Modifier_Prefix[8] = {
    "Ctrl+", "Shift+", "Alt+", "Win+", "Right Ctrl+", "Right Shift+", "Right Alt+", "Right Win+",
};

static QString Find_Caption(const Caption_Table &t, int first, int last, uchar code)
{
    // Stops at the table's count even if the group bound runs past it; the first matching code
    // wins.
    for (int j = first; j <= last && j < t.count; ++j) {
        if (t.code[j] == code)
            return t.caption[j];
    }
    return QString();
}

QString Key_Name(const Caption_Table &t, uchar usage)
{
    // Plain keys run from group bound 8 to the table's end; usage 0 names nothing.
    return usage ? Find_Caption(t, t.range[8], t.count - 1, usage) : QString();
}

QString Multimedia_Name(const Caption_Table &t, uchar low)
{
    return low ? Find_Caption(t, t.range[2], t.range[3], low) : QString();
}

QString Mouse_Name(const Caption_Table &t, const uchar *rec, bool newer)
{
    const uchar buttons = rec[11];
    const uchar mod = rec[newer ? 8 : 10];
    const uchar wheel = rec[newer ? 20 : 14];
    // 0 none, 1 Ctrl, 2 Shift, 3 Alt
    int m;
    if (mod == 0)
        m = 0;
    else if (mod == (newer ? MOD_LEFT_CTRL : 1))
        m = 1;
    else if (mod == (newer ? MOD_LEFT_SHIFT : 2))
        m = 2;
    else if (mod == (newer ? MOD_LEFT_ALT : 4))
        m = 3;
    else
        return QString();

    int offset = -1;
    if (m == 0 && wheel == 0) {
        if (buttons == 1)
            offset = 0;
        else if (buttons == 4)
            offset = 1;
        else if (buttons == 2)
            offset = 2;
    } else if (buttons == 0 && (wheel == 0x01 || wheel == 0xFF)) {
        // Offsets within group 6: buttons 1, 4 and 2 give 0 to 2, and an unmodified wheel gives 3
        // for up or 4 for 0xFF. Ctrl gives 5 or 6, Shift 7 or 8, Alt 9 or 10, so Shift with wheel
        // 0xFF gives 3 + 4 + 1 = 8.
        offset = (m == 0 ? 3 : 3 + 2 * m) + (wheel == 0xFF ? 1 : 0);
    }
    return offset < 0 ? QString() : t.caption[t.range[6] + offset];
}

QString Gesture_Name(const Caption_Table &t, const uchar *rec)
{
    // Gesture bytes 1..5 map to offsets 12, 13, 14, 15 and 11 of group 6; entry 0 is never read.
    static const int Gesture_Offset[6] = {-1, 12, 13, 14, 15, 11};
    if (rec[4] != 4 || rec[8] < 1 || rec[8] > 5)
        return QString();
    return t.caption[t.range[6] + Gesture_Offset[rec[8]]];
}

static void Append_Name(QString &text, const QString &name, bool spaced)
{
    if (name.isEmpty())
        return;
    if (spaced)
        text += QLatin1Char(' ');
    text += name;
}

// Every entry position that a caption shows is read, whatever the count says.
constexpr int SHOWN_ENTRIES = 18;

static QString Assignment_Text(const Caption_Table &t, const uchar *rec, bool newer, bool spaced,
                               bool gestures)
{
    QString text;
    switch (rec[3]) {
    case 1:
        for (int k = 0; k < SHOWN_ENTRIES; ++k) {
            if (newer) {
                const uchar c = rec[New_Code_Byte(k)];
                if (c >= MOD_LEFT_CTRL && c <= MOD_RIGHT_WIN)
                    text += QLatin1String(Modifier_Prefix[c - MOD_LEFT_CTRL]);
                else if (c)
                    Append_Name(text, Key_Name(t, c), spaced);
            } else {
                // Mask bits become prefixes in bit order before the name, so mask 0x05 gives
                // "Ctrl+Alt+"; with spacing, a space comes before the name but not before a
                // prefix.
                const uchar mask = rec[Old_Mask_Byte(k)];
                for (int bit = 0; bit < 8; ++bit) {
                    if (mask & (1 << bit))
                        text += QLatin1String(Modifier_Prefix[bit]);
                }
                Append_Name(text, Key_Name(t, rec[Old_Usage_Byte(k)]), spaced);
            }
        }
        break;
    case 2:
        Append_Name(text, Multimedia_Name(t, rec[newer ? 8 : 10]), spaced);
        break;
    case 3:
        Append_Name(text, Mouse_Name(t, rec, newer), spaced);
        // A gesture is tried only when the mouse bytes name nothing, in newer records, and only
        // for slot captions, since Selected_Key_Text passes false.
        if (text.isEmpty() && newer && gestures)
            text = Gesture_Name(t, rec);
        break;
    default:
        break;
    }
    return text;
}

// A keyboard record holds an action when any entry the caption reads holds a
// key or a modifier: empty entries before it (a NULL given first) do not
// hide it. Other records hold one where their action's own bytes are set.
static bool Holds_No_Action(const uchar *rec, bool newer)
{
    if (rec[3] == 1) {
        for (int k = 0; k < SHOWN_ENTRIES; ++k) {
            if (newer ? rec[New_Code_Byte(k)] : (rec[Old_Mask_Byte(k)] | rec[Old_Usage_Byte(k)]))
                return false;
        }
        return true;
    }
    return newer ? (rec[8] == 0 && rec[11] == 0 && rec[20] == 0) : (rec[10] == 0 && rec[11] == 0 && rec[14] == 0);
}

QString Key_Slot_Caption(const Caption_Table &t, const uchar *rec, bool newer)
{
    if (Holds_No_Action(rec, newer))
        return QStringLiteral("NULL");
    return Assignment_Text(t, rec, newer, false, true);
}

QString Selected_Key_Text(const Caption_Table &t, const uchar *rec, bool newer)
{
    return Assignment_Text(t, rec, newer, !newer, false);
}

static Caption_Table Shown_Captions(const Widget *w)
{
    // Lang_Mode 1 picks English; any other value picks Chinese.
    return {w->BasicKey_Code, w->Lang_Mode == 1 ? w->BasicKey_EN : w->BasicKey_CN, w->BasicKey_Range,
            w->BasicKey_Count};
}

void Widget::Traversal_Key_Txt(uchar layer)
{
    const bool newer = Is_New_Generation();
    const Caption_Table t = Shown_Captions(this);
    // Slots 1..25 read the active table in the current generation's layout; a number with no slot
    // button is skipped.
    for (int n = 1; n <= 25; ++n) {
        if (QPushButton *slot = Key_Slot_Button(n))
            slot->setText(Key_Slot_Caption(t, Key_Record_At(Active_Key_Table(), layer, n), newer));
    }
}

void Widget::Dsp_Select_PHY_KeValue()
{
    // Always reads the older table and layout, whatever the generation.
    const uchar *rec = Key_Record_At(PHY_KEY_Value, Select_PHY_Key_Layer, Select_PHY_Key);
    // Captions can hold '<' and '>': the text must never be taken for markup.
    ui->lineEdit->setPlainText(Selected_Key_Text(Shown_Captions(this), rec, false));
}

void Widget::Dsp_Select_PHY2_KeValue()
{
    // For an older keypad the assignment box is left as it is.
    if (!Is_New_Generation())
        return;
    const uchar *rec = Key_Record_At(PHY2_KEY_Value, Select_PHY_Key_Layer, Select_PHY_Key);
    ui->lineEdit->setPlainText(Selected_Key_Text(Shown_Captions(this), rec, true));
}
