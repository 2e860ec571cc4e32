#include "store.h"
#include "core/logging.h"
#include "widget.h"
#include "editor/pages.h"

#include <cstring>

uchar PHY_KEY_Value[TABLE_SIZE];
uchar PHY2_KEY_Value[TABLE_SIZE];
uchar KeyVale_ModifyFlag[LAYER_COUNT * RECORDS_PER_LAYER];

uchar Cur_KeyBoard_KeyNum[3] = {0, 0, 0};
const uchar Default_KeyBoard_KeyNum[3] = {15, 3, 0};
uchar KeyBoard_KeyNum[3] = {15, 3, 0};
uchar Select_PHY_Key_Layer = 0;
uchar Select_PHY_Key = 0;
uchar Select_PHY_Key_Mode = 1;
uchar RGB_LED_Md[LAYER_COUNT] = {0, 0, 0};
uchar RgbLED_Change_Flag = 0;
uchar KeyBoard_Connect_Sta = 0;
uchar Dev_Sta_Ds_Flag = 0;
hid_device_info *hid_info = nullptr;
quint16 VID = 0x1189;
quint16 PID = 0x8840;
const quint16 PID_GRU[8] = {0x8842, 0x8840, 0x8830, 0x8831, 0x8832, 0x8833, 0x8850, 0x8851};
QSpinBox *delay_spinBoxes[18] = {};
QString Widget_Click_Key_Value;

// Every layer starts with the same 16 key colours (R, G, B).
#define DEFAULT_LAYER_COLORS \
    255, 0, 0,    255, 128, 48,  255, 255, 48,  0, 255, 0, \
    0, 255, 255,  0, 0, 255,     128, 0, 128,   139, 0, 0, \
    255, 165, 0,  255, 255, 150, 125, 255, 0,   0, 139, 139, \
    0, 0, 139,    255, 0, 255,   255, 102, 102, 255, 200, 100
uchar KeyBoard_KeyLed[LAYER_COUNT * 48] = {DEFAULT_LAYER_COLORS, DEFAULT_LAYER_COLORS, DEFAULT_LAYER_COLORS};
#undef DEFAULT_LAYER_COLORS

void Record_Start_Value(uchar *rec)
{
    memset(rec, 0, 64); // byte 64 keeps its value
    rec[0] = 0xFD;
    rec[2] = 1;
    rec[3] = 1;
}

void Init_All_PHY_KEY_Value()
{
    for (uchar *table : {PHY_KEY_Value, PHY2_KEY_Value}) {
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (int r = 0; r < RECORDS_PER_LAYER; ++r)
                Record_Start_Value(Key_Record_At(table, layer, r));
        }
    }
}

void Widget::Flag_KeyVale_Modify(uchar layer, uchar key)
{
    Note_Unsaved_Change();
    Unsaved_Record[layer * RECORDS_PER_LAYER + key] = true;
    KeyVale_ModifyFlag[layer * RECORDS_PER_LAYER + key] = 1;
    qCDebug(Quillbox_Log, "Modify key value Flag: Layer=%d  Key=%d \n", layer, key);
}

void Widget::Clean_Modify_KeyVale_flag()
{
    memset(KeyVale_ModifyFlag, 0, sizeof KeyVale_ModifyFlag);
}

// The first change after none pending belongs to the model shown now; every
// later one too, since a change of the model shown drops them.
void Widget::Note_Unsaved_Change()
{
    if (!Unsaved_Changes_Pending())
        memcpy(Unsaved_Model, Model_Shown(), sizeof Unsaved_Model);
}

bool Widget::Unsaved_Changes_Pending() const
{
    for (bool changed : Unsaved_Record) {
        if (changed)
            return true;
    }
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        if (Led_Layer_Changed(layer))
            return true;
    }
    return false;
}

// Record `index` (layer * 60 + record) shows again what it showed before
// the user changed it, and is not saved; unless the keypad may still hold
// a write of it: then Save sends what it shows now over that write. With
// `keepUnheld`, such a record whose held value is none of the keypad's
// keeps the user's change instead, as what goes out over the write: put
// back, that start or empty value would replace the keypad's own record.
// False when the change stays.
bool Widget::Drop_Record(int index, bool keepUnheld)
{
    if (keepUnheld && Write_Owed[index] && !Held_From_Keypad[Is_New_Generation() ? 1 : 0][index])
        return false;
    const int at = index / RECORDS_PER_LAYER * LAYER_STRIDE + index % RECORDS_PER_LAYER * RECORD_SIZE;
    memcpy(PHY_KEY_Value + at, Held_Records[0] + at, RECORD_SIZE);
    memcpy(PHY2_KEY_Value + at, Held_Records[1] + at, RECORD_SIZE);
    Unsaved_Record[index] = false;
    if (!Write_Owed[index])
        KeyVale_ModifyFlag[index] = 0;
    return true;
}

// Whether Save sends flagged record `index`: the user's change, or the
// keypad's own record as the window last read or saved it. A record flagged
// only because a write of it may be pending waits until a read gives the
// window the keypad's own.
bool Widget::Record_Due(int index) const
{
    return KeyVale_ModifyFlag[index] == 1
           && (Unsaved_Record[index] || Held_From_Keypad[Is_New_Generation() ? 1 : 0][index]);
}

void Widget::Hold_Record(const uchar *table, int layer, int key)
{
    const int generation = table == PHY2_KEY_Value ? 1 : 0;
    const int at = layer * LAYER_STRIDE + key * RECORD_SIZE;
    memcpy(Held_Records[generation] + at, table + at, RECORD_SIZE);
    Held_From_Keypad[generation][layer * RECORDS_PER_LAYER + key] = true;
}

// The held record of `key` on `layer` in the table of `generation` (1 for
// the newer) is now the window's own value, emptied or the start value.
void Widget::Forget_Held_Record(int generation, int layer, int key)
{
    Held_From_Keypad[generation][layer * RECORDS_PER_LAYER + key] = false;
}

void Widget::Hold_Led_Layer(int layer)
{
    memcpy(Held_Led + layer * 48, KeyBoard_KeyLed + layer * 48, 48);
    Held_Led_Mode[layer] = RGB_LED_Md[layer];
}

void Widget::Hold_All()
{
    memcpy(Held_Records[0], PHY_KEY_Value, TABLE_SIZE);
    memcpy(Held_Records[1], PHY2_KEY_Value, TABLE_SIZE);
    for (int layer = 0; layer < LAYER_COUNT; ++layer)
        Hold_Led_Layer(layer);
}
