/*
 * Puts a tab bar on the left of a tab widget with its tab sizes transposed and each label painted
 * rotated 90 degrees about its tab's centre. The shape is drawn unrotated and the label is drawn
 * turned, inside Turned_Label_Rect.
 */
#include "dialogs/tabwidget.h"

#include <QStyleOptionTab>
#include <QStylePainter>

QRect Turned_Label_Rect(const QRect &tab)
{
    QRect area = tab;
    area.setHeight(200);
    QRect label(0, 0, 200, tab.width());
    label.moveCenter(area.center());
    return label;
}

TabBars::~TabBars() = default;

QSize TabBars::tabSizeHint(int index) const
{
    // The base hint for left-hand tabs is tall and narrow; swapping it gives wide, low tabs.
    return QTabBar::tabSizeHint(index).transposed();
}

// Only the tabs: no base line or other decoration of the tab bar.
void TabBars::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTab option;
    for (int i = 0; i < count(); ++i) {
        initStyleOption(&option, i);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        painter.save();
        option.rect = Turned_Label_Rect(option.rect);
        // Rotating about the tab's own centre keeps the turned label rectangle over that tab.
        const QPoint centre = tabRect(i).center();
        painter.translate(centre);
        painter.rotate(90);
        painter.translate(-centre);
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
        painter.restore();
    }
}

TabWidget::TabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new TabBars);
    setTabPosition(QTabWidget::West);
}

TabWidget::~TabWidget() = default;
