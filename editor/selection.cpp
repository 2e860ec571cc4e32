// Selecting a key slot and framing it.
#include "core/widget.h"
#include "core/logging.h"
#include "core/store.h"
#include "editor/records.h"
#include "layouts/layoutmath.h"
#include "layouts/restyle.h"
#include "ui_widget.h"

#include <QDebug>

static const char Selected_Key_Slot_Style[] =
    "QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:10px;color:#FFFFFF;"
    "border:4px solid #e1e100;}";

void Widget::on_changeButtonGroup(int id)
{
    if (id < 1 || id > 25)
        return;
    // The older keypads' RGB page edits the layer's LED record, not a key.
    if (!Is_New_Generation() && Select_PHY_Key_Mode == 8)
        return;

    QAbstractButton *clicked = KeyButton_Group->checkedButton();
    if (!clicked)
        clicked = KeyButton_Group->button(id);
    qCDebug(Quillbox_Log).noquote() << tr("被选中按钮的objectName==%1").arg(clicked ? clicked->objectName() : QString());

    qCDebug(Quillbox_Log, "Select_PHY_Key value is  %d ", id);
    Select_PHY_Key = uchar(id);

    Record_Address(Key_Record_At(Active_Key_Table(), Select_PHY_Key_Layer, id), uchar(id), Select_PHY_Key_Layer);

    // Its name, text and delays, on whatever page: the delay page shows them
    // when it is entered, and the clears set the boxes from what they show.
    Show_Selected_Key();

    PHY_KEY_Sele_Frame(uchar(id));
}

// Slots 1..25 take the key style, as the keypad layout draws it, and the
// slot `framed` (if any) the yellow frame. Only changed sheets are set: a
// resize frames the selected key again each time.
static void Style_Key_Slots(QButtonGroup *group, int framed)
{
    for (int id = 1; id <= 25; ++id) {
        if (QAbstractButton *slot = group->button(id))
            Set_Style_Sheet_If_Changed(slot, id == framed ? QString::fromLatin1(Selected_Key_Slot_Style) : Key_Style());
    }
}

void Widget::PHY_KEY_Sele_Frame(uchar key)
{
    if (key < 1 || key > 25) {
        if (key == 0xFF)
            Clear_All_Key_Bkcolor();
        return;
    }
    // On the RGB page the slots carry LED colours.
    if (Select_PHY_Key_Mode == 8)
        return;
    if (KeyButton_Group)
        Style_Key_Slots(KeyButton_Group, key);
}

void Widget::Clear_All_Key_Bkcolor()
{
    if (KeyButton_Group)
        Style_Key_Slots(KeyButton_Group, 0);
}

void Widget::Dsp_Cur_PHY_Key_Biankuan()
{
    if (QAbstractButton *slot = KeyButton_Group->button(Select_PHY_Key))
        slot->setStyleSheet(QLatin1String(Selected_Key_Slot_Style));
}
