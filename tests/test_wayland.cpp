// On a Wayland session, as GNOME's sets one up: mutter's own headless
// session with its X server (Xwayland), started by the test under a
// session bus and with a runtime folder of its own. The program, against
// the emulated keypad, is started as processes with the session's
// variables and no platform chosen, then with the Wayland platform chosen,
// then with no platform chosen and a DISPLAY that nobody serves. What is
// checked of its window is read from the X server; what the processes
// print is kept.
#include "core/desktop.h"
#include "core/onewindow.h"

#include "xdisplay.h"

#include <QTemporaryDir>
#include <QtTest>

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace xdisplay;

namespace {

// Xwayland's sockets go into /tmp/.X11-unix, which a system's start-up
// makes world-writable and sticky. mutter takes no other, and makes it
// without the write bits itself where it is missing (on a machine where no
// X server ran yet). Empty once it is as mutter needs it, else why not.
QString prepareX11SocketFolder()
{
    const char *folder = "/tmp/.X11-unix";
    const bool made = mkdir(folder, 01777) == 0;
    if (!made && errno != EEXIST)
        return QStringLiteral("cannot make %1: %2").arg(QLatin1String(folder), QString::fromLocal8Bit(strerror(errno)));
    struct stat st {};
    if (stat(folder, &st) != 0)
        return QStringLiteral("cannot read %1").arg(QLatin1String(folder));
    if ((st.st_mode & 01777) == 01777)
        return QString();
    if ((made || st.st_uid == geteuid()) && chmod(folder, 01777) == 0)
        return QString();
    return QStringLiteral("%1 has mode %2 and is not ours to change; mutter's Xwayland needs 1777")
        .arg(QLatin1String(folder))
        .arg(st.st_mode & 07777, 0, 8);
}

// The compositor's session. Inside it a program of the test's own says
// which displays the session has, and lives until the test ends it (or
// the test process ends); the compositor ends with it.
class Session
{
public:
    ~Session()
    {
        if (keeper > 0)
            kill(pid_t(keeper), SIGTERM);
        if (compositor.state() != QProcess::NotRunning && !compositor.waitForFinished(Outside_Ms)) {
            compositor.kill();
            compositor.waitForFinished();
        }
    }

    // Empty once the compositor runs with its X server; else why not.
    QString start(const QString &runtime)
    {
        const QString folder = prepareX11SocketFolder();
        if (!folder.isEmpty())
            return folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        compositor.setProcessEnvironment(env);
        compositor.setProcessChannelMode(QProcess::SeparateChannels);
        const QString keep = QStringLiteral(
                                 "printf 'keeper %s\\nWAYLAND_DISPLAY %s\\nDISPLAY %s\\nXAUTHORITY %s\\nDBUS_SESSION_BUS_ADDRESS %s\\nready\\n' "
                                 "\"$$\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" \"$XAUTHORITY\" \"$DBUS_SESSION_BUS_ADDRESS\"; "
                                 "exec tail --pid=%1 -f /dev/null")
                                 .arg(QCoreApplication::applicationPid());
        compositor.start(tool(QStringLiteral("dbus-run-session")),
                         {QStringLiteral("--"), tool(QStringLiteral("mutter")), QStringLiteral("--headless"), QStringLiteral("--wayland"),
                          QStringLiteral("--virtual-monitor"), QStringLiteral("1920x1080"), QStringLiteral("--"), tool(QStringLiteral("sh")),
                          QStringLiteral("-c"), keep});
        QByteArray out;
        QDeadlineTimer deadline(Outside_Ms);
        while (!out.contains("\nready\n")) {
            if (compositor.state() == QProcess::NotRunning || deadline.hasExpired())
                return why(QStringLiteral("the compositor did not start"));
            compositor.waitForReadyRead(50);
            out += compositor.readAllStandardOutput();
        }
        for (const QByteArray &line : out.split('\n')) {
            const int space = line.indexOf(' ');
            if (space > 0)
                said.insert(QString::fromLatin1(line.left(space)), QString::fromLocal8Bit(line.mid(space + 1)));
        }
        keeper = said.value(QStringLiteral("keeper")).toLongLong();
        if (said.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
            return why(QStringLiteral("the compositor named no Wayland display"));
        if (said.value(QStringLiteral("DISPLAY")).isEmpty())
            return why(QStringLiteral("the compositor started no X server"));
        return QString();
    }

    // The session's variables as GNOME's Wayland session sets them, no
    // platform chosen.
    QProcessEnvironment environment(const QString &runtime) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        for (const char *name : {"WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"}) {
            const QString value = said.value(QString::fromLatin1(name));
            if (!value.isEmpty())
                env.insert(QString::fromLatin1(name), value);
        }
        return env;
    }

private:
    QString why(const QString &what)
    {
        compositor.waitForFinished(100);
        return what + QStringLiteral(" (status %1); it printed:\n").arg(compositor.exitCode())
               + QString::fromLocal8Bit(compositor.readAllStandardError().right(4000));
    }

    QProcess compositor;
    qint64 keeper = 0;
    QMap<QString, QString> said;
};

// A row's session: its runtime folder, the compositor, the test's
// connection to its X server, and the program's processes (ended first).
struct Run
{
    QTemporaryDir runtime;
    Session session;
    Display display;
    Processes processes;
    QString chosen;   // the platform the user chose, if any
    QString xDisplay; // in place of the session's DISPLAY, if set

    void start()
    {
        QVERIFY(runtime.isValid());
        const QString failed = session.start(runtime.path());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(display.attach(session.environment(runtime.path())), "mutter did not manage its X server's screen");
    }

    // The program started as `name` in the session; what it prints is kept.
    QProcess *program(const QString &name)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("QUILLBOX_TRACE"), runtime.filePath(name + QStringLiteral(".trace")));
        if (!chosen.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), chosen);
        if (!xDisplay.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), xDisplay);
        return processes.start(display, Program, {}, env, true);
    }

    QStringList trace(const QString &name) const { return traces::read(runtime.filePath(name + QStringLiteral(".trace"))); }

    // A start as `name` that hands over to the window: it ends with status
    // 0, touches no keypad and prints nothing.
    void handedOver(const QString &name)
    {
        QProcess *later = program(name);
        QVERIFY(later->waitForFinished(ONE_WINDOW_ANSWER_MS + Start_Slack_Ms));
        // Read once: a QVERIFY2's message is made whether it fails or not.
        const QString printed = Processes::printed(later);
        QVERIFY2(later->exitStatus() == QProcess::NormalExit && later->exitCode() == 0,
                 qPrintable(QStringLiteral("status %1: ").arg(later->exitCode()) + printed));
        QCOMPARE(traces::untraced(trace(name)), QStringList());
        QCOMPARE(printed, QString());
    }
};

// The platform plugin a process has loaded, by its file name.
QString platformOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/plugins/platforms/");
        if (at >= 0)
            return QString::fromLocal8Bit(line.mid(at + 19));
    }
    return QString();
}

} // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    // Where the window runs: X11 first only on a Wayland session with an X
    // display that answers, and never in place of a platform the user
    // chose. The display that answers is an Xvfb of the test's own.
    void platformChoice_data()
    {
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QString>("display"); // "answers", "dead" or none
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QStringList>("arguments"); // "answers" and "dead" stand for those displays
        QTest::addColumn<QByteArray>("platform");
        const QByteArray both = "xcb;wayland";
        const QString answers = QStringLiteral("answers"), dead = QStringLiteral("dead");
        QTest::newRow("Wayland session, X display") << QByteArray("wayland") << answers << QByteArray() << QStringList() << both;
        QTest::newRow("... with other arguments")
            << QByteArray("wayland") << answers << QByteArray() << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")} << both;
        QTest::newRow("... no X display") << QByteArray("wayland") << QString() << QByteArray() << QStringList() << QByteArray();
        QTest::newRow("... an X display nobody serves") << QByteArray("wayland") << dead << QByteArray() << QStringList() << QByteArray();
        QTest::newRow("... -display one that answers") << QByteArray("wayland") << dead << QByteArray()
                                                       << QStringList{QStringLiteral("-display"), answers} << both;
        QTest::newRow("... --display one nobody serves") << QByteArray("wayland") << answers << QByteArray()
                                                         << QStringList{QStringLiteral("--display"), dead} << QByteArray();
        QTest::newRow("... platform chosen") << QByteArray("wayland") << answers << QByteArray("wayland") << QStringList() << QByteArray();
        QTest::newRow("... -platform")
            << QByteArray("wayland") << answers << QByteArray() << QStringList{QStringLiteral("-platform"), QStringLiteral("wayland")}
            << QByteArray();
        QTest::newRow("... --platform")
            << QByteArray("wayland") << answers << QByteArray() << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")}
            << QByteArray();
        QTest::newRow("X11 session") << QByteArray("x11") << answers << QByteArray() << QStringList() << QByteArray();
        QTest::newRow("no session type") << QByteArray() << answers << QByteArray() << QStringList() << QByteArray();
    }
    void platformChoice()
    {
        QFETCH(QByteArray, sessionType);
        QFETCH(QString, display);
        QFETCH(QByteArray, chosen);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, platform);
        if (!answering) {
            answering = std::make_unique<Display>();
            QVERIFY2(answering->start(QString()), "Xvfb did not start");
        }
        auto name = [&](const QString &which) {
            return which == QLatin1String("answers") ? answering->environment().value(QStringLiteral("DISPLAY")).toLocal8Bit()
                   : which == QLatin1String("dead")  ? deadDisplay().toLocal8Bit()
                                                     : which.toLocal8Bit();
        };
        const char *names[] = {"XDG_SESSION_TYPE", "DISPLAY", "QT_QPA_PLATFORM"};
        const QByteArray values[] = {sessionType, name(display), chosen};
        QByteArray kept[3];
        bool set[3];
        for (int i = 0; i < 3; ++i) {
            kept[i] = qgetenv(names[i]);
            set[i] = qEnvironmentVariableIsSet(names[i]);
            values[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], values[i]);
        }
        std::vector<QByteArray> args{"QUILLBOX"};
        for (const QString &a : arguments)
            args.push_back(name(a));
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const QByteArray got = Desktop_Platform_Choice(int(args.size()), argv.data());
        for (int i = 0; i < 3; ++i)
            set[i] ? qputenv(names[i], kept[i]) : qunsetenv(names[i]);
        QCOMPARE(got, platform);
    }

    // No platform chosen: the window runs through the session's X server,
    // carries its icon, and a second start brings it forward from
    // minimised; neither process prints anything.
    void throughXwayland()
    {
        Run run;
        STEP(run.start());
        Display &display = run.display;
        QProcess *window = run.program(QStringLiteral("first"));
        xcb_window_t w = XCB_NONE;
        QTRY_VERIFY_WITH_TIMEOUT((w = display.windowOf(window->processId())) != XCB_NONE && display.viewable(w)
                                     && display.hasNetState(w, {Display::State::Maximised_Vert, Display::State::Maximised_Horz}),
                                 Outside_Ms + Start_Slack_Ms);
        QVERIFY(!display.icons(w).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(traces::linked(run.trace(QStringLiteral("first"))), Start_Slack_Ms);

        QVERIFY(display.user({QStringLiteral("windowminimize"), QString::number(w)}));
        QTRY_COMPARE_WITH_TIMEOUT(display.iccState(w), 3u, Outside_Ms);
        const uint32_t inUse = display.currentDesktop();
        STEP(run.handedOver(QStringLiteral("second")));
        QString why;
        auto forward = [&] {
            why = broughtForward(display, w, inUse);
            return why.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(forward(), qPrintable(why), Outside_Ms);
        QCOMPARE(Processes::printed(window), QString());
        QCOMPARE(window->state(), QProcess::Running);
    }

    // The Wayland platform runs the window, chosen by the user or, where
    // the session's DISPLAY names a display nobody serves (its X server
    // gone), by the toolkit; a second start ends as it should, with
    // nothing printed by either process.
    void onWayland_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("deadX");
        QTest::newRow("Wayland chosen") << QStringLiteral("wayland") << false;
        QTest::newRow("none chosen, X display nobody serves") << QString() << true;
    }
    void onWayland()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, deadX);
        Run run;
        STEP(run.start());
        run.chosen = chosen;
        if (deadX)
            run.xDisplay = deadDisplay();
        QProcess *window = run.program(QStringLiteral("first"));
        QTRY_VERIFY_WITH_TIMEOUT(traces::linked(run.trace(QStringLiteral("first"))), Outside_Ms + Start_Slack_Ms);
        QVERIFY(run.trace(QStringLiteral("first")).contains(QStringLiteral("window shown maximised visible")));
        QVERIFY2(platformOf(window->processId()).startsWith(QLatin1String("libqwayland")), qPrintable(platformOf(window->processId())));
        QCOMPARE(run.display.windowOf(window->processId()), xcb_window_t(XCB_NONE));

        STEP(run.handedOver(QStringLiteral("second")));
        QCOMPARE(Processes::printed(window), QString());
        QCOMPARE(window->state(), QProcess::Running);
    }

private:
    std::unique_ptr<Display> answering; // an X display that answers, for platformChoice
};

QTEST_MAIN(TestWayland)
#include "test_wayland.moc"
