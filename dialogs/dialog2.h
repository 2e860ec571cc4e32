// The legacy key chooser: one checkable button for each control of a keypad
// with 15 keys and three knobs. A click selects that control's record on the
// shown layer of the older record table; the chooser can also caption its
// buttons from a layer's records and clear the selected record or the layer.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QPushButton;
class QTimer;
class Ui_Dialog2;
class Widget;

// Object name of the button for key number 1..24; null for any other number.
const char *Legacy_Key_Name(int n);
// Key number of a button's object name (exact match); 0 for any other name.
int Legacy_Key_Number(const QString &name);

class Dialog2 : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog2(QWidget *parent = nullptr);
    ~Dialog2() override;

    void Set_SeleKeyValue();
    void Clean_Cur_SelectKey_Data();
    void Clean_Cur_Layer_Data();
    void Traversal_Key_Txt(uchar layer);
    void Time_Task();

    QButtonGroup *buttonGroup;
    Ui_Dialog2 *ui;
    Widget *Main_Widget; // null when the parent is not the main window
    QTimer *Task_Timer;

signals:
    void sendData(uchar CMD, QString Txt);

public slots:
    void on_changeButtonGroup(int);

private slots:
    void receiveData(uchar CMD, QString Txt);

private:
    QPushButton *Key_Button(int n) const; // null outside 1..24
};
