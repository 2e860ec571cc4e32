#include "core/logging.h"
#include "core/onewindow.h"
#include "platform.h"
#include "store.h"
#include "widget.h"

#include <QApplication>
#include <QFont>
#include <QTranslator>

#include <cstdio>

int main(int argc, char **argv)
{
    Install_Message_Filter();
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
