// The delay page: one delay per entry of a key on newer keypads (18 spin
// boxes beside labels naming each entry's key), one delay per key on older
// keypads (a slider and a spin box that mirror each other).
#include "core/store.h"
#include "core/logging.h"
#include "core/widget.h"
#include "editor/pages.h"
#include "editor/records.h"
#include "layouts/restyle.h"
#include "ui_widget.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QSpinBox>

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
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &Widget::onSpinBoxValueChanged,
                Qt::UniqueConnection);
    }
    // The labels are shown on every path that shows the selected key: found
    // once, not searched for in the whole window each time.
    for (int n = 1; n <= DELAY_ENTRY_COUNT; ++n)
        Delay_Labels[n - 1] = findChild<QPushButton *>(QStringLiteral("pushButton_delay_%1").arg(n));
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
    // What the page shows of a key, or a range it sets, is no change: the
    // record keeps what the keypad gave it until the user sets the box.
    if (Select_PHY_Key == 0 || Loading_Delays)
        return;
    uchar *rec = Selected_Newer_Record();
    Set_Entry_Delay(rec, k, value);
    // The flag sends the record: it must be addressed to this key, whatever
    // filled it last.
    Record_Address_Active(Select_PHY_Key_Layer, Select_PHY_Key);
    Flag_KeyVale_Modify(Select_PHY_Key_Layer, Select_PHY_Key);
    qCDebug(Quillbox_Log) << "Updated delay_values[" << k << "] =" << Entry_Delay(rec, k);
}

// Shows the selected key's delays in the 18 spin boxes (the defaults when no
// key is selected), so the page never shows another key's. A delay below a
// box's floor shows as the floor; the record keeps its own.
void Widget::Load_Delay_SpinBoxes()
{
    const QScopedValueRollback<bool> loading(Loading_Delays, true);
    const uchar *rec = Selected_Newer_Record();
    for (int k = 0; k < DELAY_ENTRY_COUNT; ++k) {
        if (QSpinBox *box = delay_spinBoxes[k])
            box->setValue(Entry_Delay_Shown(k, Select_PHY_Key ? Entry_Delay(rec, k) : 0));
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

    // A record of another action type holds no keys in its entries: its
    // labels say so rather than keep another key's.
    const uchar *rec = Selected_Newer_Record();
    const bool keys = rec[3] == 1;
    const QString *captions = Lang_Mode == 1 ? BasicKey_EN : BasicKey_CN;
    for (int k = 0; k < DELAY_ENTRY_COUNT; ++k) {
        QPushButton *label = Delay_Labels[k];
        if (!label)
            continue;
        const Delay_Label shown = Delay_Entry_Label(keys ? rec[New_Code_Byte(k)] : 0, BasicKey_Code, captions);
        label->setText(shown.text);
        Set_Style_Sheet_If_Changed(label, QString::fromLatin1(shown.filled ? DELAY_LABEL_KEY_STYLE : DELAY_LABEL_EMPTY_STYLE));
    }
}

void Widget::slotSpinbox_slider()
{
    ui->spinBox->setValue(ui->horizontalSlider->value());
}

void Widget::slotslider_Spinbox()
{
    ui->horizontalSlider->setValue(ui->spinBox->value());
    // A delay the page shows is no change.
    if (!Loading_Delays)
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
