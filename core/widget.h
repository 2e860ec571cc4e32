// The main window. Its methods are spread over the folders of their
// subsystems: core/ (lifecycle, device link, store, banner, layers),
// editor/ (selection, writers, captions, pages), layouts/ (keypad drawing).
#pragma once

#include <QButtonGroup>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/banner.h"
#include "core/link.h"
#include "core/store.h"

#include <optional>

class Dialog1;
enum class Kb_Layout;
class QResizeEvent;
class QStyle;
class Ui_Widget;

// A plain base the window carries; its string is never read.
class HID_Key_Val
{
public:
    QString Key_Val_Txt;
};

class Widget : public QWidget, public HID_Key_Val
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // core/widget.cpp
    void InitPara();
    void GetAllBasicKey(int index);

    // core/keytable.cpp
    void Fill_Key_Tables();
    void InitBasic();
    void InitBasicEn();

    // core/store.cpp
    void Flag_KeyVale_Modify(uchar layer, uchar key);
    void Clean_Modify_KeyVale_flag();

    // core/protocol.cpp (the reads return how they ended)
    Keypad_Link::Outcome Read_KeyBoard_KeyNum();
    Keypad_Link::Outcome read_Hidkey_Data(uchar layers, uchar keyNum, uchar knobNum);
    Keypad_Link::Outcome Read_CurKeyBoard_Data();
    Keypad_Link::Outcome Read_RgbLed_DataDsp();
    void HID_write();

    // core/banner.cpp
    void Display_Opt_Inf();
    void Display_Dev_Connect();
    void Display_Dev_Disconnect();
    void Display_Access_Denied(); // a keypad is plugged in that cannot be opened
    void Display_Link_Failure(Link_Trouble trouble, Link_Loss loss); // the disconnect text only once it is gone
    void Display_Keypad_Busy();   // a save found replies still coming: nothing sent
    void Display_Model_Unknown(); // a save before the open keypad's model is known: nothing sent
    void Display_Led_Unsaved(const std::vector<int> &layers); // a save held back LED colours never read
    void Display_Changes_Dropped(Model_Change cause); // the user's unsaved changes were for another model
    void Display_Not_Read(); // a keypad is open, and the window does not hold all of it

    // editor/writers.cpp (true when the entry went into the record; a full
    // record is left as it was)
    bool SetBasicKey(int index);
    bool SetFunKey(int index);
    bool SetMulKey(int index);
    bool SetMousePage(int index);

    // editor/captions.cpp
    void Traversal_Key_Txt(uchar layer);
    void Dsp_Select_PHY_KeValue();
    void Dsp_Select_PHY2_KeValue();

    // editor/display.cpp: what the window shows of the tables it holds, called
    // wherever they, the selection or the page change
    void Show_Tables();
    void Show_Selected_Key();
    void Show_Rgb_Page();

    // editor/selection.cpp
    void PHY_KEY_Sele_Frame(uchar key);
    void Clear_All_Key_Bkcolor();
    void Dsp_Cur_PHY_Key_Biankuan();

    // editor/dispatch.cpp
    void Set_SeleKeyValue(QString label);

    // editor/tabs.cpp
    void Mouse_Page();

    // editor/delaypage.cpp
    void Delay_Page_Init();
    void Dsp_keyVal_To_DelayKey();
    void Key_Delay_Page_Opt();

    // editor/rgbpage.cpp
    void Set_Rgb_KeyColor();
    void SetRgb_Led_Key(int index);

    // editor/procreate.cpp
    void Procreate_Page();

    // layouts/identify.cpp
    void Identify_KeyBoard_style();

    // core/widget.cpp
    void Set_Tab_Style();
    QPushButton *Key_Slot_Button(int n) const; // pushButton_K<n>, null when the form has none
    bool Slot_On_Picture(int n) const;         // key slot n (1..25) is drawn for the model shown

    Ui_Widget *ui;
    QButtonGroup *KeyButton_Group = nullptr;
    int Lang_Mode;
    QList<QPushButton *> Editor_Buttons;
    QMap<QString, int> BasicKey_Index_Map;
    QMap<QString, uchar> BasicKey_Code_Map;
    uchar BasicKey_Range[9];
    uchar BasicKey_Count;
    QString KeyName_CN[27], KeyName_EN[27];
    QString BasicKey_CN[224], BasicKey_EN[224];
    uchar BasicKey_Code[224];
    QString Color_Name_CN[7];
    QString Led_Mode_Name_CN[6];
    QString Color_Name_EN[7];
    QString Led_Mode_Name_EN[6];
    QTimer *Poll_Timer = nullptr;
    QButtonGroup *Layer_Group = nullptr;
    Dialog1 *Model_Dialog = nullptr;
    hid_device *Hid_Dev_Handle = nullptr;
    Keypad_Link Link{Hid_Dev_Handle}; // what is owed, the keypad's pace, the bounds

public slots:
    void on_confirmButton_clicked();      // core/protocol.cpp
    void on_CleanButton_clicked();        // core/layers.cpp
    void on_CleanALLButton_clicked();     // core/layers.cpp
    void Read_configuration_clicked();    // core/protocol.cpp
    void SendLayer(int index);            // core/layers.cpp
    void timeoutSlot();                   // core/pollloop.cpp
    void on_changeButtonGroup(int id);    // editor/selection.cpp
    void onSpinBoxValueChanged(int value); // editor/delaypage.cpp

private slots:
    void on_tabWidget_currentChanged(int index); // editor/tabs.cpp
    void slotSpinbox_slider();                   // editor/delaypage.cpp
    void slotslider_Spinbox();                   // editor/delaypage.cpp
    void onTimeupDestroy();                      // core/banner.cpp
    void Model_Chosen();                         // core/pollloop.cpp
    void on_change_clicked();                    // editor/tabs.cpp
    void KB_UpData_SoftWare();                   // core/protocol.cpp

protected:
    void resizeEvent(QResizeEvent *event) override; // layouts/resize.cpp

    // ---- state and helpers of the subsystems, by the file that uses them ----
    // core/banner.cpp
    QTimer *Banner_Timer = nullptr; // one banner timer, restarted by each saved or failure banner
    bool Banner_Failure = false;    // the banner held is a failure's
    void Display_Failure();
    void Display_Held_Failure(const QString &english, const QString &chinese);
    void End_Failure_Banner();
    void Show_Queued_Notice();
    std::optional<Model_Change> Queued_Drop; // to be told once the failure held before it ends
    void Hold_Banner();
    void Set_Banner(const QString &text, const QString &style);
    // core/store.cpp: the user's changes not saved yet. Save's flags also
    // hold records a View sent back to the keypad; these are only what the
    // user did, since the record was last read whole or saved.
    bool Unsaved_Record[LAYER_COUNT * RECORDS_PER_LAYER] = {};
    uchar Unsaved_Model[3] = {}; // the model shown when they were made
    // Records whose write went out before a save command that failed: the
    // keypad may still hold that write, and would store it with the next
    // save command. They stay flagged, whatever becomes of the user's
    // change, until a save command after their write succeeds. Opening a
    // keypad ends none: one that kept its power through a missed
    // enumeration still holds the write.
    bool Write_Owed[LAYER_COUNT * RECORDS_PER_LAYER] = {};
    // What each record of both tables, and the LED settings, show while the
    // user has not changed them: the keypad's, as last read, emptied or saved.
    uchar Held_Records[2][TABLE_SIZE];
    uchar Held_Led[LAYER_COUNT * 48];
    uchar Held_Led_Mode[LAYER_COUNT];
    // Which held records are a keypad's own, read from it or saved into it
    // since the window last emptied them; the others are only the window's
    // start or empty values, which must never overwrite a keypad's record.
    bool Held_From_Keypad[2][LAYER_COUNT * RECORDS_PER_LAYER] = {};
    void Note_Unsaved_Change();
    bool Unsaved_Changes_Pending() const;
    void Hold_Record(const uchar *table, int layer, int key);
    void Forget_Held_Record(int generation, int layer, int key);
    bool Drop_Record(int index, bool keepUnheld);
    bool Record_Due(int index) const;
    void Hold_Led_Layer(int layer);
    void Hold_All();
    // core/protocol.cpp
    void Show_Read_Outcome(Keypad_Link::Outcome result, Link_Loss loss);
    bool Drop_Records_Off_Picture();
    static Link_Loss Records_Loss(Keypad_Link::Outcome result, int layersStored);
    int Layers_Stored = 0; // layers the last layer read stored: bit L-1 for layer L
    bool Led_Page_Unread() const; // a newer keypad's RGB page shows a layer whose LED settings were not read
    void Take_Model_Reply(const Reply &reply);
    bool Model_Query_Unanswered = false; // this tick's model query went unanswered and showed the chooser: it stays
    // core/pollloop.cpp
    void Search_Keypad();
    bool Keypad_Plugged_In() const; // the open keypad's own path still enumerates
    std::optional<Keypad_Link::Outcome> First_Connect();
    void Model_Unknown(Keypad_Link::Outcome why);
    Keypad_Link::Outcome First_Connect_Newer();
    Keypad_Link::Outcome First_Connect_Older();
    void Empty_Keypad_Records();
    bool Drop_Unsaved_Changes(bool dropAll);
    bool Unsaved_Model_Check(bool dropAll = false);
    void Lay_Back_Unsaved_Records(const uchar *table);
    bool Changes_Dropped = false; // the first connection just dropped them: a keypad of another model
    bool Model_Query_Due = true;     // its model is to be asked (again) before anything is read
    int Model_Queries_Unanswered = 0; // model queries of the open keypad that got no reply
    bool Model_Choice_Made = false;  // the chooser named another model: it goes at the next tick with a keypad
    void Take_Older_Generation();
    // What the window holds of the open keypad: its records of the layers
    // read since it was opened (bit L-1 for layer L), and whether that, with
    // the LED settings the RGB page shows, is all of it.
    int Layers_Read = 0;
    bool Keypad_Read_Whole() const;
    // A linked keypad not read whole is read again, a while after the read
    // that missed it, a few times in a row at most.
    QDeadlineTimer Read_Again_At{QDeadlineTimer::Forever};
    int Reads_Again = 0; // since the window last held all of the keypad
    void Read_Again_If_Due();
    void Read_Again();
    QByteArray Opened_Path; // enumeration path of the keypad in Hid_Dev_Handle
    QSet<QByteArray> Unopened_Paths; // failed to open and still plugged in: logged once
    void Model_Check();
    void Show_Named_Widgets(const char *pattern, int first, int last, bool visible);
    void Show_Generation_Controls(bool newer);
    // editor/delaypage.cpp
    void Load_Delay_SpinBoxes();
    bool Loading_Delays = false; // the page, not the user, is setting the delay boxes
    QPushButton *Delay_Labels[18] = {}; // pushButton_delay_<n>, null when the form has none
    // editor/display.cpp
    void Load_Single_Delay();
    QString Older_Led_Text() const;
    void Show_Rgb_Mode();
    void Show_Led_Mode(int mode); // marks LED_Mode_<mode> chosen, the others not (none for -1)
    // editor/dispatch.cpp
    void Dispatch_Page_Button(const QString &text);
    bool Write_Key_Action(int index); // true when the record took the entry
    // editor/tabs.cpp
    void Prepare_Rgb_Page();
    void Rgb_Page_Keypad_Changed(); // after a keypad connects: redo the RGB page's entry
    // core/widget.cpp
    void Finish_Form_Before_Show();
    QStyle *Tab_Style = nullptr; // the tab bar's style, which the tab bar does not own
    // layouts/identify.cpp
    void Set_Keyboard_Layout(Kb_Layout layout);
    void Keep_Selection_On_Keypad();

    // layouts/modelset.cpp: the model-set page, which the window itself never builds
public:
    void Set_Keyboard_Ver();
    QButtonGroup *Keyboard_Ver_Group = nullptr;
public slots:
    void Set_Keyboard_Ver_SLOT(int id);
};
