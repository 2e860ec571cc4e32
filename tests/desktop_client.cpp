// Another application's window on the test's X display, as a user has one
// open beside QUILLBOX: a line edit the user clicks and types in. Built on
// the same toolkit as most desktop programs, it tells the window manager
// the time of every click and key, as they do.
//   desktop_client <title>
#include <QApplication>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QString::fromLocal8Bit(argc > 1 ? argv[1] : "client"));
    edit.resize(480, 240);
    edit.show();
    return app.exec();
}
