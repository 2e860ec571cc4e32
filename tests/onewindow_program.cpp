// The program as shipped (its own main), with one emulated keypad plugged in
// in place of the system hidapi, for tests that start it as a process and
// watch what it does from outside:
//   QUILLBOX_TRACE=<file>        every call the process makes to the keypad
//                                library, and every change of its main
//                                window (shown, hidden, its state), a line
//                                each, as it happens; before its window is
//                                first shown, also the program's own log
//                                lines ("log ..."), which then stay off the
//                                terminal
//                                After each resize the window's layout is
//                                traced too: "layout ratio=R window=WxH" and
//                                "NAME=x,y,WxH" for the banner, View, Save,
//                                the editor and the layer buttons, in the
//                                window's coordinates
//   QUILLBOX_START_MINIMISED=1   the window is minimised once it has read
//                                its keypad, as a user would
// The keypad is a newer one, 12 keys and 2 knobs, answering a report a
// millisecond.
#define main Quillbox_Main
#include "core/main.cpp"
#undef main

#include "fakehid.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

FILE *Trace = nullptr;
bool Minimise_Due = false;
bool Logging_Start = false;
QtMessageHandler Next_Message = nullptr;

void Trace_Line(const std::string &line)
{
    // The read of the last layer: by now the window has long taken the
    // state the platform gave it at start-up.
    if (Minimise_Due && line.rfind("write 03 FA 19 00 03", 0) == 0) {
        Minimise_Due = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<Widget *>(w))
                QTimer::singleShot(0, w, [w] { w->showMinimized(); });
        }
    }
    if (!Trace)
        return;
    fprintf(Trace, "%s\n", line.c_str());
    fflush(Trace);
}

void Trace_Message(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "quillbox") == 0) {
        if (Logging_Start)
            Trace_Line("log " + message.toStdString());
        return;
    }
    if (Next_Message)
        Next_Message(type, context, message);
}

// The main window, as a test reads it: "window shown maximised", "window
// state minimised maximised" ...
std::string Window_Line(const char *what, const QWidget *w)
{
    std::string line = std::string("window ") + what;
    if (w->windowState() == Qt::WindowNoState)
        line += " normal";
    if (w->windowState() & Qt::WindowMinimized)
        line += " minimised";
    if (w->windowState() & Qt::WindowMaximized)
        line += " maximised";
    if (w->windowState() & Qt::WindowFullScreen)
        line += " fullscreen";
    line += w->isVisible() ? " visible" : " hidden";
    return line;
}

std::string Layout_Line(const QWidget *w)
{
    QString line = QStringLiteral("layout ratio=%1 window=%2x%3").arg(w->devicePixelRatioF()).arg(w->width()).arg(w->height());
    for (const char *name : {"Dev_Sta_Dsp", "Read_Configuration", "download", "tabWidget", "Layer1", "Layer2", "Layer3"}) {
        const auto *child = w->findChild<QWidget *>(QLatin1String(name));
        if (!child)
            continue;
        const QPoint at = child->mapTo(w, QPoint(0, 0));
        line += QStringLiteral(" %1=%2,%3,%4x%5").arg(QLatin1String(name)).arg(at.x()).arg(at.y()).arg(child->width()).arg(child->height());
    }
    return line.toStdString();
}

class Window_Watch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<Widget *>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            Trace_Line(Window_Line("shown", w));
            if (Logging_Start) {
                Logging_Start = false;
                QLoggingCategory::setFilterRules(QStringLiteral("quillbox.debug=false"));
            }
            break;
        case QEvent::Hide:
            Trace_Line(Window_Line("hidden", w));
            break;
        case QEvent::Resize:
            // Once the window's own resize handler has laid it out.
            QTimer::singleShot(0, w, [w] { Trace_Line(Layout_Line(w)); });
            break;
        case QEvent::WindowStateChange:
            Trace_Line(Window_Line("state", w));
            break;
        default:
            break;
        }
        return false;
    }
};

void Install_Emulated_Keypad()
{
    const QByteArray path = qgetenv("QUILLBOX_TRACE");
    if (!path.isEmpty())
        Trace = fopen(path.constData(), "a");
    Minimise_Due = qEnvironmentVariableIntValue("QUILLBOX_START_MINIMISED") == 1;
    fakehid::setTrace(Trace_Line);
    if (Trace) {
        Logging_Start = true;
        QLoggingCategory::setFilterRules(QStringLiteral("quillbox.debug=true"));
        Next_Message = qInstallMessageHandler(Trace_Message);
    }
    fakehid::Keypad &kp = fakehid::plug();
    kp.setModel(12, 2, 12);
    kp.fillPattern(3);
    qApp->installEventFilter(new Window_Watch(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install_Emulated_Keypad)

int main(int argc, char **argv)
{
    return Quillbox_Main(argc, argv);
}
