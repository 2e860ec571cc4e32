#include "widget.h"
#include "core/logging.h"

#include "dialogs/customtabstyle.h"
#include "dialogs/dialog1.h"
#include "store.h"
#include "layouts/slotcolour.h"
#include "ui_widget.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QFont>
#include <QStackedWidget>
#include <QTabBar>

int Window_W = 1920;
int Window_H = 1006;
int PYKEY_LineSpacing;
int PYKEY_columnSpacing;

// Runs when the program is loaded, before main: the gaps until a layout sets
// its own.
static bool Shared_Globals_Init()
{
    PYKEY_LineSpacing = int(0.01 * Window_H);
    PYKEY_columnSpacing = int(0.01 * Window_H);
    return true;
}
static const bool Shared_Globals_Ready = Shared_Globals_Init();

// The key-slot group has no parent and nothing deletes it: it lives as long
// as the program. Its own function, so the leak checker can be told of it by
// name.
__attribute__((noinline)) static QButtonGroup *New_Key_Button_Group()
{
    return new QButtonGroup();
}

Widget::Widget(QWidget *parent)
    : QWidget(parent)
{
    ui = new Ui_Widget;
    Lang_Mode = 0;
    static const uchar range[9] = {0, 40, 41, 81, 82, 95, 96, 111, 112};
    for (int i = 0; i < 9; ++i)
        BasicKey_Range[i] = range[i];
    BasicKey_Count = 224;

    Fill_Key_Tables();

    Model_Dialog = new Dialog1(this);

    ui->setupUi(this);
    Finish_Form_Before_Show();

    // The size first, so that showing the window resizes it once, straight to
    // the available area; afterwards again, as a window system may have moved
    // the maximised window by its frame.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const QRect available = QApplication::desktop()->availableGeometry(-1);
#pragma GCC diagnostic pop
    setGeometry(available);
    showMaximized();
    setWindowState(Qt::WindowMaximized);
    setGeometry(available);

    for (int n = 1; n <= 25; ++n)
        Key_Slot_Button(n)->setCheckable(true);
    auto *slotColour = new Slot_Colour(this);
    for (int n = 1; n <= 27; ++n)
        slotColour->watch(Key_Slot_Button(n));

    KeyButton_Group = New_Key_Button_Group();
    for (int n = 1; n <= 25; ++n)
        KeyButton_Group->addButton(Key_Slot_Button(n), n);
    KeyButton_Group->setExclusive(true);
    connect(KeyButton_Group, SIGNAL(buttonClicked(int)), this, SLOT(on_changeButtonGroup(int)));

    Poll_Timer = new QTimer(this);
    connect(Poll_Timer, &QTimer::timeout, this, &Widget::timeoutSlot);
    Poll_Timer->start(100);

    connect(ui->horizontalSlider, SIGNAL(valueChanged(int)), this, SLOT(slotSpinbox_slider()));
    connect(ui->spinBox, SIGNAL(valueChanged(int)), this, SLOT(slotslider_Spinbox()));

    Delay_Page_Init();
    InitPara();
    Hold_All();
    connect(Model_Dialog, &Dialog1::Model_Chosen, this, &Widget::Model_Chosen);

    if (KD_Ver_Infor == 2) {
        ui->LAYER_SELE->hide();
        ui->Layer1->hide();
        ui->Layer2->hide();
        ui->Layer3->hide();
        for (int n = 1; n <= 7; ++n) {
            if (QWidget *swatch = findChild<QWidget *>(QStringLiteral("LED_color_%1").arg(n)))
                swatch->hide();
        }
    }

    SendLayer(0);

    QFont buttonFont;
    buttonFont.setPointSize(13);
    ui->cancel->setFont(buttonFont);
    ui->cancel_2->setFont(buttonFont);
    ui->Read_Configuration->setFont(buttonFont);
    ui->download->setFont(buttonFont);

    ui->pushButton_SeleKey->hide();

    QFont lineFont;
    lineFont.setPointSize(15);
    ui->lineEdit->setFont(lineFont);

    ui->KB_6ADD2_QR_CODE->hide();

    on_change_clicked();
    ui->change->hide();

    Identify_KeyBoard_style();
    Set_Rgb_KeyColor();
}

Widget::~Widget()
{
    // The tab bar does not own its style.
    ui->tabWidget->tabBar()->setStyle(nullptr);
    delete Tab_Style;
    delete ui;
}

// What the form still needs before the window is first shown. Each of these
// restyles or re-polishes widgets, so done before the first show every widget
// is styled once, in its final state.
void Widget::Finish_Form_Before_Show()
{
    ui->tabWidget->setTabPosition(QTabWidget::West);
    Set_Tab_Style();

    ui->tabWidget->setStyleSheet(QStringLiteral("QTabWidget::pane{ order: 1px solid rgb(108, 117, 125, 65);}"));

    // A widget shown for the first time without a size of its own is first
    // fitted to its size hint. The tab widget places its page stack itself,
    // so the stack is given its present size as its own: fitted, it would
    // measure every button of every page, though only one page is shown.
    QWidget *stack = ui->tabWidget->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    stack->resize(stack->size());
}

// Gives the tab bar a fresh tab style sized for the current window and
// releases the one it replaces.
void Widget::Set_Tab_Style()
{
    QStyle *old = Tab_Style;
    Tab_Style = new CustomTabStyle;
    ui->tabWidget->tabBar()->setStyle(Tab_Style);
    delete old;
}

QPushButton *Widget::Key_Slot_Button(int n) const
{
    return findChild<QPushButton *>(QStringLiteral("pushButton_K%1").arg(n));
}

bool Widget::Slot_On_Picture(int n) const
{
    const QPushButton *slot = n >= 1 && n <= 25 ? Key_Slot_Button(n) : nullptr;
    return slot && !slot->isHidden();
}

void Widget::InitPara()
{
    Init_All_PHY_KEY_Value();

    Layer_Group = new QButtonGroup(this);
    Layer_Group->addButton(ui->Layer1, 0);
    Layer_Group->addButton(ui->Layer2, 1);
    Layer_Group->addButton(ui->Layer3, 2);

    connect(Layer_Group, SIGNAL(buttonClicked(int)), this, SLOT(SendLayer(int)));
    connect(ui->Read_Configuration, SIGNAL(clicked(bool)), this, SLOT(Read_configuration_clicked()));
    connect(ui->download, SIGNAL(clicked(bool)), this, SLOT(on_confirmButton_clicked()));
    connect(ui->cancel, SIGNAL(clicked(bool)), this, SLOT(on_CleanButton_clicked()));
    connect(ui->cancel_2, SIGNAL(clicked(bool)), this, SLOT(on_CleanALLButton_clicked()));
    connect(ui->UPDATA_BT, SIGNAL(clicked(bool)), this, SLOT(KB_UpData_SoftWare()));

    ui->UPDATA_BT->hide();

    InitBasic();
    GetAllBasicKey(0);
}

void Widget::GetAllBasicKey(int index)
{
    Editor_Buttons.clear();
    ui->tabWidget->setCurrentIndex(index);
    Editor_Buttons = ui->tabWidget->findChildren<QPushButton *>();
    for (QPushButton *button : qAsConst(Editor_Buttons)) {
        qCDebug(Quillbox_Log).noquote().nospace() << "all ley is " << button->text();
        button->installEventFilter(this);
        // The filter sees a button's moves only while the button tracks the
        // mouse. The key caps track it for their sheet's hover rule anyway;
        // the colour swatches' sheet has none.
        button->setMouseTracking(true);
    }
    qCDebug(Quillbox_Log).nospace() << "the  count is " << Editor_Buttons.size();
}
