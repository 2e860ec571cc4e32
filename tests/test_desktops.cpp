// A second start brings the one window forward under real window managers,
// also when started from its menu entry by a launcher, whose busy feedback
// then begins and ends; the window follows the scale the desktop asks for.
// Each row starts its own X display (Xvfb, on a display number the server
// picks), a window manager, the program as a process against the emulated
// keypad, and another application's window or the launcher; the user's
// clicks and keys go in through the X test extension (xdotool), and
// everything checked is read from the X server, or from the program's trace
// where it is the window's own layout.
#include "core/onewindow.h"

#include "xdisplay.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include <cmath>
#include <optional>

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

// The window's layout as the program traced it last, in the window's own
// pixels: its pixel ratio, its size and where its widgets stand.
struct Layout
{
    qreal ratio = 0;
    QSize window;
    std::map<QString, QRect> widgets;
};

Layout lastLayout(const QStringList &trace)
{
    Layout layout;
    for (int i = trace.size() - 1; i >= 0; --i) {
        if (!trace[i].startsWith(QLatin1String("layout ")))
            continue;
        for (const QString &part : trace[i].split(QLatin1Char(' ')).mid(1)) {
            const QString key = part.section(QLatin1Char('='), 0, 0), value = part.section(QLatin1Char('='), 1);
            const QStringList n = value.split(QRegularExpression(QStringLiteral("[,x]")));
            if (key == QLatin1String("ratio"))
                layout.ratio = value.toDouble();
            else if (key == QLatin1String("window") && n.size() == 2)
                layout.window = QSize(n[0].toInt(), n[1].toInt());
            else if (n.size() == 4)
                layout.widgets[key] = QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        }
        break;
    }
    return layout;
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

    // Under metacity, on a screen whose Xft.dpi is set as a desktop sets
    // it: the window takes the scale the desktop asks for, a half rounded
    // down, or the one the user gave Qt. It is then laid out as on a screen
    // of its pixels divided by that ratio, at 96 dpi.
    void followsDesktopScale_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<qreal>("ratio");
        const QString uhd = QStringLiteral("3840x2160"), hd = QStringLiteral("1920x1080");
        QTest::newRow("3840x2160 at 192") << uhd << 192 << QStringList() << 2.0;
        QTest::newRow("1920x1080 at 144: a half rounds down") << hd << 144 << QStringList() << 1.0;
        QTest::newRow("... QT_SCALE_FACTOR_ROUNDING_POLICY=Round")
            << hd << 144 << QStringList{QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY=Round")} << 2.0;
        QTest::newRow("3840x2160 at 192, QT_ENABLE_HIGHDPI_SCALING=0")
            << uhd << 192 << QStringList{QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0")} << 1.0;
        QTest::newRow("... QT_SCALE_FACTOR=1.5") << uhd << 192 << QStringList{QStringLiteral("QT_SCALE_FACTOR=1.5")} << 1.5;
        QTest::newRow("... QT_SCREEN_SCALE_FACTORS=1") << uhd << 192 << QStringList{QStringLiteral("QT_SCREEN_SCALE_FACTORS=1")} << 1.0;
    }

    void followsDesktopScale()
    {
        QFETCH(QString, screen);
        QFETCH(int, dpi);
        QFETCH(QStringList, settings);
        QFETCH(qreal, ratio);
        if (!reference) {
            Layout at96;
            STEP(laidOut(QStringLiteral("1920x1080"), 96, {}, at96));
            QCOMPARE(at96.ratio, 1.0);
            reference = at96;
        }
        Layout layout;
        STEP(laidOut(screen, dpi, settings, layout));
        QCOMPARE(layout.ratio, ratio);
        // Maximised over the screen's width (laidOut): as wide as that
        // width at the ratio.
        QCOMPARE(layout.window.width(), qRound(screen.section(QLatin1Char('x'), 0, 0).toInt() / ratio));
        // The widgets stand as at 1920x1080 and 96 dpi, in proportion to
        // the window, within the rounding of the two layouts. (The title
        // bar metacity draws is not scaled: the window's height is not
        // quite in proportion to the screen's.)
        const double sx = double(layout.window.width()) / reference->window.width();
        const double sy = double(layout.window.height()) / reference->window.height();
        const int slack = layout.window == reference->window ? 0 : 1 + int(std::ceil(std::max(sx, sy)));
        QCOMPARE(int(layout.widgets.size()), 7);
        for (const auto &[name, at] : reference->widgets) {
            const QRect expected(qRound(at.x() * sx), qRound(at.y() * sy), qRound(at.width() * sx), qRound(at.height() * sy));
            const QRect got = layout.widgets[name];
            QVERIFY2(std::abs(got.x() - expected.x()) <= slack && std::abs(got.y() - expected.y()) <= slack
                         && std::abs(got.width() - expected.width()) <= slack && std::abs(got.height() - expected.height()) <= slack,
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a window of %6x%7; at 96 dpi %8,%9 %10x%11 in %12x%13")
                                    .arg(name).arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())
                                    .arg(layout.window.width()).arg(layout.window.height())
                                    .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                    .arg(reference->window.width()).arg(reference->window.height())));
        }
    }

private:
    // The program under metacity on a screen of `screen` pixels at `dpi`,
    // with the user's `settings` ("NAME=value"): its layout once it has read
    // its keypad and is laid out for the size its maximised window has on
    // the X server, which is the screen's width.
    void laidOut(const QString &screen, int dpi, const QStringList &settings, Layout &layout)
    {
        Display display;
        QVERIFY2(display.start(QStringLiteral("metacity"), screen, "Xft.dpi: " + QByteArray::number(dpi) + '\n'),
                 "metacity did not take the display");
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QString trace = runtime.filePath(QStringLiteral("window.trace"));
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QUILLBOX_TRACE"), trace);
        for (const QString &setting : settings)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        Processes processes;
        QProcess *window = processes.start(display, Program, {}, env);
        xcb_window_t w = XCB_NONE;
        QSize onServer;
        auto settled = [&] {
            const QStringList lines = traces::read(trace);
            layout = lastLayout(lines);
            if (!traces::linked(lines) || layout.ratio <= 0 || (w = display.windowOf(window->processId())) == XCB_NONE
                || !display.hasNetState(w, {Display::State::Maximised_Vert, Display::State::Maximised_Horz}))
                return false;
            onServer = display.sizeOf(w);
            // Qt rounds the window's own pixels to whole ones.
            return std::abs(layout.window.width() * layout.ratio - onServer.width()) < layout.ratio
                   && std::abs(layout.window.height() * layout.ratio - onServer.height()) < layout.ratio;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(QStringLiteral("the window is %1x%2 on the server; its last layout: ratio %3, %4x%5")
                                                            .arg(onServer.width()).arg(onServer.height()).arg(layout.ratio)
                                                            .arg(layout.window.width()).arg(layout.window.height())),
                                  Outside_Ms + Start_Slack_Ms);
        QCOMPARE(onServer.width(), screen.section(QLatin1Char('x'), 0, 0).toInt());
        QCOMPARE(window->state(), QProcess::Running);
    }

    std::optional<Layout> reference; // at 1920x1080 and 96 dpi
};

QTEST_MAIN(TestDesktops)
#include "test_desktops.moc"
