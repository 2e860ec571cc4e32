#include "layouts/modelset.h"
#include "core/logging.h"

#include "core/platform.h"
#include "core/reports.h"
#include "core/store.h"
#include "core/widget.h"
#include "ui_widget.h"

#include <QDebug>
#include <QGridLayout>
#include <QPushButton>

int Model_Set_Wait_Ms = 200;

const Model_Set_Entry *Model_Set_Entry_Of(int id)
{
    static const Model_Set_Entry models[16] = {
        {"2KEY", 3, 0, 2, 0, 0},      {"3+1KEY", 3, 1, 3, 1, 0},   {"4KEY", 3, 2, 4, 0, 0},
        {"4+1KEY", 3, 3, 4, 1, 0},    {"5KEY", 3, 4, 5, 0, 0},     {"6KEY", 3, 5, 6, 0, 0},
        {"6+1KEY", 3, 6, 6, 1, 0},    {"6+2KEY", 4, 0, 6, 2, 0},   {"9+2KEY", 4, 1, 9, 2, 0},
        {"9+3KEY", 4, 2, 9, 3, 0},    {"11+3KEY", 4, 3, 11, 3, 0}, {"12+2KEY", 4, 4, 12, 2, 0},
        {"12+3KEY", 4, 5, 12, 3, 0},  {"15+3KEY", 4, 6, 15, 3, 0}, {"4+1_2KEY", 5, 0, 4, 1, 1},
        {"3KEY", 5, 1, 3, 0, 0},
    };
    return id >= 1 && id <= 16 ? &models[id - 1] : nullptr;
}

void Widget::Set_Keyboard_Ver()
{
    // One set of buttons per window, however often the page is asked for.
    if (Keyboard_Ver_Group)
        return;

    QPushButton *buttons[16];
    for (int id = 1; id <= 16; ++id)
        buttons[id - 1] = new QPushButton(QString::fromLatin1(Model_Set_Entry_Of(id)->text));

    // The group belongs to the window and goes with it.
    Keyboard_Ver_Group = new QButtonGroup(this);
    for (int id = 1; id <= 16; ++id)
        Keyboard_Ver_Group->addButton(buttons[id - 1], id);
    for (int id = 1; id <= 16; ++id) {
        QAbstractButton *button = Keyboard_Ver_Group->button(id);
        button->setMinimumHeight(80);
        button->setStyleSheet(QStringLiteral(
            "QPushButton{background-color: rgb(125, 125, 125);border-radius:5px;color:#FFFFFF;font-size : 25px;}"));
    }
    Keyboard_Ver_Group->setExclusive(true);
    connect(Keyboard_Ver_Group, SIGNAL(buttonClicked(int)), this, SLOT(Set_Keyboard_Ver_SLOT(int)),
            Qt::AutoConnection);

    // The cells are those of swatches 15 to 30; the buttons share them.
    for (int id = 1; id <= 16; ++id) {
        const Model_Set_Entry *model = Model_Set_Entry_Of(id);
        ui->gridLayout_12->addWidget(buttons[id - 1], model->row, model->column, 1, 1, Qt::Alignment());
    }
}

void Widget::Set_Keyboard_Ver_SLOT(int id)
{
    qCDebug(Quillbox_Log, "en key is = %d", id);
    const Model_Set_Entry *model = Model_Set_Entry_Of(id);
    if (!model)
        return;
    const Report request = Set_Model_Report(model->keys, model->knobs, model->variant);
    if (KeyBoard_Connect_Sta != 1)
        return;
    if (Link.Send(request) != Keypad_Link::Outcome::Done)
        return;

    qCDebug(Quillbox_Log, "1234567");
    Blocking_Wait_Ms(Model_Set_Wait_Ms);
    // Record 0 is the LED record of the older generation only: on a newer
    // keypad it is an ordinary record the user did not edit, so it is
    // neither changed nor flagged there.
    if (!Is_New_Generation()) {
        SetRgb_Led_Key(94); // LED mode 4
        SetRgb_Led_Key(87); // Cyan
    }
    HID_write();
    Blocking_Wait_Ms(Model_Set_Wait_Ms);
    Read_KeyBoard_KeyNum();
    // What the save could not write was made for the model the keypad had.
    if (Unsaved_Changes_Pending() && Unsaved_Model_Check())
        Display_Changes_Dropped(Model_Change::Connected);
}
