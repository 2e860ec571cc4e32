// What the window shows of the tables it holds: the key captions of the
// shown layer, the selected key's editors and the RGB page. Every path that
// changes the tables, the selection or the page ends here, so nothing shown
// is left over from before it.
#include "core/store.h"
#include "core/widget.h"
#include "editor/pages.h"
#include "layouts/layoutmath.h"
#include "layouts/restyle.h"
#include "ui_widget.h"

#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>

void Widget::Show_Tables()
{
    Traversal_Key_Txt(Select_PHY_Key_Layer);
    Show_Selected_Key();
    if (Select_PHY_Key_Mode == 8)
        Show_Rgb_Page();
}

// The selected key's name, its text and its delays, as its record holds
// them; with none selected the editors show nothing of any key. Showing
// stores nothing.
void Widget::Show_Selected_Key()
{
    const int key = Select_PHY_Key;
    if (key >= 1 && key <= 27)
        ui->pushButton_SeleKey->setText(Lang_Mode != 0 ? KeyName_EN[key - 1] : KeyName_CN[key - 1]);
    else
        ui->pushButton_SeleKey->setText(QStringLiteral("NULL"));

    if (key != 0) {
        if (Is_New_Generation())
            Dsp_Select_PHY2_KeValue();
        else
            Dsp_Select_PHY_KeValue();
    } else if (!Is_New_Generation() && Select_PHY_Key_Mode == 8) {
        // The older RGB page edits the layer's LED record: its text is that record's.
        ui->lineEdit->setPlainText(Older_Led_Text());
    } else {
        ui->lineEdit->setPlainText(QString());
    }

    Dsp_keyVal_To_DelayKey();
    Load_Delay_SpinBoxes();
    Load_Single_Delay();
}

// The mode and colour names of the shown layer's LED record on an older
// keypad; empty while it holds no LED setting.
QString Widget::Older_Led_Text() const
{
    const uchar *led = Key_Record_At(PHY_KEY_Value, Select_PHY_Key_Layer, 0);
    if (led[0] != 0xFE)
        return QString();
    const bool english = Lang_Mode == 1;
    return Led_Byte_Text(led[11], english ? Color_Name_EN : Color_Name_CN, english ? Led_Mode_Name_EN : Led_Mode_Name_CN,
                         KD_Ver_Infor != 2);
}

// Older keypads: the selected key's one delay on the box and the slider,
// as near as they can show it.
void Widget::Load_Single_Delay()
{
    if (Is_New_Generation())
        return;
    const QScopedValueRollback<bool> loading(Loading_Delays, true);
    const uchar *rec = Key_Record_At(PHY_KEY_Value, Select_PHY_Key_Layer, Select_PHY_Key);
    ui->spinBox->setValue(Select_PHY_Key ? Single_Delay(rec) : 0);
}

// The RGB page of the shown layer. Newer keypads: the mode and the key
// colours known of the keypad linked (read from it, or set by the user
// since); a layer not read shows no mode and no colours. Older keypads: the
// mode the layer's LED record holds.
void Widget::Show_Rgb_Page()
{
    Show_Rgb_Mode();
    if (!Is_New_Generation())
        return;
    const int layer = Select_PHY_Key_Layer;
    const int keys = qMin<int>(KeyBoard_KeyNum[0], 16);
    for (int j = 1; j <= keys; ++j) {
        QPushButton *slot = Key_Slot_Button(j);
        if (!slot)
            continue;
        const uchar *rgb = KeyBoard_KeyLed + layer * 48 + 3 * (j - 1);
        Set_Style_Sheet_If_Changed(slot, Led_Colour_Known(layer, j)
                                             ? QStringLiteral("background-color: rgb(%1, %2, %3);").arg(rgb[0]).arg(rgb[1]).arg(rgb[2])
                                             : Key_Style());
    }
}

void Widget::Show_Rgb_Mode()
{
    const int layer = Select_PHY_Key_Layer;
    if (!Is_New_Generation()) {
        Show_Led_Mode(Led_Record_Mode(Key_Record_At(PHY_KEY_Value, layer, 0)));
        return;
    }
    const uchar mode = RGB_LED_Md[layer];
    Show_Led_Mode(Led_Mode_Known(layer) && mode <= 5 ? mode : -1);
}

void Widget::Show_Led_Mode(int mode)
{
    QPushButton *const buttons[6] = {ui->LED_Mode_0, ui->LED_Mode_1, ui->LED_Mode_2,
                                     ui->LED_Mode_3, ui->LED_Mode_4, ui->LED_Mode_5};
    for (int m = 0; m <= 5; ++m)
        Set_Style_Sheet_If_Changed(buttons[m], QString::fromLatin1(m == mode ? LED_MODE_SELECTED_STYLE : LED_MODE_UNSELECTED_STYLE));
}
