#include "core/store.h"
#include "core/widget.h"
#include "layouts/layoutmath.h"
#include "layouts/picture.h"
#include "layouts/restyle.h"
#include "ui_widget.h"

#include <QLabel>

namespace {

struct Slot_Pair
{
    QPushButton *Ui_Widget::*button;
    QLabel *Ui_Widget::*label;
};

#define QB_SLOT(n) {&Ui_Widget::pushButton_K##n, &Ui_Widget::pushButton_K##n##_BK}
const Slot_Pair Slots[27] = {
    QB_SLOT(1), QB_SLOT(2), QB_SLOT(3), QB_SLOT(4), QB_SLOT(5), QB_SLOT(6), QB_SLOT(7),
    QB_SLOT(8), QB_SLOT(9), QB_SLOT(10), QB_SLOT(11), QB_SLOT(12), QB_SLOT(13), QB_SLOT(14),
    QB_SLOT(15), QB_SLOT(16), QB_SLOT(17), QB_SLOT(18), QB_SLOT(19), QB_SLOT(20), QB_SLOT(21),
    QB_SLOT(22), QB_SLOT(23), QB_SLOT(24), QB_SLOT(25), QB_SLOT(26), QB_SLOT(27),
};
#undef QB_SLOT

void Apply_Keyboard_Layout(Ui_Widget *ui, const Kb_Layout_Result &r)
{
    PYKEY_Width = r.key_width;
    PYKEY_Height = r.key_height;
    uint *const knobs[3] = {&KN1_Height, &KN2_Height, &KN3_Height};
    for (int j = 0; j < 3; ++j)
        if (r.knob_written[j])
            *knobs[j] = r.knob[j];
    PYKEY_LineSpacing = int(r.line_spacing);
    PYKEY_columnSpacing = int(r.column_spacing);

    ui->ALL_KEY_BK->setGeometry(To_QRect(r.body));
    ui->lineEdit->setGeometry(To_QRect(r.edit));

    for (const Kb_Slot_Op &op : r.ops) {
        QPushButton *button = ui->*Slots[op.slot - 1].button;
        QLabel *label = ui->*Slots[op.slot - 1].label;
        if (op.hide) {
            button->hide();
            label->hide();
            continue;
        }
        button->setGeometry(To_QRect(op.button));
        if (op.style == Kb_Button_Style::Key)
            Set_Style_Sheet_If_Changed(button, Key_Style());
        else if (op.style == Kb_Button_Style::Round)
            Set_Style_Sheet_If_Changed(button, Round_Style(op.round_size));
        // A slot style with a background but no border of its own would let
        // the native style paint an opaque panel over the picture; a flat
        // button paints none, so the slot stays see-through as it is meant;
        // Slot_Colour paints the colour such a sheet gives it.
        button->setFlat(true);
        label->setGeometry(To_QRect(op.label));
        if (!op.label_style.isEmpty())
            Set_Style_Sheet_If_Changed(label, op.label_style);
        label->setPixmap(Load_Scaled_Picture(op.picture, op.pic_w, op.pic_h));
        button->show();
        label->show();
    }

    // The QR picture belongs to one keypad only: no other model keeps it.
    if (r.qr_code) {
        ui->KB_6ADD2_QR_CODE->setGeometry(To_QRect(r.qr));
        ui->KB_6ADD2_QR_CODE->setPixmap(
            Load_Scaled_Picture(QStringLiteral(":/image/VESK_KD/KH_QR_CODE_EN.png"), r.qr_pic, r.qr_pic));
        ui->KB_6ADD2_QR_CODE->show();
    } else {
        ui->KB_6ADD2_QR_CODE->hide();
    }
}

} // namespace

void Widget::Identify_KeyBoard_style()
{
    Set_Keyboard_Layout(Choose_Keyboard_Layout(KeyBoard_KeyNum[0], KeyBoard_KeyNum[1], KeyBoard_KeyNum[2],
                                               Cur_KeyBoard_KeyNum[2], PID, KD_Ver_Infor));

    ui->pushButton_K26->hide();
    ui->pushButton_K26_BK->hide();
    ui->pushButton_K27->hide();
    ui->pushButton_K27_BK->hide();

    Keep_Selection_On_Keypad();
    // The layout gives every key slot its plain style: on the RGB page they
    // show their LED colours again.
    if (Select_PHY_Key_Mode == 8)
        Show_Rgb_Page();
}

// Draws one keypad model from its row of the layout table; the routine's
// name is Keyboard_Layout_Name(layout).
void Widget::Set_Keyboard_Layout(Kb_Layout layout)
{
    Apply_Keyboard_Layout(ui, Compute_Keyboard_Layout(Layout_Spec(layout), uint(Window_H)));
}

// A key the new model does not have can no longer be edited: drop the
// selection. A key it still has keeps its frame.
void Widget::Keep_Selection_On_Keypad()
{
    // The key group is made after the first layout of the constructor.
    if (!KeyButton_Group || Select_PHY_Key < 1 || Select_PHY_Key > 25)
        return;
    QAbstractButton *selected = KeyButton_Group->button(Select_PHY_Key);
    if (selected && !selected->isHidden()) {
        if (Select_PHY_Key_Mode != 8)
            Dsp_Cur_PHY_Key_Biankuan();
        return;
    }
    Select_PHY_Key = 0;
    if (selected)
        selected->setStyleSheet(Key_Style());
    // The editors, the delay page's included, show nothing of the dropped key.
    Show_Selected_Key();
}
