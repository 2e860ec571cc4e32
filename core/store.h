// The configuration store: key-record tables of both keypad generations,
// their modify flags and the process-wide model, selection, LED and link state.
#pragma once

#include <QString>
#include <QtGlobal>

struct hid_device_info;
class QSpinBox;

constexpr int RECORD_SIZE = 65;
constexpr int RECORDS_PER_LAYER = 60;
constexpr int LAYER_STRIDE = RECORDS_PER_LAYER * RECORD_SIZE; // 3900
constexpr int LAYER_COUNT = 3;
constexpr int TABLE_SIZE = LAYER_COUNT * LAYER_STRIDE;        // 11700

extern uchar PHY_KEY_Value[TABLE_SIZE];   // older keypads (variant byte below 10)
extern uchar PHY2_KEY_Value[TABLE_SIZE];  // newer keypads (variant byte 10 or more)
extern uchar KeyVale_ModifyFlag[LAYER_COUNT * RECORDS_PER_LAYER];

extern uchar Cur_KeyBoard_KeyNum[3];
extern uchar KeyBoard_KeyNum[3];
extern uchar Select_PHY_Key_Layer;
extern uchar Select_PHY_Key;
extern uchar Select_PHY_Key_Mode;
extern uchar KeyBoard_KeyLed[LAYER_COUNT * 48];
extern uchar RGB_LED_Md[LAYER_COUNT];
extern uchar RgbLED_Change_Flag;
extern uchar KeyBoard_Connect_Sta;
extern uchar Dev_Sta_Ds_Flag;
extern hid_device_info *hid_info;
extern quint16 VID;
extern quint16 PID;
extern const quint16 PID_GRU[8];
extern uchar KD_Ver_Infor;
extern QSpinBox *delay_spinBoxes[18];
// Text the legacy key chooser appends to its selected button; empty, and
// the program never sets it.
extern QString Widget_Click_Key_Value;

// Geometry shared with the keypad layouts.
extern int Window_W;
extern int Window_H;
extern int PYKEY_LineSpacing;
extern int PYKEY_columnSpacing;

void Init_All_PHY_KEY_Value();
// A record as the program starts with it: FD 00 01 01, zeros up to byte 63.
void Record_Start_Value(uchar *rec);

// Pointer to record `key` of `layer` in a table.
inline uchar *Key_Record_At(uchar *table, int layer, int key)
{
    return table + layer * LAYER_STRIDE + key * RECORD_SIZE;
}

// The table of the keypad generation currently connected or chosen.
inline bool Is_New_Generation() { return Cur_KeyBoard_KeyNum[2] >= 10; }
inline uchar *Active_Key_Table() { return Is_New_Generation() ? PHY2_KEY_Value : PHY_KEY_Value; }

// The model drawn before any is reported or chosen.
extern const uchar Default_KeyBoard_KeyNum[3];
// The model the window shows: the one laid out, or the default picture's
// while that is 0 keys and 0 knobs (a keypad that never reported a model
// was laid out, and the default drawn for it).
inline const uchar *Model_Shown()
{
    const bool none = !KeyBoard_KeyNum[0] && !KeyBoard_KeyNum[1];
    return none ? Default_KeyBoard_KeyNum : KeyBoard_KeyNum;
}
