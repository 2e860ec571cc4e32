#include "core/desktop.h"
#include "core/logging.h"
#include "core/onewindow.h"
#include "platform.h"
#include "store.h"
#include "widget.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QTranslator>

#include <cstdio>

int main(int argc, char **argv)
{
    Install_Message_Filter();
    // On a Wayland session the toolkit would take its Wayland platform, where
    // a window cannot bring itself forward for a second start and gets a
    // title bar of the toolkit's own on GNOME. Through the X server that
    // such sessions run beside it (Xwayland) it comes forward as on an X11
    // desktop. The platform is read when the application is made.
    const QByteArray platform = Desktop_Platform_Choice(argc, argv);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    // Qt 5 scales only when asked to: on a desktop that asks for twice the
    // size the window would read as 1x.
    Desktop_Follow_Scale();
    QApplication a(argc, argv);
    // A second start brings the running window forward and ends here, before
    // it could search for a keypad.
    One_Window guard;
    switch (guard.Take()) {
    case One_Window::Start::First:
        break;
    case One_Window::Start::Handed_Over:
        return 0;
    case One_Window::Start::No_Answer:
        // Only a process that runs holds the lock: the user can end it.
        if (guard.Holder() > 0)
            fprintf(stderr, "QUILLBOX is running already as process %lld, but its window does not answer.\n",
                    static_cast<long long>(guard.Holder()));
        else
            fprintf(stderr, "QUILLBOX is running already, but its window does not answer.\n");
        return 1;
    }
    // The Wayland app id, and what desktops match to the menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillbox"));
    // The icon the install puts in the theme; the same picture from the
    // resources where it is not installed, as in a build tree (decoded only
    // then: it costs a start some milliseconds).
    QIcon icon = QIcon::fromTheme(QStringLiteral("quillbox"));
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/image/quillbox.png"));
    QApplication::setWindowIcon(icon);
    QTranslator translator;
    translator.load(QStringLiteral(":/lanague_cn.qm"));
    a.installTranslator(&translator);
    Install_Font_Substitutes();
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(15);
    QApplication::setFont(font);
    int result;
    {
        Widget w;
        w.setWindowTitle(KD_Ver_Infor == 2 ? QStringLiteral("HALDORIC") : QStringLiteral("QUILLBOX"));
        guard.Serve(&w);
        w.show();
        result = a.exec();
    }
    return result;
}
