// The open editor page decides the action type; the mouse page follows the
// keypad; the language switch.
#include "core/widget.h"
#include "core/logging.h"
#include "core/store.h"
#include "editor/pages.h"
#include "ui_widget.h"

#include <QApplication>
#include <QDebug>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTranslator>

// Action type of each editor page by tab index; 6 is the Procreate page.
static uchar Page_Action_Type(int index, uchar current)
{
    static const uchar types[7] = {1, 1, 2, 8, 3, 5, 1};
    return index >= 0 && index < 7 ? types[index] : current;
}

void Widget::on_tabWidget_currentChanged(int index)
{
    qCDebug(Quillbox_Log, "ui->tabWidget->setCurrentIndex = %d\n", index);

    // Leaving a newer keypad's RGB page: LED colours off the slots, frame back.
    if (index != 3 && Is_New_Generation() && Select_PHY_Key_Mode == 8) {
        Clear_All_Key_Bkcolor();
        if (Select_PHY_Key != 0)
            Dsp_Cur_PHY_Key_Biankuan();
    }

    Select_PHY_Key_Mode = Page_Action_Type(index, Select_PHY_Key_Mode);
    if (index == 3) {
        Prepare_Rgb_Page();
    } else if (index == 5) {
        // A box the new range lifts is the page's doing, not the user's.
        const QScopedValueRollback<bool> loading(Loading_Delays, true);
        for (int k = 0; k < DELAY_ENTRY_COUNT; ++k) {
            if (QSpinBox *box = delay_spinBoxes[k]) {
                box->setSuffix(QStringLiteral("   ms"));
                box->setRange(k == 0 ? 0 : DELAY_ENTRY_FLOOR, 60000);
            }
        }
    }
    // Every page shows the selected key as its record holds it (the delay
    // page its delays, not what the boxes last held); a page that let it go
    // shows nothing of it.
    Show_Selected_Key();

    qCDebug(Quillbox_Log, "Select_PHY_Key_Mode = %d\n", Select_PHY_Key_Mode);
}

void Widget::Prepare_Rgb_Page()
{
    if (Is_New_Generation()) {
        Read_RgbLed_DataDsp();
    } else {
        // The older keypads' RGB page edits the layer's LED record, not a key.
        Select_PHY_Key = 0;
        Clear_All_Key_Bkcolor();
        Show_Rgb_Page();
    }
}

void Widget::Rgb_Page_Keypad_Changed()
{
    // A keypad of the other generation may have come while the RGB page was
    // open: the page must hold what entering it gives for this keypad.
    if (Select_PHY_Key_Mode == 8)
        Prepare_Rgb_Page();
}

void Widget::Mouse_Page()
{
    const bool gestures = Cur_KeyBoard_KeyNum[2] >= 11;
    const char *title = gestures ? (Lang_Mode == 0 ? "鼠标/划屏" : "Mouse/Swipe screen")
                                 : (Lang_Mode == 0 ? "鼠标" : "Mouse");
    ui->tabWidget->setTabText(4, QCoreApplication::translate("Widget", title));

    // The buttons carry the key table's own captions of the five gestures,
    // so the caption lookup finds each of them in either language.
    QPushButton *const buttons[5] = {ui->Like, ui->LeftSwipe, ui->RightSwipe, ui->UpSwipe, ui->DownSwipe};
    static const int gestureIndex[5] = {107, 108, 109, 110, 111};
    for (int g = 0; g < 5; ++g) {
        buttons[g]->setVisible(gestures);
        const int i = gestureIndex[g];
        buttons[g]->setText(Lang_Mode == 0 ? BasicKey_CN[i] : BasicKey_EN[i]);
    }
}

void Widget::on_change_clicked()
{
    if (Lang_Mode != 0 && Lang_Mode != 1)
        return;
    const bool toChinese = Lang_Mode == 1;

    // Installed only for this call: texts that code sets later follow Lang_Mode.
    // A file that does not load leaves the texts as the form has them.
    QTranslator translator;
    (void)translator.load(toChinese ? QStringLiteral(":/lanague_cn.qm") : QStringLiteral(":/lanague_en.qm"));
    QCoreApplication::installTranslator(&translator);
    Lang_Mode = toChinese ? 0 : 1;
    ui->retranslateUi(this);
    ui->change->setText(toChinese ? QStringLiteral("English") : QStringLiteral("中文"));
    if (toChinese)
        InitBasic();
    else
        InitBasicEn();
    // The form's texts are back on the key slots and the delay labels: they
    // show the records again, in the new language.
    Show_Tables();
}
