/*
 * Builds and edits the 64-byte payloads of key records in two byte layouts, chosen by the newer
 * flag on each call. Record_Address and Record_Empty set up a record's header. The Record_Add_*
 * writers append to the entry list at the current count, and each checks Record_Free_Entries
 * before it writes anything. Record_Set_Multimedia and Record_Set_Mouse write at fixed byte
 * positions instead. The count byte is the only state the writers share. It is read first and
 * written last.
 */
#include "editor/records.h"

#include "core/store.h"

#include <cstring>

// Each case lists the set bits in caption order, not bit order: 0x06 gives Alt before Shift. A
// mask with no case, such as 0x09, yields an empty list. On the newer layout that list appends
// nothing and still reports success.
QVector<uchar> Modifier_Codes(uchar mask)
{
    switch (mask) {
    case 0x01: return {MOD_LEFT_CTRL};
    case 0x02: return {MOD_LEFT_SHIFT};
    case 0x04: return {MOD_LEFT_ALT};
    case 0x08: return {MOD_LEFT_WIN};
    case 0x10: return {MOD_RIGHT_CTRL};
    case 0x20: return {MOD_RIGHT_SHIFT};
    case 0x40: return {MOD_RIGHT_ALT};
    case 0x80: return {MOD_RIGHT_WIN};
    case 0x03: return {MOD_LEFT_CTRL, MOD_LEFT_SHIFT};
    case 0x05: return {MOD_LEFT_CTRL, MOD_LEFT_ALT};
    case 0x06: return {MOD_LEFT_ALT, MOD_LEFT_SHIFT};
    case 0x0A: return {MOD_LEFT_SHIFT, MOD_LEFT_WIN};
    case 0x07: return {MOD_LEFT_CTRL, MOD_LEFT_SHIFT, MOD_LEFT_ALT};
    case 0x0D: return {MOD_LEFT_CTRL, MOD_LEFT_ALT, MOD_LEFT_WIN};
    case 0x0F: return {MOD_LEFT_CTRL, MOD_LEFT_ALT, MOD_LEFT_SHIFT, MOD_LEFT_WIN};
    default: return {};
    }
}

int Record_Entry_Count(const uchar *rec, bool newer)
{
    return rec[newer ? NEW_COUNT_BYTE : OLD_COUNT_BYTE];
}

// For example, a newer count of 16 leaves 2 free. A count byte of 200 leaves 0 rather than a
// negative number.
int Record_Free_Entries(const uchar *rec, bool newer)
{
    const int room = newer ? NEW_ENTRY_ROOM : OLD_ENTRY_ROOM;
    const int n = Record_Entry_Count(rec, newer);
    return n < room ? room - n : 0;
}

void Record_Address(uchar *rec, uchar key, uchar layer)
{
    rec[0] = 0xFD;
    rec[1] = key;
    // Layers are stored one-based: layer 0 becomes 1.
    rec[2] = uchar(layer + 1);
}

void Record_Address_Active(int layer, int key)
{
    Record_Address(Key_Record_At(Active_Key_Table(), layer, key), uchar(key), uchar(layer));
}

void Record_Empty(uchar *rec, uchar key, uchar layer)
{
    // Clears bytes 0..63 before the header goes back on. Byte 3 = 1 marks keyboard keys as the
    // action type.
    memset(rec, 0, 64);
    Record_Address(rec, key, layer);
    rec[3] = 1;
}

// Appends whole newer-layout entries. Bytes at or beyond the count may be
// left over from a longer record, so codes are stored, not combined.
static bool Add_New_Codes(uchar *rec, const QVector<uchar> &codes)
{
    // The whole list must fit, or nothing is written. For example, with count 2 and Shift plus a
    // usage, codes land at bytes 14 and 17, the count becomes 4, and the delay bytes of those
    // entries are left as they were.
    if (Record_Free_Entries(rec, true) < codes.size())
        return false;
    const int n = Record_Entry_Count(rec, true);
    for (int i = 0; i < codes.size(); ++i)
        rec[New_Code_Byte(n + i)] = codes[i];
    rec[NEW_COUNT_BYTE] = uchar(n + codes.size());
    return true;
}

bool Record_Add_Key(uchar *rec, bool newer, uchar usage)
{
    if (newer)
        return Add_New_Codes(rec, {usage});
    // Older layout: the usage fills entry n's second byte. The mask byte keeps any bits that
    // Record_Add_Modifiers ORed in earlier.
    if (Record_Free_Entries(rec, false) < 1)
        return false;
    const int n = Record_Entry_Count(rec, false);
    rec[Old_Usage_Byte(n)] = usage;
    rec[OLD_COUNT_BYTE] = uchar(n + 1);
    return true;
}

bool Record_Add_Modifiers(uchar *rec, bool newer, uchar mask)
{
    if (newer)
        return Add_New_Codes(rec, Modifier_Codes(mask));
    // The room check keeps the OR inside the entry room even though the count does not advance.
    if (Record_Free_Entries(rec, false) < 1)
        return false;
    rec[Old_Mask_Byte(Record_Entry_Count(rec, false))] |= mask;
    return true;
}

bool Record_Add_Shifted(uchar *rec, bool newer, uchar usage)
{
    if (newer)
        return Add_New_Codes(rec, {MOD_LEFT_SHIFT, usage});
    if (Record_Free_Entries(rec, false) < 1)
        return false;
    const int n = Record_Entry_Count(rec, false);
    // 0x02 is bit 1, which by the header's rule is MOD_LEFT_SHIFT.
    rec[Old_Mask_Byte(n)] |= 0x02;
    rec[Old_Usage_Byte(n)] = usage;
    rec[OLD_COUNT_BYTE] = uchar(n + 1);
    return true;
}

bool Record_Set_Multimedia(uchar *rec, bool newer, uchar lo, uchar hi)
{
    // Only an empty record takes the pair, so a second multimedia usage is refused. Both layouts
    // end with a count of 2: newer bytes 8 and 11, older bytes 10 and 11.
    if (Record_Entry_Count(rec, newer) != 0)
        return false;
    if (newer) {
        rec[New_Code_Byte(0)] = lo;
        rec[New_Code_Byte(1)] = hi;
        rec[NEW_COUNT_BYTE] = 2;
    } else {
        rec[Old_Mask_Byte(0)] = lo;
        rec[Old_Usage_Byte(0)] = hi;
        rec[OLD_COUNT_BYTE] = 2;
    }
    return true;
}

namespace {
// One action code's fields; 0 leaves the cleared byte as it is.
struct Mouse_Form
{
    uchar action;
    uchar kind;     // newer byte 4: 1 mouse, 4 gesture
    uchar newCode;  // newer byte 8: modifier code, or the gesture
    uchar buttons;  // byte 11 in both layouts: 1 left, 2 right, 4 middle
    uchar wheel;    // newer byte 20, older byte 14: 0x01 up, 0xFF down
    uchar oldMask;  // older byte 10
};

// One row per action code 0x61..0x70, searched linearly. Kind 4 rows are gestures and carry no
// older-layout form.
const Mouse_Form Mouse_Forms[] = {
    {0x61, 1, 0, 1, 0, 0},
    {0x62, 1, 0, 4, 0, 0},
    {0x63, 1, 0, 2, 0, 0},
    {0x64, 1, 0, 0, 0x01, 0},
    {0x65, 1, 0, 0, 0xFF, 0},
    {0x66, 1, MOD_LEFT_CTRL, 0, 0x01, 1},
    {0x67, 1, MOD_LEFT_CTRL, 0, 0xFF, 1},
    {0x68, 1, MOD_LEFT_SHIFT, 0, 0x01, 2},
    {0x69, 1, MOD_LEFT_SHIFT, 0, 0xFF, 2},
    {0x6A, 1, MOD_LEFT_ALT, 0, 0x01, 4},
    {0x6B, 1, MOD_LEFT_ALT, 0, 0xFF, 4},
    {0x6C, 4, 1, 0, 0, 0},
    {0x6D, 4, 2, 0, 0, 0},
    {0x6E, 4, 3, 0, 0, 0},
    {0x6F, 4, 4, 0, 0, 0},
    {0x70, 4, 5, 0, 0, 0},
};

void Set_If(uchar *rec, int byte, uchar value)
{
    if (value)
        rec[byte] = value;
}
} // namespace

// An action code missing from the table writes only the count byte. On the newer layout, byte 4 is
// set even when the row's kind would otherwise be skipped by Set_If.
void Record_Set_Mouse(uchar *rec, bool newer, uchar action)
{
    for (const Mouse_Form &f : Mouse_Forms) {
        if (f.action != action)
            continue;
        if (newer) {
            rec[4] = f.kind;
            Set_If(rec, 8, f.newCode);
            Set_If(rec, 11, f.buttons);
            Set_If(rec, 20, f.wheel);
        } else if (f.kind == 1) { // older keypads have no gestures
            Set_If(rec, 10, f.oldMask);
            Set_If(rec, 11, f.buttons);
            Set_If(rec, 14, f.wheel);
        }
        break;
    }
    // The count is set whether or not a row matched or was written: 4 on the newer layout, 1 on
    // the older.
    if (newer)
        rec[NEW_COUNT_BYTE] = 4;
    else
        rec[OLD_COUNT_BYTE] = 1;
}
