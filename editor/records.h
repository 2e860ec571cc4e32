// Payloads of one 65-byte key record, for both keypad generations.
//
//   older layout (variant byte below 10): count in byte 9, entries of two
//     bytes from byte 10 (modifier mask, HID usage), room for 20 (bytes 10..49);
//   newer layout: count in byte 5, entries of three bytes from byte 6 (delay
//     high, delay low, code), room for 18 (bytes 6..59); a modifier is an
//     entry of its own (Modifier_Code).
//
// The writers never touch a byte outside the entry room. A count byte read
// from a keypad can hold anything; beyond the room it counts as full. A write
// that does not fit changes nothing and returns false, so the caller can
// leave the key's caption alone.
#pragma once

#include <QVector>
#include <QtGlobal>

constexpr int OLD_ENTRY_ROOM = 20;
constexpr int NEW_ENTRY_ROOM = 18;
constexpr int OLD_COUNT_BYTE = 9;
constexpr int NEW_COUNT_BYTE = 5;

constexpr int Old_Mask_Byte(int k) { return 10 + 2 * k; }
constexpr int Old_Usage_Byte(int k) { return 11 + 2 * k; }
constexpr int New_Code_Byte(int k) { return 8 + 3 * k; }

// Newer-layout key codes of the modifiers; bit b of the older modifier mask
// is code 0xF1 + b.
enum Modifier_Code : uchar {
    MOD_LEFT_CTRL = 0xF1,
    MOD_LEFT_SHIFT = 0xF2,
    MOD_LEFT_ALT = 0xF3,
    MOD_LEFT_WIN = 0xF4,
    MOD_RIGHT_CTRL = 0xF5,
    MOD_RIGHT_SHIFT = 0xF6,
    MOD_RIGHT_ALT = 0xF7,
    MOD_RIGHT_WIN = 0xF8,
};

// The newer-layout codes for a modifier mask of the key table, in the order
// its caption names the modifiers; empty for a mask no caption carries.
QVector<uchar> Modifier_Codes(uchar mask);

int Record_Entry_Count(const uchar *rec, bool newer);
// Entries still free; 0 when the count byte is at or beyond the room.
int Record_Free_Entries(const uchar *rec, bool newer);

// Bytes 0..2: the write-key command, key number and layer (0..2) + 1.
void Record_Address(uchar *rec, uchar key, uchar layer);
// Addresses record `key` of `layer` in the active table, the one whose
// record the save sends for the record's flag.
void Record_Address_Active(int layer, int key);
// A record that holds no assignment: its address, keyboard keys as action
// type, every payload byte 0 (byte 64 is left alone).
void Record_Empty(uchar *rec, uchar key, uchar layer);

// One plain key. Older layout: the usage completes entry n, whose mask keeps
// the modifier bits collected for it.
bool Record_Add_Key(uchar *rec, bool newer, uchar usage);
// A modifier combination. Older layout: the mask bits wait in entry n for its
// key (the count does not change). Newer layout: one entry per modifier.
bool Record_Add_Modifiers(uchar *rec, bool newer, uchar mask);
// A shifted symbol: Shift together with the usage of its base key.
bool Record_Add_Shifted(uchar *rec, bool newer, uchar usage);
// A consumer-page usage at its fixed place; a record holds one at most, so
// this writes only while the count is 0.
bool Record_Set_Multimedia(uchar *rec, bool newer, uchar lo, uchar hi);
// The mouse or gesture form of an action code 0x61..0x70, written onto a
// record whose payload has just been cleared.
void Record_Set_Mouse(uchar *rec, bool newer, uchar action);
