// Page buttons carry no codes: a mouse release on one acts through its text,
// looked up among the key table's captions.
#include "core/widget.h"
#include "core/logging.h"
#include "core/store.h"
#include "ui_widget.h"

#include <QDebug>
#include <QEvent>

bool Widget::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of every page button comes through here; only releases act.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;

    for (QPushButton *button : qAsConst(Editor_Buttons)) {
        if (button != watched)
            continue;

        // The delay page's buttons are labels: no release reaches them. The
        // button saw the press, so it is put back up by hand.
        if (ui->tabWidget->currentIndex() == 5) {
            button->setDown(false);
            return true;
        }
        // A newer keypad's swatches and mode buttons have handlers of their own.
        if (Is_New_Generation() && Select_PHY_Key_Mode == 8)
            return false;

        Dispatch_Page_Button(button->text());
    }
    return false;
}

void Widget::Dispatch_Page_Button(const QString &text)
{
    qCDebug(Quillbox_Log).noquote().nospace() << "select the value is " << text;

    const auto found = BasicKey_Index_Map.constFind(text);
    if (found != BasicKey_Index_Map.constEnd()) {
        const int index = found.value();
        // LED colours and modes belong to the layer's LED record, never to a key.
        const bool ledIndex = index >= BasicKey_Range[4] && index <= BasicKey_Range[5];

        if (Select_PHY_Key != 0 && !ledIndex) {
            const uchar *rec = Key_Record_At(Active_Key_Table(), Select_PHY_Key_Layer, Select_PHY_Key);
            // Another action type replaces the assignment; the same type adds to it.
            if (rec[3] != Select_PHY_Key_Mode)
                on_CleanButton_clicked();
            if (Write_Key_Action(index))
                Set_SeleKeyValue(text);
            qCDebug(Quillbox_Log).noquote().nospace() << "select the value is " << index << " " << text;
        }
        if (!Is_New_Generation() && ledIndex) {
            SetRgb_Led_Key(index);
            qCDebug(Quillbox_Log).noquote().nospace() << "select the value is " << index << " " << text;
        }
    }
    qCDebug(Quillbox_Log, "KEY Touch");
}

bool Widget::Write_Key_Action(int index)
{
    if (index >= BasicKey_Range[0] && index <= BasicKey_Range[1])
        return SetFunKey(index);
    if (index >= BasicKey_Range[2] && index <= BasicKey_Range[3])
        return SetMulKey(index);
    if (index >= BasicKey_Range[6] && index <= BasicKey_Range[7])
        return SetMousePage(index);
    return SetBasicKey(index);
}

void Widget::Set_SeleKeyValue(QString label)
{
    qCDebug(Quillbox_Log).nospace() << "Select_PHY_Key the value is " << int(Select_PHY_Key);

    // There is no slot 0: without a selected key there is no caption to grow.
    QAbstractButton *slot = KeyButton_Group->button(Select_PHY_Key);
    if (!slot)
        return;
    const QString current = slot->text();
    const QString prefix = current == QLatin1String("NULL") ? QString() : current + QLatin1Char(' ');
    slot->setText(prefix + label);
    ui->lineEdit->setPlainText(slot->text());
}
