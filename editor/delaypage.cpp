// The delay page: one delay per entry of a key on newer keypads (18 spin
// boxes beside labels naming each entry's key), one delay per key on older
// keypads (a slider and a spin box that mirror each other).
#include "core/store.h"
#include "core/logging.h"
#include "core/widget.h"
#include "editor/pages.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>

static QPushButton *Delay_Label_Button(QWidget *root, int n)
{
    return root->findChild<QPushButton *>(QStringLiteral("pushButton_delay_%1").arg(n));
}

// The selected key's record in the newer table, where the entry delays live.
static uchar *Selected_Newer_Record()
{
    return Key_Record_At(PHY2_KEY_Value, Select_PHY_Key_Layer, Select_PHY_Key);
}

void Widget::Delay_Page_Init()
{
    for (int n = 1; n <= DELAY_ENTRY_COUNT; ++n) {
        const QString name = QStringLiteral("delay_spinBox_%1").arg(n);
        QSpinBox *box = findChild<QSpinBox *>(name);
        // The array outlives the window: a box missing from this form must
        // not leave the previous window's pointer behind.
        delay_spinBoxes[n - 1] = box;
        if (!box) {
            qCWarning(Quillbox_Log) << "Could not find" << name;
            continue;
        }
        Delay_Box_Value[n - 1] = box->value();
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &Widget::onSpinBoxValueChanged,
                Qt::UniqueConnection);
    }
}

// Stores `value` as the delay of entry k of the selected key (newer record).
// A value the page loaded into its box is not the user's change.
void Widget::Store_Entry_Delay(int k, int value, bool usersChange)
{
    uchar *rec = Selected_Newer_Record();
    Set_Entry_Delay(rec, k, value);
    // The flag sends the record: it must be addressed to this key, also when
    // it was never selected since a read filled it.
    Record_Address_Active(Select_PHY_Key_Layer, Select_PHY_Key);
    Flag_KeyVale_Modify(Select_PHY_Key_Layer, Select_PHY_Key, usersChange);
    qCDebug(Quillbox_Log) << "Updated delay_values[" << k << "] =" << Entry_Delay(rec, k);
}

void Widget::onSpinBoxValueChanged(int value)
{
    auto *box = qobject_cast<QSpinBox *>(sender());
    if (!box)
        return;
    int k = 0;
    while (k < DELAY_ENTRY_COUNT && delay_spinBoxes[k] != box)
        ++k;
    if (k == DELAY_ENTRY_COUNT)
        return;
    const int previous = Delay_Box_Value[k];
    Delay_Box_Value[k] = value;
    if (Select_PHY_Key == 0)
        return;
    // A new lower bound that lifts the box does not come from the key: a delay
    // the key already holds at or above it stays (the page loads it right
    // after); a lower one is lifted with the box.
    if (value == box->minimum() && previous < value
        && Entry_Delay(Selected_Newer_Record(), k) >= value)
        return;
    Store_Entry_Delay(k, value, !Loading_Delays);
}

// Shows the selected key's delays in the 18 spin boxes (the defaults when no
// key is selected), so the page never shows another key's. Where a box
// cannot show the stored delay, the record takes what the box shows, as a
// key selection on this page does.
void Widget::Load_Delay_SpinBoxes()
{
    const uchar *rec = Selected_Newer_Record();
    for (int k = 0; k < DELAY_ENTRY_COUNT; ++k) {
        QSpinBox *box = delay_spinBoxes[k];
        if (!box)
            continue;
        const int stored = Entry_Delay(rec, k);
        {
            const QSignalBlocker quiet(box);
            box->setValue(Entry_Delay_Shown(k, Select_PHY_Key ? stored : 0));
        }
        Delay_Box_Value[k] = box->value();
        if (Select_PHY_Key && box->value() != stored)
            Store_Entry_Delay(k, box->value(), false);
    }
}

// A key selected on the page: each box takes the key's delay through a
// change of its value, so the delay handler stores and flags exactly where a
// box's shown value changes.
void Widget::Load_Selected_Key_Delays()
{
    const QScopedValueRollback<bool> loading(Loading_Delays, true);
    const uchar *rec = Selected_Newer_Record();
    for (int k = 0; k < DELAY_ENTRY_COUNT; ++k) {
        if (QSpinBox *box = delay_spinBoxes[k])
            box->setValue(Entry_Delay_Shown(k, Entry_Delay(rec, k)));
    }
}

void Widget::Dsp_keyVal_To_DelayKey()
{
    const bool selected = Select_PHY_Key != 0;
    for (QSpinBox *box : delay_spinBoxes) {
        if (!box)
            continue;
        box->setEnabled(selected);
        if (selected)
            box->setReadOnly(false);
    }

    const uchar *rec = Selected_Newer_Record();
    if (rec[3] != 1)
        return;
    const QString *captions = Lang_Mode == 1 ? BasicKey_EN : BasicKey_CN;
    for (int k = 0; k < DELAY_ENTRY_COUNT; ++k) {
        QPushButton *label = Delay_Label_Button(this, k + 1);
        if (!label)
            continue;
        const Delay_Label shown = Delay_Entry_Label(rec[New_Code_Byte(k)], BasicKey_Code, captions);
        if (shown.setText)
            label->setText(shown.text);
        if (shown.setStyle)
            label->setStyleSheet(QString::fromLatin1(shown.filled ? DELAY_LABEL_KEY_STYLE : DELAY_LABEL_EMPTY_STYLE));
    }
}

void Widget::slotSpinbox_slider()
{
    ui->spinBox->setValue(ui->horizontalSlider->value());
}

void Widget::slotslider_Spinbox()
{
    ui->horizontalSlider->setValue(ui->spinBox->value());
    Key_Delay_Page_Opt();
}

void Widget::Key_Delay_Page_Opt()
{
    const int v = ui->spinBox->value();
    ui->lineEdit->setText(QStringLiteral(" %1 MS").arg(v));
    if (Select_PHY_Key == 0)
        return;
    uchar *rec = Key_Record_At(PHY_KEY_Value, Select_PHY_Key_Layer, Select_PHY_Key);
    Set_Single_Delay(rec, v, Select_PHY_Key_Mode);
    Record_Address_Active(Select_PHY_Key_Layer, Select_PHY_Key);
    Flag_KeyVale_Modify(Select_PHY_Key_Layer, Select_PHY_Key);
    for (int i = 0; i < 50; ++i)
        qCDebug(Quillbox_Log, "Key_array %d %x", i, rec[i]);
}
