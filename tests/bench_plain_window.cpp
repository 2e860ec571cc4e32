// The baseline of the window benchmark: a plain Qt Widgets window with one
// label, maximised over the available desktop as the main window is.
//   bench_plain_window    reports its first paint (see bench_probe.h)
#include "bench_probe.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bench_Probe::install(Bench_Probe::Mode::First_Paint);
    QLabel label(QStringLiteral("QUILLBOX"));
    label.showMaximized();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    label.setGeometry(QApplication::desktop()->availableGeometry(-1));
#pragma GCC diagnostic pop
    return app.exec();
}
