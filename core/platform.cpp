#include "platform.h"

#include <QFont>
#include <QThread>

int Save_Wait_Ms = 200;

void Blocking_Wait_Ms(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void Install_Font_Substitutes()
{
    // The window is designed around these Windows families; use the
    // metric-compatible and CJK fonts that Debian installs in their place.
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans CJK SC")});
}
