// Layer choice and the two clears. They change the store only; what reaches
// the keypad is decided by the modify flags at the next save.
#include "core/widget.h"
#include "core/logging.h"
#include "core/store.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <QDebug>
#include <QSpinBox>

#include <cstring>

static const char Layer_Chosen_Style[] = "QPushButton{background-color: #FFFFFF;color:#383838;}";
static const char Layer_Other_Style[] = "QPushButton{background-color: #383838;color:#FFFFFF;}";

// Zeroes the payload of one record in both tables; the header stays.
static void Clear_Record_Payload(int layer, int key)
{
    for (uchar *table : {PHY_KEY_Value, PHY2_KEY_Value})
        memset(Key_Record_At(table, layer, key) + 4, 0, 60);
}

static void Set_Delay_Boxes_To_50()
{
    for (QSpinBox *box : delay_spinBoxes) {
        if (box)
            box->setValue(50);
    }
}

void Widget::SendLayer(int index)
{
    Select_PHY_Key_Layer = uchar(index);

    QPushButton *const layerButtons[3] = {ui->Layer1, ui->Layer2, ui->Layer3};
    for (int i = 0; i < 3; ++i)
        layerButtons[i]->setStyleSheet(QLatin1String(i == index ? Layer_Chosen_Style : Layer_Other_Style));

    Select_PHY_Key = 0;
    // The new layer's captions; the key is deselected, so its editors show
    // nothing of it.
    Show_Tables();
    qCDebug(Quillbox_Log, "Select_PHY_Key_Layer = %d\n", Select_PHY_Key_Layer);

    if (Is_New_Generation() && Select_PHY_Key_Mode == 8)
        Read_RgbLed_DataDsp();
}

void Widget::on_CleanButton_clicked()
{
    const int layer = Select_PHY_Key_Layer;
    const int key = Select_PHY_Key;

    // With no key selected there is nothing to clear: record 0 of an older
    // layer holds that layer's LED settings.
    if (key != 0)
        Clear_Record_Payload(layer, key);

    // Ending at 0 after 50 always changes the first box, so the delay handler
    // flags the selected record and the clear reaches the keypad.
    Set_Delay_Boxes_To_50();
    if (delay_spinBoxes[0])
        delay_spinBoxes[0]->setValue(0);
    Show_Tables();
}

void Widget::on_CleanALLButton_clicked()
{
    const int layer = Select_PHY_Key_Layer;

    Set_Delay_Boxes_To_50();

    // The cleared records of the keys the shown keypad has are flagged so that
    // Save empties them on the keypad too; their header is set so that each
    // goes out addressed to its own key, also when it was never selected or
    // read. Slots the keypad does not have send nothing.
    for (int key = 1; key <= 25; ++key) {
        Clear_Record_Payload(layer, key);
        for (uchar *table : {PHY_KEY_Value, PHY2_KEY_Value})
            Record_Address(Key_Record_At(table, layer, key), uchar(key), uchar(layer));
        if (Slot_On_Picture(key))
            Flag_KeyVale_Modify(uchar(layer), uchar(key));
    }

    // Slots 26 and 27 are never drawn; their captions hold nothing either.
    for (int n = 26; n <= 27; ++n) {
        if (QPushButton *slot = Key_Slot_Button(n))
            slot->setText(QStringLiteral("NULL"));
    }
    Show_Tables();
}
