/*
 * Lays out the main window's fixed controls whenever the window resizes. The new size is stored in
 * Window_W and Window_H, turned into rectangles by Fixed_Control_Rects and applied control by
 * control. The keypad is then redrawn and the selected key marked again.
 */
#include "core/store.h"
#include "core/widget.h"
#include "dialogs/dialog1.h"
#include "layouts/layoutmath.h"
#include "ui_widget.h"

#include <QResizeEvent>

void Widget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);

    Window_W = event->size().width();
    Window_H = event->size().height();
    // The event's size, cast to uint, is the only input. The same width and height always give the
    // same rectangles.
    const Kb_Fixed_Rects r = Fixed_Control_Rects(uint(Window_W), uint(Window_H));

    Model_Dialog->setGeometry(To_QRect(r.chooser));
    Model_Dialog->Follow_Window_Size();

    ui->LAYER_SELE->setGeometry(To_QRect(r.layer_sele));
    ui->Layer1->setGeometry(To_QRect(r.layer[0]));
    ui->Layer2->setGeometry(To_QRect(r.layer[1]));
    ui->Layer3->setGeometry(To_QRect(r.layer[2]));
    ui->tabWidget->setGeometry(To_QRect(r.tab));

    // A fresh tab style makes the tab bar measure its tabs for the new size.
    Set_Tab_Style();

    ui->pushButton_SeleKey->setGeometry(To_QRect(r.sele_key));
    ui->Dev_Sta_Dsp->setGeometry(To_QRect(r.banner));
    ui->cancel->setGeometry(To_QRect(r.cancel));
    ui->Read_Configuration->setGeometry(To_QRect(r.read));
    ui->cancel_2->setGeometry(To_QRect(r.cancel_2));
    ui->download->setGeometry(To_QRect(r.download));
    ui->dowload_kuang->setGeometry(To_QRect(r.frame));

    // The keypad redraw comes after every fixed control has its new geometry. PHY_KEY_Sele_Frame
    // then marks Select_PHY_Key again on the new layout.
    Identify_KeyBoard_style();
    PHY_KEY_Sele_Frame(Select_PHY_Key);
}
