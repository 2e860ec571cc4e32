#include "core/logging.h"
#include "platform.h"
#include "store.h"
#include "widget.h"

#include <QApplication>
#include <QFont>
#include <QTranslator>

int main(int argc, char **argv)
{
    Install_Message_Filter();
    QApplication a(argc, argv);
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
        w.show();
        result = a.exec();
    }
    return result;
}
