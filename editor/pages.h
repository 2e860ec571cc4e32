// Record bytes and texts of the delay, RGB and Procreate pages, kept apart
// from the widgets so that they can be checked without a window.
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// ---- delays --------------------------------------------------------------

constexpr int DELAY_ENTRY_COUNT = 18;
// Entries 2..18 of a key never wait less than this (their spin boxes' floor).
constexpr int DELAY_ENTRY_FLOOR = 50;

// Newer records: entry k (0..17) keeps its delay big-endian in bytes 6+3k, 7+3k.
int Entry_Delay(const uchar *rec, int k);
void Set_Entry_Delay(uchar *rec, int k, int ms);
// What the spin box of entry k shows for a stored delay (before its own range
// clamps it): entry 0 as stored, the others not below the floor.
int Entry_Delay_Shown(int k, int stored);

// Older records: one delay per key, little-endian in bytes 4..5; byte 3 takes
// the action type of the delay page.
int Single_Delay(const uchar *rec);
void Set_Single_Delay(uchar *rec, int ms, uchar mode);

extern const char *const DELAY_LABEL_KEY_STYLE;   // entry holds a key
extern const char *const DELAY_LABEL_EMPTY_STYLE; // entry is empty

// What the label of an entry with key code `code` shows. `codes` and
// `captions` are the 224 codes and captions of the key table in the language
// shown.
struct Delay_Label
{
    QString text;
    bool filled = false; // green (a key) rather than red (empty)
};
Delay_Label Delay_Entry_Label(uchar code, const uchar *codes, const QString *captions);

// ---- LEDs ----------------------------------------------------------------

extern const char *const LED_MODE_SELECTED_STYLE;
extern const char *const LED_MODE_UNSELECTED_STYLE;

// Style of a key picture button tinted with its LED colour.
QString Led_Tint_Style(const QColor &color);

// The colour a swatch's own style sheet gives its background (its first
// "background-color: rgb(r, g, b)" or "#rrggbb"); invalid when there is none.
QColor Swatch_Color(const QString &styleSheet);

// Older keypads keep colour (high nibble) and mode (low nibble) of a layer in
// byte 11 of its LED record; merges a colour code (0x10..0x70) or a mode code
// (0..5) into it. A record with a mode but no colour gets cyan.
uchar Merge_Led_Byte(uchar current, uchar code);

// The text shown for LED byte 11: mode name, three blanks, colour name (left
// out when withColour is false). Names outside the tables are left empty.
QString Led_Byte_Text(uchar ledByte, const QString *colourNames, const QString *modeNames,
                      bool withColour);
// The mode 0..5 an older keypad's LED record holds; -1 when it holds no LED
// setting (byte 0 is not FE) or no mode the page has.
int Led_Record_Mode(const uchar *ledRecord);

// Newer keypads: where the LED settings in memory come from. A layer may go
// to the keypad at a save only once it was read from the connected keypad
// (marked): whatever else memory holds for a layer (the program's defaults,
// or another keypad's settings) must not overwrite the keypad's own. The
// colours and the mode the user set since the last save survive a later read
// of their layer.
void Led_Layer_Mark(int layer);
bool Led_Layer_Marked(int layer);
void Led_Layers_Forget();
// The user's changes not saved yet are dropped; which layers were read stays.
void Led_Changes_Forget();
// Another keypad was opened: no layer holds its settings yet, while the
// user's changes not saved yet stay noted.
void Led_Layers_Unmark();
void Led_Note_Colour(int layer, int key); // key 1..16
void Led_Note_Mode(int layer);
bool Led_Layer_Changed(int layer);
// What the RGB page shows of a layer: only what was read from the keypad
// linked, or what the user set since.
bool Led_Mode_Known(int layer);
bool Led_Colour_Known(int layer, int key); // key 1..16
void Led_Layer_Saved(int layer);
// Stores an LED-read reply of a layer ([2] mode, [3..50] colours) except what
// the user changed in it and has not saved, and marks the layer.
void Led_Store_Reply(int layer, const uchar *reply, uchar *modes, uchar *colors);

// ---- Procreate shortcuts -------------------------------------------------

struct Procreate_Shortcut
{
    const char *en;
    const char *cn; // UTF-8
    int count;      // 1..3 key codes
    int codes[3];
};
constexpr int PROCREATE_SHORTCUT_COUNT = 31;
extern const Procreate_Shortcut Procreate_Shortcuts[PROCREATE_SHORTCUT_COUNT];
extern const char *const PROCREATE_BUTTON_STYLE;

// The button's "data-value": an int for one code, a QList<int> for two or three.
QVariant Procreate_Value(const Procreate_Shortcut &shortcut);

// Writes the codes of `value` into entries 0..count-1 of a newer record with
// the count in byte 5 and `mode` in byte 3; entries count..17 are zeroed. Returns false, writing nothing,
// for a value that is neither an int nor a list of two or three.
bool Write_Procreate_Codes(uchar *rec, const QVariant &value, uchar mode);
