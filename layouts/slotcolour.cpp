#include "layouts/slotcolour.h"

#include "editor/pages.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

QColor Panel_Colour(const QString &styleSheet)
{
    if (styleSheet.contains(QLatin1String("border"), Qt::CaseInsensitive))
        return QColor();
    return Swatch_Color(styleSheet);
}

// White or black, whichever contrasts more with `background`. With L its
// relative luminance, white text contrasts 1.05 / (L + 0.05) with it, black
// (L + 0.05) / 0.05.
static QColor Caption_Colour(const QColor &background)
{
    const auto linear = [](qreal s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    const qreal l = 0.2126 * linear(background.redF()) + 0.7152 * linear(background.greenF())
                    + 0.0722 * linear(background.blueF());
    return 1.05 / (l + 0.05) >= (l + 0.05) / 0.05 ? QColor(Qt::white) : QColor(Qt::black);
}

// The style sheet puts its background into the button's palette and leaves
// the caption's colour to the palette the button had before the sheet.
static void Fit_Caption(QPushButton *button)
{
    const QColor panel = Panel_Colour(button->styleSheet());
    if (!panel.isValid())
        return;
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Caption_Colour(panel));
    button->setPalette(palette);
}

void Slot_Colour::watch(QPushButton *button)
{
    button->installEventFilter(this);
}

bool Slot_Colour::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
        // The buttons are watched from after their first polish on. A new
        // sheet puts back the palette the button had before the last one,
        // polishes the button with its own, and then sends this event: the
        // caption colour set here goes with this sheet, and the next sheet
        // puts back the palette from before it.
        if (auto *button = qobject_cast<QPushButton *>(watched))
            Fit_Caption(button);
        break;
    case QEvent::Paint:
        // Runs before the button paints its caption, which so stays on top.
        if (auto *button = qobject_cast<QPushButton *>(watched); button && button->isFlat()) {
            const QColor colour = Panel_Colour(button->styleSheet());
            if (colour.isValid()) {
                QPainter painter(button);
                painter.fillRect(button->rect(), colour);
            }
        }
        break;
    default:
        break;
    }
    return false;
}
