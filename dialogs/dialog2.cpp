#include "dialogs/dialog2.h"
#include "core/logging.h"

#include "core/store.h"
#include "core/widget.h"
#include "editor/captions.h"
#include "editor/records.h"
#include "ui_dialog2.h"

#include <QButtonGroup>
#include <QDebug>
#include <QPushButton>
#include <QTimer>

#include <cstring>

// Key number n (1..24) is entry n - 1: the 15 keys, then the left, middle
// and right button of each knob.
static const char *const Key_Names[24] = {
    "pushButton_K1",  "pushButton_K2",  "pushButton_K3",  "pushButton_K4",  "pushButton_K5",
    "pushButton_K6",  "pushButton_K7",  "pushButton_K8",  "pushButton_K9",  "pushButton_K10",
    "pushButton_K11", "pushButton_K12", "pushButton_K13", "pushButton_K14", "pushButton_K15",
    "k1_left",        "k1_middle",      "k1_right",       "k2_left",        "k2_middle",
    "k2_right",       "k3_left",        "k3_middle",      "k3_right",
};

const char *Legacy_Key_Name(int n)
{
    return n >= 1 && n <= 24 ? Key_Names[n - 1] : nullptr;
}

int Legacy_Key_Number(const QString &name)
{
    for (int n = 1; n <= 24; ++n) {
        if (name == QLatin1String(Key_Names[n - 1]))
            return n;
    }
    return 0;
}

// Bytes 4..49: the payload of an older record.
static void Clear_Payload(uchar *record)
{
    memset(record + 4, 0, 46);
}

Dialog2::Dialog2(QWidget *parent)
    : QDialog(parent)
{
    ui = new Ui_Dialog2;
    ui->setupUi(this);

    // A middle button is 20 pixels narrower than the left one of its knob.
    for (int n = 1; n <= 24; ++n) {
        const bool middle = n == 17 || n == 20 || n == 23;
        const int width = middle ? Key_Button(n - 1)->sizeHint().width() - 20 : Key_Button(n)->sizeHint().width();
        Key_Button(n)->setMaximumWidth(width);
    }

    Task_Timer = new QTimer(this);
    connect(Task_Timer, &QTimer::timeout, this, &Dialog2::Time_Task);
    Task_Timer->start(50);

    // Only the main window has the key table and the assignment box.
    Main_Widget = qobject_cast<Widget *>(parent);

    for (int n = 1; n <= 24; ++n)
        Key_Button(n)->setCheckable(true);

    // The group belongs to the dialog and goes with it.
    buttonGroup = new QButtonGroup(this);
    for (int n = 1; n <= 24; ++n)
        buttonGroup->addButton(Key_Button(n), n);
    buttonGroup->setExclusive(true);
    connect(buttonGroup, SIGNAL(buttonClicked(int)), this, SLOT(on_changeButtonGroup(int)));
}

Dialog2::~Dialog2()
{
    delete ui;
}

QPushButton *Dialog2::Key_Button(int n) const
{
    const char *name = Legacy_Key_Name(n);
    return name ? findChild<QPushButton *>(QLatin1String(name)) : nullptr;
}

void Dialog2::receiveData(uchar CMD, QString Txt)
{
    qCDebug(Quillbox_Log) << "receiveData the value is " << int(CMD) << " " << Txt;
}

void Dialog2::Time_Task()
{
}

void Dialog2::on_changeButtonGroup(int)
{
    if (Select_PHY_Key_Mode == 8)
        return;
    const QAbstractButton *checked = buttonGroup->checkedButton();
    if (!checked)
        return;
    const QString name = checked->objectName();
    qCDebug(Quillbox_Log).noquote() << tr("被选中按钮的objectName==%1").arg(name);

    const int n = Legacy_Key_Number(name);
    const uchar layer = Select_PHY_Key_Layer;
    if (n == 0 || layer >= LAYER_COUNT)
        return;
    Select_PHY_Key = uchar(n);
    Record_Address(Key_Record_At(PHY_KEY_Value, layer, n), uchar(n), layer);
    if (Main_Widget)
        Main_Widget->Dsp_Select_PHY_KeValue();
}

void Dialog2::Set_SeleKeyValue()
{
    const int n = Select_PHY_Key;
    if (n == 1)
        qCDebug(Quillbox_Log) << "Select_PHY_Key the value is " << n;
    QPushButton *button = Key_Button(n);
    if (!button)
        return;
    const QString text = button->text();
    button->setText(text != QLatin1String("NULL") ? text + QLatin1Char(' ') + Widget_Click_Key_Value
                                                   : Widget_Click_Key_Value);
}

void Dialog2::Clean_Cur_SelectKey_Data()
{
    // With no key selected there is nothing to clear: record 0 of an older
    // layer holds the layer's LED settings. A selected key without a button
    // here (the main window's key 25) still has its record cleared.
    const int n = Select_PHY_Key;
    const uchar layer = Select_PHY_Key_Layer;
    if (n == 0 || n >= RECORDS_PER_LAYER || layer >= LAYER_COUNT)
        return;
    Clear_Payload(Key_Record_At(PHY_KEY_Value, layer, n));
    if (QPushButton *button = Key_Button(n))
        button->setText(QStringLiteral("NULL"));
}

void Dialog2::Clean_Cur_Layer_Data()
{
    const uchar layer = Select_PHY_Key_Layer;
    if (layer >= LAYER_COUNT)
        return;
    for (int n = 1; n <= 24; ++n)
        Clear_Payload(Key_Record_At(PHY_KEY_Value, layer, n));
    for (int n = 1; n <= 24; ++n)
        Key_Button(n)->setText(QStringLiteral("NULL"));
}

void Dialog2::Traversal_Key_Txt(uchar layer)
{
    // The captions come from the main window's key table, in Chinese
    // whatever the window shows.
    if (!Main_Widget || layer >= LAYER_COUNT)
        return;
    const Caption_Table t = {Main_Widget->BasicKey_Code, Main_Widget->BasicKey_CN, Main_Widget->BasicKey_Range,
                             Main_Widget->BasicKey_Count};
    // The chooser keeps its own older rule: "NULL" wherever bytes 10, 11 and
    // 14 are all 0, even for a key in a later entry.
    for (int n = 1; n <= 24; ++n) {
        const uchar *rec = Key_Record_At(PHY_KEY_Value, layer, n);
        Key_Button(n)->setText(rec[10] || rec[11] || rec[14] ? Key_Slot_Caption(t, rec, false) : QStringLiteral("NULL"));
    }
}
