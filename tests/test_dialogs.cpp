// The keyboard-model chooser and the tab bar style.
#include "support.h"

#include "dialogs/customtabstyle.h"
#include "dialogs/dialog1.h"
#include "ui_dialog1.h"

#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QtTest>

using support::raw;

static QRect Q(const Kb_Rect &r) { return To_QRect(r); }

// Counts pixels of exactly `c` inside `area`.
static int Count_Colour(const QImage &img, const QRect &area, const QColor &c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y).rgb() == c.rgb())
                ++n;
    return n;
}

// Qt Test runs each private slot as one test case, calling init before each one, so every case
// starts from freshly reset globals.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. It resets the shared globals and fixes the window size at 1920x1006,
    // the size the expected chooser rectangles and the 172x50 tab size are computed for. tabSize
    // changes Window_W and Window_H partway through, and this restores them for the next case.
    void init()
    {
        support::resetAll();
        Window_W = 1920;
        Window_H = 1006;
    }

    void chooserConstruction()
    {
        QWidget parent;
        // The dialog is deleted explicitly further down. QObject removes a destroyed child from
        // its parent, so the stack parent does not delete it a second time.
        QPointer<Dialog1> d = new Dialog1(&parent);
        QVERIFY(d->isWindow());
        // The dialog is a top-level window despite having a parent, and it stays hidden until
        // shown.
        QVERIFY(d->isHidden());
        QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(d->parent(), &parent);
        // Compared exactly, including the double spaces on each side of the slash.
        QCOMPARE(d->ui->pushButton->text(), QStringLiteral("请选择你的键盘  /  Please select your keyboard"));
        QCOMPARE(d->ui->pushButton->font().family(), QStringLiteral("Arial"));
        // The model buttons carry no text of their own; chooserContents checks the pictures laid
        // on labels with the same geometry.
        QCOMPARE(d->ui->BT_9key_3VT->text(), QString());
        // The fixed size before any layout call; Set_Dsp_Kb_Size later moves the children.
        QCOMPARE(d->size(), QSize(1301, 577));

        // The group holds the six model buttons under their ids and belongs
        // to the dialog, so it goes with it.
        QPointer<QButtonGroup> group = d->buttonGroup;
        QCOMPARE(group->parent(), d.data());
        QVERIFY(group->exclusive());
        // Ids 1 to 6 follow this order, and both the chooserChoice rows and the pictures array in
        // chooserContents rely on it.
        QCOMPARE(group->buttons().size(), 6);
        QCOMPARE(group->id(d->ui->BT_12key_2VT), 1);
        QCOMPARE(group->id(d->ui->BT_5key_Mute), 2);
        QCOMPARE(group->id(d->ui->BT_3key_1VT_Mute), 3);
        QCOMPARE(group->id(d->ui->BT_6key_2VT), 4);
        QCOMPARE(group->id(d->ui->BT_6key_0VT), 5);
        QCOMPARE(group->id(d->ui->BT_9key_3VT), 6);
        delete d.data();
        // QPointer turns null once its QObject is destroyed, which proves the group died with the
        // dialog.
        QVERIFY(group.isNull());
    }

    // A click on a model writes its key and knob counts and the variant of
    // an older keypad, the only kind it shows for; the chooser stays as it was.
    void chooserChoice_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("knobs");
        // Each row maps a group id to the key and knob counts it must write; for example, id 2
        // gives 5 keys and 0 knobs.
        QTest::newRow("12+2") << 1 << 12 << 2;
        QTest::newRow("5 mute") << 2 << 5 << 0;
        QTest::newRow("3+1") << 3 << 3 << 1;
        QTest::newRow("6+2") << 4 << 6 << 2;
        QTest::newRow("6") << 5 << 6 << 0;
        QTest::newRow("9+3") << 6 << 9 << 3;
    }
    void chooserChoice()
    {
        QFETCH(int, id);
        Dialog1 d;
        d.show();
        // Distinct non-zero values, so each of the three bytes must be overwritten; the 7 in the
        // variant byte has to become 0.
        Cur_KeyBoard_KeyNum[0] = 15;
        Cur_KeyBoard_KeyNum[1] = 3;
        Cur_KeyBoard_KeyNum[2] = 7;
        support::LogCapture log;
        // The click goes through the group's button, so the choice arrives by the group's signal
        // rather than by a direct call.
        d.buttonGroup->button(id)->click();
        QTEST(int(Cur_KeyBoard_KeyNum[0]), "keys");
        QTEST(int(Cur_KeyBoard_KeyNum[1]), "knobs");
        QCOMPARE(int(Cur_KeyBoard_KeyNum[2]), 0);
        QVERIFY(d.isVisible());
        // The trace line has two spaces after "is" and a trailing space, and must match exactly.
        QVERIFY(log.lines.contains(QStringLiteral("Select_PHY_Key value is  %1 ").arg(id)));
        QCOMPARE(KeyBoard_KeyNum[0], uchar(15)); // the laid-out model is the poll's business
    }

    void chooserIgnoresOtherIds()
    {
        Dialog1 d;
        Cur_KeyBoard_KeyNum[0] = 4;
        Cur_KeyBoard_KeyNum[1] = 1;
        Cur_KeyBoard_KeyNum[2] = 12;
        support::LogCapture log;
        d.on_changeButtonGroup(0);
        d.on_changeButtonGroup(7);
        d.on_changeButtonGroup(-1);
        QCOMPARE(raw(Cur_KeyBoard_KeyNum, 3), QByteArray::fromHex("04010C"));
        QVERIFY(log.lines.contains(QStringLiteral("Select_PHY_Key value is  7 ")));
        // The caption banner does nothing.
        d.ui->pushButton->click();
        QCOMPARE(Cur_KeyBoard_KeyNum[0], uchar(4));
    }

    void chooserContents()
    {
        // The layout function is checked on its own first. Set_Dsp_Kb_Size is then checked to
        // place the widgets on the same rectangles, so a layout change fails both halves.
        const Chooser_Rects r = Chooser_Layout(1920, 1006);
        QCOMPARE(Q(r.caption), QRect(422, 20, 576, 40));
        QCOMPARE(Q(r.model[0]), QRect(57, 80, 384, 150));
        QCOMPARE(Q(r.model[1]), QRect(537, 80, 384, 150));
        QCOMPARE(Q(r.model[2]), QRect(1056, 80, 384, 150));
        QCOMPARE(Q(r.model[3]), QRect(90, 301, 480, 251));
        QCOMPARE(Q(r.model[4]), QRect(537, 311, 441, 231));
        QCOMPARE(Q(r.model[5]), QRect(1075, 311, 480, 251));

        Dialog1 d;
        // Set_Dsp_Kb_Size takes no size argument, yet it must produce the rectangles
        // Chooser_Layout gives for the 1920x1006 that init stores in Window_W and Window_H.
        d.Set_Dsp_Kb_Size();
        QCOMPARE(d.ui->pushButton->geometry(), QRect(422, 20, 576, 40));
        // The labels are listed in group-id order, so pictures[id - 1] sits under button id.
        QLabel *const pictures[6] = {d.ui->KB_12key_2VT, d.ui->KB_5key_Mute, d.ui->KB_3key_1VT_Mute,
                                     d.ui->KB_6key_2VT, d.ui->KB_6key_0VT, d.ui->KB_9key_3VT};
        for (int id = 1; id <= 6; ++id) {
            QAbstractButton *button = d.buttonGroup->button(id);
            QCOMPARE(button->geometry(), Q(r.model[id - 1]));
            QCOMPARE(pictures[id - 1]->geometry(), Q(r.model[id - 1]));
            const QPixmap pm = pictures[id - 1]->pixmap(Qt::ReturnByValue);
            QVERIFY2(!pm.isNull(), qPrintable(QString::number(id)));
            // Together with the next check: each picture fits inside its rectangle and reaches at
            // least one side of it.
            QVERIFY(pm.width() <= r.model[id - 1].w && pm.height() <= r.model[id - 1].h);
            QVERIFY(pm.width() == r.model[id - 1].w || pm.height() == r.model[id - 1].h);
            // The near-transparent background, alpha 5 of 255, is checked on every model button.
            QVERIFY(static_cast<QPushButton *>(button)->styleSheet().contains(QLatin1String("rgba(125, 125, 125, 5)")));
        }
        // Model 1 takes the full height; model 6's picture stays inside the chooser.
        QCOMPARE(pictures[0]->pixmap(Qt::ReturnByValue).height(), 150);
        QVERIFY(pictures[5]->pixmap(Qt::ReturnByValue).width() < 300);
    }

    void tabSize()
    {
        CustomTabStyle style;
        QStyleOptionTab opt;
        // For CT_TabBarTab the content size passed in is ignored: 10x10 gives 172x50 at 1920x1006,
        // and 400x400 gives 90x30 at 1000x600. Only the window size decides the result.
        QCOMPARE(style.sizeFromContents(QStyle::CT_TabBarTab, &opt, QSize(10, 10), nullptr), QSize(172, 50));
        Window_W = 1000;
        Window_H = 600;
        QCOMPARE(style.sizeFromContents(QStyle::CT_TabBarTab, &opt, QSize(400, 400), nullptr), QSize(90, 30));
        // Anything else is measured by the base style.
        QStyleOptionButton button;
        button.rect = QRect(0, 0, 50, 20);
        QProxyStyle plain;
        QCOMPARE(style.sizeFromContents(QStyle::CT_PushButton, &button, QSize(40, 12), nullptr),
                 plain.sizeFromContents(QStyle::CT_PushButton, &button, QSize(40, 12), nullptr));
    }

    // A tab bar on the left drawn with the style over Fusion, checked by pixels.
    void tabDrawing()
    {
        CustomTabStyle *style = new CustomTabStyle;
        // Fusion as the base makes the pixels independent of the platform's native style.
        style->setBaseStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QTabBar bar;
        // West tabs stack vertically, so tab 1 starts at y 50, directly under tab 0.
        bar.setShape(QTabBar::RoundedWest);
        // Without expanding, each tab keeps the style's 172x50 and is not stretched to the bar.
        bar.setExpanding(false);
        bar.setStyle(style);
        bar.addTab(QStringLiteral("Keys"));
        bar.addTab(QStringLiteral("Mouse"));
        bar.addTab(QStringLiteral("LED"));
        bar.setCurrentIndex(0);
        // Sizing the bar to its hint makes the image exactly the three tabs, 172x150.
        bar.resize(bar.sizeHint());
        QCOMPARE(bar.tabRect(0), QRect(0, 0, 172, 50));
        QCOMPARE(bar.tabRect(1), QRect(0, 50, 172, 50));

        QImage img(bar.size(), QImage::Format_ARGB32);
        // A black background is a colour none of the four checked colours match, so pixels the
        // render leaves untouched can't pass a check.
        img.fill(Qt::black);
        bar.render(&img);
        const QColor fill(23, 117, 216), outline(137, 207, 255);
        const QColor selected_text(248, 252, 255), other_text(93, 93, 93);

        // Selected tab: filled rectangle (6, 6, 160, 38) outlined one pixel wide.
        QCOMPARE(img.pixelColor(10, 10), fill);
        QCOMPARE(img.pixelColor(160, 40), fill);
        QCOMPARE(img.pixelColor(6, 25), outline);
        QCOMPARE(img.pixelColor(80, 6), outline);
        QCOMPARE(img.pixelColor(166, 25), outline);
        QCOMPARE(img.pixelColor(80, 44), outline);
        QVERIFY(img.pixelColor(5, 25) != outline && img.pixelColor(5, 25) != fill);
        QVERIFY(img.pixelColor(167, 25) != outline && img.pixelColor(167, 25) != fill);
        QVERIFY(img.pixelColor(80, 45) != outline && img.pixelColor(80, 45) != fill);
        // Its text, light, centred; no other tab has the fill.
        QVERIFY(Count_Colour(img, QRect(40, 10, 92, 30), selected_text) > 0);
        // The region y 50..149 covers tabs 1 and 2.
        QCOMPARE(Count_Colour(img, QRect(0, 50, 172, 100), fill), 0);
        QCOMPARE(Count_Colour(img, QRect(0, 50, 172, 100), outline), 0);
        // The other tabs: grey text only, centred.
        QVERIFY(Count_Colour(img, QRect(40, 60, 92, 30), other_text) > 0);
        // The leftmost 30 columns of tab 1 hold no grey, which rules out left-aligned text.
        QCOMPARE(Count_Colour(img, QRect(0, 50, 30, 50), other_text), 0);
        QCOMPARE(Count_Colour(img, QRect(0, 0, 172, 50), other_text), 0);

        // Selecting another tab moves the rectangle.
        bar.setCurrentIndex(1);
        img.fill(Qt::black);
        bar.render(&img);
        // (10, 60) lies 10 pixels into tab 1, whose top is at y 50.
        QCOMPARE(img.pixelColor(10, 60), fill);
        QVERIFY(img.pixelColor(10, 10) != fill);
        delete style;
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
