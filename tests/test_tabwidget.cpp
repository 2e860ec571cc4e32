// The tab widget with turned tab labels: its tab bar, the swapped tab size,
// and where a label lands, checked by pixels over the Fusion style.
#include "dialogs/tabwidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

namespace {

// Fusion, except that it records what it is asked to draw and paints every
// tab label as a solid block over its rectangle; with `fixedTab` every tab
// measures 30 x 150 before the tab bar swaps it.
class Marking_Style : public QProxyStyle
{
public:
    Marking_Style()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (fixedTab && type == CT_TabBarTab)
            return QSize(30, 150);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        controls << element;
        if (element == CE_TabBarTabLabel) {
            labelRects << option->rect;
            painter->fillRect(option->rect, Mark);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        primitives << element;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    static constexpr QRgb Mark = 0xFFFF00FF;
    bool fixedTab = false;
    mutable QList<ControlElement> controls;
    mutable QList<PrimitiveElement> primitives;
    mutable QList<QRect> labelRects;
};

// The widget's own painting only, over white.
QImage Paint(QWidget &w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// Bounding box and count of the pixels of one colour.
QRect Box_Of(const QImage &img, QRgb c, int *count)
{
    QRect box;
    *count = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) == c) {
                box |= QRect(x, y, 1, 1);
                ++*count;
            }
        }
    }
    return box;
}

} // namespace

class TestTabWidget : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        QWidget parent;
        auto *tabs = new TabWidget(&parent);
        QCOMPARE(tabs->parent(), &parent);
        QCOMPARE(tabs->tabPosition(), QTabWidget::West);
        QPointer<QTabBar> bar = tabs->tabBar();
        QVERIFY(dynamic_cast<TabBars *>(bar.data()));
        QCOMPARE(bar->parent(), tabs);
        QCOMPARE(bar->shape(), QTabBar::RoundedWest);
        QCOMPARE(tabs->count(), 0);
        tabs->addTab(new QWidget, QStringLiteral("Settings"));
        QCOMPARE(bar->count(), 1);
        delete tabs;
        QVERIFY(bar.isNull());
    }

    // A left-hand tab is as wide as a plain tab bar makes it high, and the
    // other way round; the bar lays its tabs out at that size.
    void tabSizeSwapped()
    {
        struct Plain : QTabBar
        {
            using QTabBar::tabSizeHint;
        };
        struct Turned : TabBars
        {
            using TabBars::tabSizeHint;
        };
        Marking_Style style;
        Plain plain;
        Turned turned;
        for (QTabBar *bar : {static_cast<QTabBar *>(&plain), static_cast<QTabBar *>(&turned)}) {
            bar->setStyle(&style);
            bar->setShape(QTabBar::RoundedWest);
            bar->setExpanding(false); // each tab at its size hint
            bar->addTab(QStringLiteral("A longer label"));
            bar->addTab(QStringLiteral("Settings"));
        }
        for (int i = 0; i < 2; ++i) {
            const QSize size = turned.tabSizeHint(i);
            QCOMPARE(size, plain.tabSizeHint(i).transposed());
            QVERIFY(size.width() > size.height());
        }
        QCOMPARE(turned.tabRect(0).size(), turned.tabSizeHint(0));
        QCOMPARE(turned.tabRect(1).top(), turned.tabRect(0).bottom() + 1);
        plain.setStyle(nullptr);
        turned.setStyle(nullptr);
    }

    void labelRect_data()
    {
        QTest::addColumn<QRect>("tab");
        QTest::addColumn<QRect>("label");
        QTest::newRow("150 x 30") << QRect(0, 0, 150, 30) << QRect(-25, 25, 200, 150);
        QTest::newRow("taller tab") << QRect(0, 0, 150, 80) << QRect(-25, 25, 200, 150);
        QTest::newRow("second tab") << QRect(0, 30, 150, 30) << QRect(-25, 55, 200, 150);
        QTest::newRow("odd width") << QRect(3, 0, 91, 30) << QRect(-51, 54, 200, 91);
    }
    void labelRect()
    {
        QFETCH(QRect, tab);
        QFETCH(QRect, label);
        QCOMPARE(Turned_Label_Rect(tab), label);
    }

    // A tab of 150 x 30 at the top: its label rectangle (-25, 25, 200, 150),
    // turned by 90 degrees about (74, 14), covers columns 0 to 62 and rows 0
    // to 114 of the bar; nothing but the tab's shape is drawn besides.
    void labelPixels()
    {
        Marking_Style style;
        style.fixedTab = true;
        TabBars bar;
        bar.setStyle(&style);
        bar.setShape(QTabBar::RoundedWest);
        bar.setExpanding(false); // the tab keeps its size in a bar taller than it
        bar.addTab(QStringLiteral("Settings"));
        bar.resize(150, 300);
        QCOMPARE(bar.tabRect(0), QRect(0, 0, 150, 30));
        style.controls.clear();
        style.primitives.clear();

        const QImage img = Paint(bar);

        QCOMPARE(style.labelRects, QList<QRect>{QRect(-25, 25, 200, 150)});
        QCOMPARE(style.controls, (QList<QStyle::ControlElement>{QStyle::CE_TabBarTabShape, QStyle::CE_TabBarTabLabel}));
        QVERIFY(!style.primitives.contains(QStyle::PE_FrameTabBarBase));
        int marked = 0;
        QCOMPARE(Box_Of(img, Marking_Style::Mark, &marked), QRect(QPoint(0, 0), QPoint(62, 114)));
        QCOMPARE(marked, 63 * 115);
        // The tab's shape shows right of the label; below the tab and right
        // of the label the bar stays untouched.
        int shape = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 63; x < 150; ++x)
                shape += img.pixel(x, y) != 0xFFFFFFFF;
        QVERIFY(shape > 0);
        for (int y = 33; y < 300; ++y)
            for (int x = 63; x < 150; ++x)
                QCOMPARE(img.pixel(x, y), QRgb(0xFFFFFFFF));
        bar.setStyle(nullptr);
    }

    // A plain tab bar draws its base line; this one draws nothing without
    // tabs.
    void noTabsNoPaint()
    {
        Marking_Style style;
        QTabBar plain;
        plain.setStyle(&style);
        plain.resize(100, 100);
        plain.addTab(QStringLiteral("x"));
        Paint(plain);
        QVERIFY(style.primitives.contains(QStyle::PE_FrameTabBarBase));

        TabBars bar;
        bar.setStyle(&style);
        bar.setShape(QTabBar::RoundedWest);
        bar.resize(100, 100);
        style.controls.clear();
        style.primitives.clear();
        const QImage img = Paint(bar);
        QVERIFY(style.controls.isEmpty());
        QVERIFY(style.primitives.isEmpty());
        int white = 0;
        Box_Of(img, 0xFFFFFFFF, &white);
        QCOMPARE(white, 100 * 100);
        plain.setStyle(nullptr);
        bar.setStyle(nullptr);
    }
};

QTEST_MAIN(TestTabWidget)
#include "test_tabwidget.moc"
