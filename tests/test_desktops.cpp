// A second start brings the one window forward under real window managers,
// also when started from its menu entry by a launcher, whose busy feedback
// then begins and ends. Each row starts its own X display (Xvfb, on a
// display number the server picks), a window manager, the program as a
// process against the emulated keypad, and another application's window or
// the launcher; the user's clicks and keys go in through the X test
// extension (xdotool), and everything checked is read from the X server.
#include "core/onewindow.h"

#include "xdisplay.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

using namespace xdisplay;

namespace {

const QString Client = QStringLiteral("desktop_client");

// A key's value in the shipped desktop entry.
QString entryValue(const QString &key)
{
    QFile entry(QStringLiteral(QUILLBOX_SOURCE_DIR "/packaging/quillbox.desktop"));
    if (!entry.open(QIODevice::ReadOnly))
        return QString();
    for (const QString &line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

// A process that a launcher started, not the test, killed when the test
// is done with it.
struct Launched
{
    explicit Launched(qint64 id) : pid(id) {}
    ~Launched()
    {
        if (pid > 0)
            kill(pid_t(pid), SIGKILL);
    }
    const qint64 pid;
};

// A launch as startup-notification messages tell it: the id that a "new:"
// message gave it, and whether a "remove:" of that id came after.
struct Launch
{
    QByteArray id;
    bool ended = false;
};

// The value of a message's ID key, unquoted; empty when it has none.
QByteArray idOf(const QByteArray &message)
{
    const int at = message.indexOf(" ID=");
    if (at < 0)
        return QByteArray();
    QByteArray id;
    bool quoted = false;
    for (int i = at + 4; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && i + 1 < message.size())
            id += message[++i];
        else if (c == ' ' && !quoted)
            break;
        else
            id += c;
    }
    return id;
}

// The launches begun in `messages`, in order.
QList<Launch> launches(const QList<QByteArray> &messages)
{
    QList<Launch> begun;
    for (const QByteArray &message : messages) {
        if (message.startsWith("new:")) {
            begun.append({idOf(message), false});
        } else if (message.startsWith("remove:")) {
            for (Launch &launch : begun)
                launch.ended = launch.ended || launch.id == idOf(message);
        }
    }
    return begun;
}

// What the user did before starting the program again.
enum class Scene {
    Minimised,              // minimised the window
    Behind_Clicked,         // opened another application and clicked in it
    Other_Desktop,          // went to another desktop and works there in another application
    Minimised_After_Typing, // typed in another application, then minimised the window
};

} // namespace

Q_DECLARE_METATYPE(Scene)

class TestDesktops : public QObject
{
    Q_OBJECT

private slots:
    void secondStartBringsWindowForward_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<Scene>("scene");
        for (const char *manager : {"metacity", "openbox"}) {
            const QByteArray m(manager);
            QTest::newRow(m + ", minimised") << QString::fromLatin1(manager) << Scene::Minimised;
            QTest::newRow(m + ", behind a window just clicked") << QString::fromLatin1(manager) << Scene::Behind_Clicked;
            QTest::newRow(m + ", on another desktop") << QString::fromLatin1(manager) << Scene::Other_Desktop;
            QTest::newRow(m + ", minimised after typing elsewhere") << QString::fromLatin1(manager) << Scene::Minimised_After_Typing;
        }
    }

    void secondStartBringsWindowForward()
    {
        QFETCH(QString, manager);
        QFETCH(Scene, scene);
        Display display;
        QVERIFY2(display.start(manager), qPrintable(manager + " did not take the display"));
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        Processes processes;
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

        // The window, shown maximised as it starts.
        QProcessEnvironment first = env;
        first.insert(QStringLiteral("QUILLBOX_TRACE"), runtime.filePath(QStringLiteral("first.trace")));
        QProcess *window = processes.start(display, Program, {}, first);
        xcb_window_t w = XCB_NONE;
        QTRY_VERIFY_WITH_TIMEOUT((w = display.windowOf(window->processId())) != XCB_NONE && display.viewable(w)
                                     && display.hasNetState(w, {Display::State::Maximised_Vert, Display::State::Maximised_Horz}),
                                 Outside_Ms + Start_Slack_Ms);

        // What the user did meanwhile.
        xcb_window_t o = XCB_NONE;
        auto openOther = [&] {
            QProcess *other = processes.start(display, Client, {QStringLiteral("Notes")}, env);
            QTRY_VERIFY_WITH_TIMEOUT((o = display.windowOf(other->processId())) != XCB_NONE && display.viewable(o), Outside_Ms);
        };
        auto clickAndType = [&] {
            const QPoint at = display.insideOf(o);
            QVERIFY(display.user({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
            QTRY_VERIFY2_WITH_TIMEOUT(display.active() == o && display.hasFocus(o),
                                      qPrintable(QStringLiteral("clicked at %1,%2: active 0x%3, the other window 0x%4")
                                                     .arg(at.x()).arg(at.y()).arg(display.active(), 0, 16).arg(o, 0, 16)),
                                      Outside_Ms);
            QVERIFY(display.user({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("notes")}));
        };
        auto minimise = [&] {
            QVERIFY(display.user({QStringLiteral("windowminimize"), QString::number(w)}));
            QTRY_COMPARE_WITH_TIMEOUT(display.iccState(w), 3u, Outside_Ms);
        };
        switch (scene) {
        case Scene::Minimised:
            STEP(minimise());
            break;
        case Scene::Behind_Clicked:
            STEP(openOther());
            STEP(clickAndType());
            QTRY_VERIFY_WITH_TIMEOUT(!display.stacking().empty() && display.stacking().back() == o, Outside_Ms);
            break;
        case Scene::Other_Desktop:
            QVERIFY(display.user({QStringLiteral("set_desktop"), QStringLiteral("1")}));
            QTRY_COMPARE_WITH_TIMEOUT(display.currentDesktop(), 1u, Outside_Ms);
            QTRY_VERIFY_WITH_TIMEOUT(!display.viewable(w), Outside_Ms);
            STEP(openOther());
            STEP(clickAndType());
            break;
        case Scene::Minimised_After_Typing:
            STEP(openOther());
            STEP(clickAndType());
            STEP(minimise());
            QTRY_VERIFY_WITH_TIMEOUT(display.active() == o && display.hasFocus(o), Outside_Ms);
            QVERIFY(display.user({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("more")}));
            break;
        }
        const uint32_t inUse = display.currentDesktop();

        // The program started again, from a launcher that gave it a
        // startup-notification id.
        const QByteArray launch = "quillbox-test-" + QByteArray::number(window->processId()) + "_TIME0";
        display.watchStartupMessages();
        QProcessEnvironment second = env;
        second.insert(QStringLiteral("QUILLBOX_TRACE"), runtime.filePath(QStringLiteral("second.trace")));
        second.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(launch));
        QProcess *later = processes.start(display, Program, {}, second);
        QVERIFY(later->waitForFinished(ONE_WINDOW_ANSWER_MS + Start_Slack_Ms));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(traces::untraced(traces::read(runtime.filePath(QStringLiteral("second.trace")))), QStringList());

        // The window is the one the user works in.
        QString why;
        auto forward = [&] {
            why = broughtForward(display, w, inUse);
            return why.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(forward(), qPrintable(why), Outside_Ms);
        // That launch is over.
        QTRY_VERIFY_WITH_TIMEOUT(display.startupMessages().contains("remove: ID=" + launch), Outside_Ms);
        QCOMPARE(window->state(), QProcess::Running);
    }

    // Started from its menu entry, installed in a data folder of the
    // test's own, by a GTK launcher under metacity: the launch's busy
    // feedback begins and ends, for the start that opens the window and
    // for one that brings it forward from minimised. The window carries
    // the icon the entry names, and the class the entry says it has.
    void launchedFromItsEntry()
    {
        Display display;
        QVERIFY2(display.start(QStringLiteral("metacity")), "metacity did not take the display");
        QTemporaryDir runtime, folder;
        QVERIFY(runtime.isValid() && folder.isValid());
        const QString data = folder.filePath(QStringLiteral("data"));
        const QString entry = data + QStringLiteral("/applications/quillbox.desktop");
        const QString icon = data + QStringLiteral("/icons/hicolor/256x256/apps/quillbox.png");
        QVERIFY(QDir().mkpath(QFileInfo(entry).path()) && QDir().mkpath(QFileInfo(icon).path()));
        QVERIFY(QFile::copy(QStringLiteral(QUILLBOX_SOURCE_DIR "/packaging/quillbox.desktop"), entry));
        QVERIFY(QFile::copy(QStringLiteral(QUILLBOX_ICON), icon));
        // The program the entry's Exec names, found on the PATH: this
        // build's, against the emulated keypad.
        const QString bin = folder.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QLatin1Char('/') + Program, bin + QLatin1Char('/') + entryValue(QStringLiteral("Exec"))));
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")));
        Processes processes;
        auto launch = [&](const QString &trace) {
            QProcessEnvironment launched = env;
            launched.insert(QStringLiteral("QUILLBOX_TRACE"), runtime.filePath(trace));
            QProcess *launcher = processes.start(display, tool(QStringLiteral("gtk-launch")), {QStringLiteral("quillbox")}, launched);
            QVERIFY(launcher->waitForFinished(Outside_Ms));
            QCOMPARE(launcher->exitStatus(), QProcess::NormalExit);
            QCOMPARE(launcher->exitCode(), 0);
        };
        display.watchStartupMessages();

        STEP(launch(QStringLiteral("first.trace")));
        QTRY_COMPARE_WITH_TIMEOUT(launches(display.startupMessages()).size(), 1, Outside_Ms);
        xcb_window_t w = XCB_NONE;
        QTRY_VERIFY_WITH_TIMEOUT(display.clients().size() == 1 && display.viewable(w = display.clients().front())
                                     && display.hasNetState(w, {Display::State::Maximised_Vert, Display::State::Maximised_Horz}),
                                 Outside_Ms + Start_Slack_Ms);
        // A launcher's child: ended with the row, before its display.
        const Launched window(display.pidOf(w));
        QVERIFY(window.pid > 0);
        QTRY_VERIFY_WITH_TIMEOUT(launches(display.startupMessages()).front().ended, Outside_Ms);
        QCOMPARE(display.wmClass(w).value(1), entryValue(QStringLiteral("StartupWMClass")));
        // The picture as the window holds it, premultiplied.
        const QImage picture = QImage(icon).convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!picture.isNull());
        QVERIFY(display.icons(w).contains(picture));
        QTRY_VERIFY_WITH_TIMEOUT(traces::linked(traces::read(runtime.filePath(QStringLiteral("first.trace")))), Start_Slack_Ms);

        QVERIFY(display.user({QStringLiteral("windowminimize"), QString::number(w)}));
        QTRY_COMPARE_WITH_TIMEOUT(display.iccState(w), 3u, Outside_Ms);
        const uint32_t inUse = display.currentDesktop();
        STEP(launch(QStringLiteral("second.trace")));
        QTRY_COMPARE_WITH_TIMEOUT(launches(display.startupMessages()).size(), 2, Outside_Ms);
        QVERIFY(launches(display.startupMessages()).back().id != launches(display.startupMessages()).front().id);
        // Handed over to the window, touching no keypad.
        const QString second = runtime.filePath(QStringLiteral("second.trace"));
        QTRY_VERIFY_WITH_TIMEOUT(traces::read(second).contains(QStringLiteral("log a window runs already: it came forward")),
                                 ONE_WINDOW_ANSWER_MS + Start_Slack_Ms);
        QCOMPARE(traces::untraced(traces::read(second)), QStringList());
        QString why;
        auto forward = [&] {
            why = broughtForward(display, w, inUse);
            return why.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(forward(), qPrintable(why), Outside_Ms);
        QTRY_VERIFY_WITH_TIMEOUT(launches(display.startupMessages()).back().ended, Outside_Ms);
        QCOMPARE(int(display.clients().size()), 1);
    }
};

QTEST_MAIN(TestDesktops)
#include "test_desktops.moc"
