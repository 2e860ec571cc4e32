/*
 * Runs a frameless dialog of six keypad-model buttons, each given group id 1..6 in the same order
 * as the model table. Chooser_Model_Of maps a clicked id to its key and knob counts and picture.
 * The click handler writes those counts into Cur_KeyBoard_KeyNum and then emits Model_Chosen.
 * Set_Dsp_Kb_Size places buttons and pictures from Chooser_Layout at the main window's size. While
 * the dialog is hidden, that placement waits for showEvent.
 */
#include "dialogs/dialog1.h"
#include "core/logging.h"

#include "core/store.h"
#include "layouts/picture.h"
#include "layouts/restyle.h"
#include "ui_dialog1.h"

#include <QButtonGroup>
#include <QDebug>

const Chooser_Model *Chooser_Model_Of(int id)
{
    static const Chooser_Model models[6] = {
        {12, 2, ":/image/KB_12ADD2"},
        {5, 0, ":/image/KB_5KEY_MUTE"},
        {3, 1, ":/image/KB_3ADD1"},
        {6, 2, ":/image/KB_6ADD2"},
        {6, 0, ":/image/KB_6KEY"},
        {9, 3, ":/image/KB_9ADD3.png"},
    };
    // Ids are 1-based: id 3 gives models[2], 3 keys and 1 knob, while 0 or 7 give null.
    return id >= 1 && id <= 6 ? &models[id - 1] : nullptr;
}

Chooser_Rects Chooser_Layout(uint w, uint h)
{
    // Every rectangle is a fraction of the given width or height, so the chooser scales with the
    // window.
    auto W = [w](double f) { return Frac_Of(f, w); };
    auto H = [h](double f) { return Frac_Of(f, h); };
    Chooser_Rects r;
    r.caption = {W(0.22), H(0.02), W(0.30), H(0.04)};
    r.model[0] = {W(0.03), H(0.08), W(0.20), H(0.15)};
    r.model[1] = {W(0.28), H(0.08), W(0.20), H(0.15)};
    r.model[2] = {W(0.55), H(0.08), W(0.20), H(0.15)};
    // The second row starts lower, at 0.30 to 0.31 of the height, with boxes of 0.23 to 0.25
    // instead of the first row's 0.20 by 0.15.
    r.model[3] = {W(0.047), H(0.30), W(0.25), H(0.25)};
    r.model[4] = {W(0.28), H(0.31), W(0.23), H(0.23)};
    r.model[5] = {W(0.56), H(0.31), W(0.25), H(0.25)};
    return r;
}

Dialog1::Dialog1(QWidget *parent)
    : QDialog(parent)
{
    ui = new Ui_Dialog1;
    ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint, true);

    // The group belongs to the dialog and goes with it.
    buttonGroup = new QButtonGroup(this);
    // Ids follow the model table's order, so a clicked id indexes Chooser_Model_Of directly.
    buttonGroup->addButton(ui->BT_12key_2VT, 1);
    buttonGroup->addButton(ui->BT_5key_Mute, 2);
    buttonGroup->addButton(ui->BT_3key_1VT_Mute, 3);
    buttonGroup->addButton(ui->BT_6key_2VT, 4);
    buttonGroup->addButton(ui->BT_6key_0VT, 5);
    buttonGroup->addButton(ui->BT_9key_3VT, 6);
    buttonGroup->setExclusive(true);
    connect(buttonGroup, SIGNAL(buttonClicked(int)), this, SLOT(on_changeButtonGroup(int)));
}

Dialog1::~Dialog1()
{
    delete ui;
}

QPushButton *Dialog1::Model_Button(int id) const
{
    QPushButton *const buttons[6] = {ui->BT_12key_2VT, ui->BT_5key_Mute, ui->BT_3key_1VT_Mute,
                                     ui->BT_6key_2VT, ui->BT_6key_0VT, ui->BT_9key_3VT};
    // No range check: callers pass only ids 1..6.
    return buttons[id - 1];
}

QLabel *Dialog1::Model_Picture(int id) const
{
    QLabel *const labels[6] = {ui->KB_12key_2VT, ui->KB_5key_Mute, ui->KB_3key_1VT_Mute,
                               ui->KB_6key_2VT, ui->KB_6key_0VT, ui->KB_9key_3VT};
    return labels[id - 1];
}

void Dialog1::on_changeButtonGroup(int id)
{
    const Chooser_Model *model = Chooser_Model_Of(id);
    // The chooser shows only for a keypad that never answers the model
    // query, which is an older one: its model is recorded in that layout.
    if (model) {
        // The third entry is always zeroed, whichever model is picked.
        Cur_KeyBoard_KeyNum[0] = model->keys;
        Cur_KeyBoard_KeyNum[1] = model->knobs;
        Cur_KeyBoard_KeyNum[2] = 0;
    }
    qCDebug(Quillbox_Log, "Select_PHY_Key value is  %d ", id);
    // Emitted only for a known id, and after Cur_KeyBoard_KeyNum is written, so receivers read the
    // new model.
    if (model)
        emit Model_Chosen();
}

void Dialog1::Set_Dsp_Kb_Size()
{
    const Chooser_Rects r = Chooser_Layout(uint(Window_W), uint(Window_H));
    ui->pushButton->setGeometry(To_QRect(r.caption));
    Set_Style_Sheet_If_Changed(
        ui->pushButton, QStringLiteral("QPushButton{background-color: rgb(125, 125, 125);border-radius:10px;color:#ffffff;}"));
    for (int id = 1; id <= 6; ++id) {
        const Kb_Rect &rect = r.model[id - 1];
        QPushButton *button = Model_Button(id);
        QLabel *picture = Model_Picture(id);
        // Each button shares its picture's rectangle and is nearly transparent, with an alpha of 5
        // out of 255.
        button->setGeometry(To_QRect(rect));
        Set_Style_Sheet_If_Changed(
            button, QStringLiteral("QPushButton{background-color: rgba(125, 125, 125, 5);border-radius:10px;color:#FFFFFF;}"));
        picture->setGeometry(To_QRect(rect));
        // Chooser_Model_Of never returns null for 1..6; each call scales the picture again to the
        // rectangle's width and height.
        picture->setPixmap(Load_Scaled_Picture(QString::fromLatin1(Chooser_Model_Of(id)->picture), rect.w, rect.h));
    }
}

void Dialog1::Follow_Window_Size()
{
    if (isVisible()) {
        Set_Dsp_Kb_Size();
        return;
    }
    // showEvent consumes this flag, so any number of hidden resizes cost one layout.
    Contents_Stale = true;
}

void Dialog1::showEvent(QShowEvent *event)
{
    // Placed before the chooser reaches the screen.
    if (Contents_Stale) {
        // Cleared first, then laid out, before the base class shows the dialog.
        Contents_Stale = false;
        Set_Dsp_Kb_Size();
    }
    QDialog::showEvent(event);
}
