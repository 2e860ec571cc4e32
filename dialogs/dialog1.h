// The keyboard-model chooser: pictures of six keypad models, shown when a
// keypad does not report its model. A click names the model in
// Cur_KeyBoard_KeyNum; the poll loop applies it.
#pragma once

#include "layouts/layoutmath.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;
class Ui_Dialog1;

struct Chooser_Model
{
    uchar keys, knobs;
    const char *picture;
};

// Model of chooser button id 1..6; null for any other id.
const Chooser_Model *Chooser_Model_Of(int id);

struct Chooser_Rects
{
    Kb_Rect caption;
    Kb_Rect model[6]; // ids 1..6
};

// Places the chooser's contents from the main window's size.
Chooser_Rects Chooser_Layout(uint width, uint height);

class Dialog1 : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog1(QWidget *parent = nullptr);
    ~Dialog1() override;

    void Set_Dsp_Kb_Size();
    // Set_Dsp_Kb_Size now when the chooser is on screen, else when it is
    // next shown: a hidden chooser needs no pictures scaled.
    void Follow_Window_Size();

    Ui_Dialog1 *ui;
    QButtonGroup *buttonGroup;

signals:
    void Model_Chosen(); // a click named a model in Cur_KeyBoard_KeyNum

public slots:
    void on_changeButtonGroup(int id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool Contents_Stale = false; // the window was resized while the chooser was hidden
    QPushButton *Model_Button(int id) const;
    QLabel *Model_Picture(int id) const;
};
