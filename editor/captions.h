// Texts of a key record's assignment, built from the key table's captions of
// one language.
#pragma once

#include <QString>
#include <QtGlobal>

// Prefixes in the order of the older mask bits 0..7 and the codes 0xF1..0xF8;
// the same in both languages.
extern const char *const Modifier_Prefix[8];

struct Caption_Table
{
    const uchar *code;      // code bytes of the key table
    const QString *caption; // captions of one language, same indexes
    const uchar *range;     // group bounds of the key table
    int count;
};

// Name of a HID usage among the plain keys; the lowest index wins.
QString Key_Name(const Caption_Table &t, uchar usage);
// Name of a multimedia key by the low byte of its usage.
QString Multimedia_Name(const Caption_Table &t, uchar low);
// Name of a mouse record's button, modifier and wheel; empty for a
// combination no action writes.
QString Mouse_Name(const Caption_Table &t, const uchar *rec, bool newer);
// Name of a newer gesture record.
QString Gesture_Name(const Caption_Table &t, const uchar *rec);

// Caption of a key slot: "NULL" for a record that holds no action.
QString Key_Slot_Caption(const Caption_Table &t, const uchar *rec, bool newer);
// Text of the selected key: older records put a space before each name,
// newer ones join the names; gestures have no text here.
QString Selected_Key_Text(const Caption_Table &t, const uchar *rec, bool newer);
