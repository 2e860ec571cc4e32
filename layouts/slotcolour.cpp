#include "layouts/slotcolour.h"

#include "editor/pages.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

QColor Panel_Colour(const QString &styleSheet)
{
    if (styleSheet.contains(QLatin1String("border"), Qt::CaseInsensitive))
        return QColor();
    return Swatch_Color(styleSheet);
}

void Slot_Colour::watch(QPushButton *button)
{
    button->installEventFilter(this);
}

// Runs before the button paints its caption, which so stays on top.
bool Slot_Colour::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        auto *button = static_cast<QPushButton *>(watched);
        if (button->isFlat()) {
            const QColor colour = Panel_Colour(button->styleSheet());
            if (colour.isValid()) {
                QPainter painter(button);
                painter.fillRect(button->rect(), colour);
            }
        }
    }
    return false;
}
