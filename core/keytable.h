// The key table: every action a key can be given, with its Chinese and
// English caption and the one code byte the record writers store for it.
// Page buttons carry these captions as their texts, so they must match the
// form's texts character for character (fullwidth signs and line breaks too).
#pragma once

#include <QtGlobal>

constexpr int BASIC_KEY_COUNT = 224;

struct Basic_Key_Entry
{
    const char *cn; // UTF-8
    const char *en;
    uchar code;
};

extern const Basic_Key_Entry Basic_Key_Table[BASIC_KEY_COUNT];

extern const char *const Key_Name_CN_Text[27];
extern const char *const Key_Name_EN_Text[27];
extern const char *const Color_Name_CN_Text[7];
extern const char *const Color_Name_EN_Text[7];
extern const char *const Led_Mode_Name_CN_Text[6];
extern const char *const Led_Mode_Name_EN_Text[6];

// Whether the shifted symbol at key-table index 20..40 goes out with Shift
// and its base key's usage. "-" is the base key's own, unshifted character.
bool Symbol_Sent_With_Shift(int index);
