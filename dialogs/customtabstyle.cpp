/*
 * Sizes each tab bar tab from the main window's size instead of its text, and paints tab labels
 * itself. Qt's common style draws a tab as a shape element and then a label element, both sent
 * back through this proxy's drawControl. Here the shape is skipped and only the label, with its
 * selection box, is painted.
 */
#include "dialogs/customtabstyle.h"

#include "core/store.h"
#include "layouts/layoutmath.h"

#include <QPainter>
#include <QStyleOptionTab>
#include <QTextOption>

CustomTabStyle::~CustomTabStyle() = default;

QSize CustomTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    // The base size is kept for every contents type except a tab bar tab.
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The tab's text is ignored: every tab is 9% of the window width and 5% of its height.
    if (type == QStyle::CT_TabBarTab)
        s = QSize(Frac_Of(0.09, uint(Window_W)), Frac_Of(0.05, uint(Window_H)));
    return s;
}

void CustomTabStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == CE_TabBarTab) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Any other element reaching this proxy, the tab shape included, draws nothing, so tabs get no
    // frame.
    if (element != CE_TabBarTabLabel)
        return;
    const QStyleOptionTab *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab)
        return;

    const QRect r = tab->rect;
    const bool selected = tab->state & QStyle::State_Selected;
    if (selected) {
        painter->save();
        painter->setPen(QColor(137, 207, 255));
        painter->setBrush(QColor(23, 117, 216));
        // Inset 6 pixels on each side, so a 100 by 40 tab gets an 88 by 28 box.
        painter->drawRect(r.adjusted(6, 6, -6, -6));
        painter->restore();
    }
    QTextOption text_option;
    text_option.setAlignment(Qt::AlignCenter);
    painter->setPen(selected ? QColor(248, 252, 255) : QColor(93, 93, 93));
    // Drawn after the box so the text lies on top, centred over the whole tab rectangle.
    painter->drawText(QRectF(r), tab->text, text_option);
}
