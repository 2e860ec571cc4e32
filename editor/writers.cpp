#include "core/keytable.h"
#include "core/logging.h"
#include "core/store.h"
#include "core/widget.h"
#include "editor/records.h"

#include <QDebug>

// The record being edited: the selected key of the shown layer, in the table
// of the keypad's generation.
static uchar *Selected_Record()
{
    return Key_Record_At(Active_Key_Table(), Select_PHY_Key_Layer, Select_PHY_Key);
}

static bool Refuse_Full_Record()
{
    qCDebug(Quillbox_Log, "Key record full: Layer=%d  Key=%d", Select_PHY_Key_Layer, Select_PHY_Key);
    return false;
}

// Common end of every writer. The header is written again because a layer
// read since the key was selected may have replaced it, and the save sends
// the record to the key and layer its header names.
static bool Finish_Record_Write(Widget *w, uchar *rec, int dumpBytes)
{
    Record_Address(rec, Select_PHY_Key, Select_PHY_Key_Layer);
    rec[3] = Select_PHY_Key_Mode;
    w->Flag_KeyVale_Modify(Select_PHY_Key_Layer, Select_PHY_Key);
    for (int i = 0; i < dumpBytes; ++i)
        qCDebug(Quillbox_Log, "Key_array %d %x", i, rec[i]);
    return true;
}

bool Widget::SetBasicKey(int index)
{
    const uchar i = uchar(index);
    if (i >= BasicKey_Count)
        return false;
    const bool newer = Is_New_Generation();
    uchar *rec = Selected_Record();
    if (!Record_Add_Key(rec, newer, BasicKey_Code[i]))
        return Refuse_Full_Record();
    return Finish_Record_Write(this, rec, newer ? 64 : 50);
}

bool Widget::SetFunKey(int index)
{
    const uchar i = uchar(index);
    if (i >= BasicKey_Count)
        return false;
    const bool newer = Is_New_Generation();
    uchar *rec = Selected_Record();
    bool fits = true;
    if (i >= 20 && i <= BasicKey_Range[1])
        fits = Symbol_Sent_With_Shift(i) ? Record_Add_Shifted(rec, newer, BasicKey_Code[i])
                                         : Record_Add_Key(rec, newer, BasicKey_Code[i]);
    else if (i < 20)
        fits = Record_Add_Modifiers(rec, newer, BasicKey_Code[i]);
    if (!fits)
        return Refuse_Full_Record();
    return Finish_Record_Write(this, rec, 64);
}

bool Widget::SetMulKey(int index)
{
    const uchar i = uchar(index);
    if (i + 1 >= BasicKey_Count)
        return false;
    uchar *rec = Selected_Record();
    // A record holds one usage; a second one is refused rather than written
    // where the captions would not show it.
    if (!Record_Set_Multimedia(rec, Is_New_Generation(), BasicKey_Code[i], BasicKey_Code[i + 1]))
        return Refuse_Full_Record();
    return Finish_Record_Write(this, rec, 50);
}

bool Widget::SetMousePage(int index)
{
    const uchar i = uchar(index);
    if (i >= BasicKey_Count)
        return false;
    on_CleanButton_clicked();
    uchar *rec = Selected_Record();
    const uchar action = BasicKey_Code[i];
    Record_Set_Mouse(rec, Is_New_Generation(), action);
    if (action == 0x6C)
        qCDebug(Quillbox_Log, "0x6c 0x6c 0x6c");
    return Finish_Record_Write(this, rec, 50);
}
