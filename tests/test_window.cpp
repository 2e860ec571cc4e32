// The window as the constructor leaves it, before any keypad is found.
#include "core/store.h"
#include "core/widget.h"
#include "dialogs/dialog1.h"
#include "support.h"
#include "ui_widget.h"

#include <QApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSpinBox>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

// Sizes of the resize events the main window receives.
class Resize_Log : public QObject
{
public:
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && qobject_cast<Widget *>(watched))
            sizes << static_cast<QResizeEvent *>(event)->size();
        return false;
    }
};

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void stateAfterConstruction()
    {
        Widget w;
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        QCOMPARE(Window_W, w.width());
        QCOMPARE(Window_H, w.height());

        QCOMPARE(w.ui->tabWidget->currentIndex(), 0);
        QCOMPARE(w.ui->tabWidget->tabPosition(), QTabWidget::West);
        QCOMPARE(int(Select_PHY_Key_Mode), 1);
        QCOMPARE(int(Select_PHY_Key_Layer), 0);
        QCOMPARE(int(Select_PHY_Key), 0);
        QCOMPARE(w.Lang_Mode, 1);

        for (QWidget *hidden : {static_cast<QWidget *>(w.ui->change), static_cast<QWidget *>(w.ui->UPDATA_BT),
                                static_cast<QWidget *>(w.ui->pushButton_SeleKey),
                                static_cast<QWidget *>(w.ui->KB_6ADD2_QR_CODE),
                                static_cast<QWidget *>(w.Model_Dialog)})
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));

        QVERIFY(w.Poll_Timer->isActive());
        QCOMPARE(w.Poll_Timer->interval(), 100);
        QCOMPARE(int(KeyBoard_Connect_Sta), 0);
        QVERIFY(w.Hid_Dev_Handle == nullptr);
    }

    // Showing the maximised window resizes it once, straight to the available
    // area; every resize lays the keypad out again.
    void oneResizeToTheAvailableArea()
    {
        Resize_Log resizes;
        qApp->installEventFilter(&resizes);
        Widget w;
        qApp->removeEventFilter(&resizes);
        QCOMPARE(resizes.sizes, QList<QSize>{QGuiApplication::primaryScreen()->availableGeometry().size()});
    }

    // The pages are styled in place, before the window is first shown; what
    // their widgets end up with must be what the form's sheets and fonts say.
    void pagesStyledOnceShown()
    {
        Widget w;
        QTabWidget *tabs = w.ui->tabWidget;
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            page->ensurePolished();
            QCOMPARE(page->palette().color(QPalette::Window), QColor(36, 36, 36));
            // The page's sheet gives it the application's font, not the tab widget's.
            QCOMPARE(page->font(), QApplication::font());
            for (QPushButton *b : page->findChildren<QPushButton *>()) {
                b->ensurePolished();
                // The delay page's labels show the entries of the record shown:
                // none yet, in red.
                const bool delayLabel = b->objectName().startsWith(QLatin1String("pushButton_delay_"));
                QVERIFY2(b->palette().color(QPalette::ButtonText) == (delayLabel ? QColor(255, 0, 0) : QColor(Qt::white)),
                         qPrintable(b->objectName()));
                if (!b->objectName().startsWith(QLatin1String("LED_color_")) && !delayLabel)
                    QVERIFY2(b->palette().color(QPalette::Button) == QColor(60, 60, 60), qPrintable(b->objectName()));
            }
        }
        // Spin boxes show their value across their height once their page is.
        tabs->setCurrentWidget(w.ui->tab5);
        const auto boxes = w.ui->tab5->findChildren<QSpinBox *>();
        QCOMPARE(boxes.size(), 19);
        for (QSpinBox *box : boxes) {
            QVERIFY2(box->cleanText() == QString::number(box->value()), qPrintable(box->objectName()));
            QVERIFY2(box->findChild<QLineEdit *>()->height() > box->height() / 2, qPrintable(box->objectName()));
        }
    }

    // Every button of the editor pages tracks the mouse, so moves over it
    // reach the window's filter; the swatches' own sheet has no hover rule
    // that would give it to them.
    void pageButtonsTrackTheMouse()
    {
        Widget w;
        const auto buttons = w.ui->tabWidget->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 272);
        for (QPushButton *b : buttons)
            QVERIFY2(b->hasMouseTracking(), qPrintable(b->objectName()));
        for (int n = 1; n <= 56; ++n)
            QVERIFY(buttons.contains(w.findChild<QPushButton *>(QStringLiteral("LED_color_%1").arg(n))));
    }

    // The tab widget places its page stack, shown or not yet: each page, once
    // current, fills the place the tab widget gives it when it lays itself out
    // afresh.
    void pagesFillTheirPlace()
    {
        Widget w;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTabWidget *tabs = w.ui->tabWidget;
        auto *stack = tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(stack);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const QRect placed = stack->geometry();
            QCOMPARE(tabs->widget(i)->geometry(), QRect(QPoint(), placed.size()));
            QVERIFY(tabs->rect().contains(placed));
            QVERIFY(placed.width() > tabs->width() / 2 && placed.height() > tabs->height() / 2);
            const QSize size = tabs->size();
            tabs->resize(size + QSize(1, 1));
            tabs->resize(size);
            QCOMPARE(stack->geometry(), placed);
        }
    }

    // Every push button of the six editor pages, and nothing else, passes
    // through the window's event filter.
    void editorButtonsAreFiltered()
    {
        // The log names each filtered button by its bare text, then the count.
        support::ProgramLogOn logOn;
        QTest::ignoreMessage(QtDebugMsg, "all ley is ESC");
        QTest::ignoreMessage(QtDebugMsg, "all ley is Page\nUp");
        QTest::ignoreMessage(QtDebugMsg, "the  count is 272");
        Widget w;
        QCOMPARE(w.Editor_Buttons.size(), 272);
        const auto onPages = w.ui->tabWidget->findChildren<QPushButton *>();
        QCOMPARE(onPages.size(), 272);
        for (QPushButton *b : onPages)
            QVERIFY(w.Editor_Buttons.contains(b));
        // The chooser's buttons live in a window of their own.
        QList<QPushButton *> onWindow;
        for (QPushButton *b : w.findChildren<QPushButton *>()) {
            if (b->window() == &w && !onPages.contains(b))
                onWindow << b;
        }
        QCOMPARE(onWindow.size(), 40);
        for (QPushButton *b : onWindow)
            QVERIFY2(!w.Editor_Buttons.contains(b), qPrintable(b->objectName()));
    }

    void keySlotsFormOneExclusiveGroup()
    {
        Widget w;
        QVERIFY(w.KeyButton_Group->exclusive());
        QCOMPARE(w.KeyButton_Group->buttons().size(), 25);
        for (int n = 1; n <= 25; ++n) {
            QAbstractButton *b = w.KeyButton_Group->button(n);
            QVERIFY(b);
            QCOMPARE(b->objectName(), QStringLiteral("pushButton_K%1").arg(n));
            QVERIFY(b->isCheckable());
        }
        QCOMPARE(w.Layer_Group->button(0), static_cast<QAbstractButton *>(w.ui->Layer1));
        QCOMPARE(w.Layer_Group->button(2), static_cast<QAbstractButton *>(w.ui->Layer3));
    }

    // The brand edition hides the layer selector and the first seven swatches.
    void editionControls()
    {
        Widget w;
        const bool brand = KD_Ver_Infor == 2;
        QCOMPARE(w.ui->LAYER_SELE->isHidden(), brand);
        for (QWidget *b : {w.ui->Layer1, w.ui->Layer2, w.ui->Layer3})
            QCOMPARE(b->isHidden(), brand);
        for (int n = 1; n <= 8; ++n) {
            QWidget *swatch = w.findChild<QWidget *>(QStringLiteral("LED_color_%1").arg(n));
            QVERIFY(swatch);
            QCOMPARE(swatch->isHidden(), brand && n <= 7);
        }
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
