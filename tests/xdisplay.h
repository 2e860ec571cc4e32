// The program started as processes on an X display of a test's own, and
// what the X server holds of its window, read through the test's own
// connection: the display an Xvfb of the test's with a window manager, or
// the X server of a Wayland session (Xwayland).
#pragma once

#include "traces.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace xdisplay {

// External programs (the display server, a window manager, a client) are
// given this long for each thing they do; none of them is what is tested.
constexpr int Outside_Ms = 30000;
// A start that ends waits for the running window at most this long, and is
// itself started and torn down in this much more (slow under the sanitizers).
constexpr int Start_Slack_Ms = 30000;

const QString Program = QStringLiteral("test_onewindow_program");

inline QString tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qFatal("%s is not installed: scripts/setup.sh installs it", qPrintable(name));
    return path;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> owned(T *reply) { return Reply<T>(reply, &std::free); }

// One X display with its window manager, and the test's own connection to
// it for reading what the server holds.
class Display
{
public:
    ~Display()
    {
        if (connection) {
            xcb_ewmh_connection_wipe(&ewmh);
            xcb_disconnect(connection);
        }
        for (auto *p : {&manager, &server}) {
            p->kill();
            p->waitForFinished();
        }
    }

    // The display server with a screen of `size`, its resources (as xrdb
    // reads them: "Xft.dpi: 192") set as a desktop sets them, then the
    // window manager; true once the manager has taken the screen and offers
    // more than one desktop. No manager: true once the server answers.
    bool start(const QString &windowManager, const QString &size = QStringLiteral("1280x800"), const QByteArray &resources = {})
    {
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.setStandardErrorFile(QProcess::nullDevice());
        // -noreset: the resources stay when the last client leaves.
        server.start(tool(QStringLiteral("Xvfb")), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                   QStringLiteral("0"), size + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray number;
        QDeadlineTimer deadline(Outside_Ms);
        while (!number.endsWith('\n')) {
            if (deadline.hasExpired() || !server.waitForReadyRead(int(deadline.remainingTime())))
                return false;
            number += server.readAllStandardOutput();
        }
        const QString name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        if (!connect(env))
            return false;
        if (!resources.isEmpty()) {
            QProcess xrdb;
            xrdb.setProcessEnvironment(environment());
            xrdb.setProcessChannelMode(QProcess::ForwardedChannels);
            xrdb.start(tool(QStringLiteral("xrdb")), {QStringLiteral("-nocpp"), QStringLiteral("-merge")});
            xrdb.write(resources);
            xrdb.closeWriteChannel();
            if (!xrdb.waitForFinished(Outside_Ms) || xrdb.exitStatus() != QProcess::NormalExit || xrdb.exitCode() != 0)
                return false;
        }
        if (windowManager.isEmpty())
            return true;

        manager.setProcessEnvironment(environment());
        manager.setProcessChannelMode(QProcess::MergedChannels);
        manager.setStandardOutputFile(QProcess::nullDevice());
        manager.start(tool(windowManager), QStringList());
        while (!deadline.hasExpired()) {
            uint32_t desktops = 0;
            if (managed()
                && xcb_ewmh_get_number_of_desktops_reply(&ewmh, xcb_ewmh_get_number_of_desktops(&ewmh, screen), &desktops, nullptr)
                && desktops > 1)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // A display that runs already (DISPLAY and, where the server asks for
    // it, XAUTHORITY in `env`, as its programs are started); true once its
    // window manager has taken the screen.
    bool attach(const QProcessEnvironment &env)
    {
        if (!connect(env))
            return false;
        QDeadlineTimer deadline(Outside_Ms);
        while (!managed()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    // What programs on this display are started with.
    QProcessEnvironment environment() const { return env; }

    // xdotool, as the user's hand on this display.
    bool user(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(tool(QStringLiteral("xdotool")), args);
        return p.waitForFinished(Outside_Ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    xcb_atom_t atom(const char *atomName) const
    {
        auto reply = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(atomName)), atomName), nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // The managed windows, oldest first.
    std::vector<xcb_window_t> clients() const { return windows(xcb_ewmh_get_client_list(&ewmh, screen)); }

    // The process that says it owns `w`, 0 when it says none.
    qint64 pidOf(xcb_window_t w) const
    {
        uint32_t owner = 0;
        return xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, w), &owner, nullptr) ? owner : 0;
    }

    // The managed window of a process, none while it has not shown one.
    xcb_window_t windowOf(qint64 pid) const
    {
        for (xcb_window_t w : clients()) {
            if (pidOf(w) == pid)
                return w;
        }
        return XCB_NONE;
    }

    // The managed windows, bottom to top.
    std::vector<xcb_window_t> stacking() const { return windows(xcb_ewmh_get_client_list_stacking(&ewmh, screen)); }

    xcb_window_t active() const
    {
        xcb_window_t w = XCB_NONE;
        xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &w, nullptr);
        return w;
    }

    uint32_t currentDesktop() const
    {
        uint32_t d = 0;
        xcb_ewmh_get_current_desktop_reply(&ewmh, xcb_ewmh_get_current_desktop(&ewmh, screen), &d, nullptr);
        return d;
    }

    uint32_t desktopOf(xcb_window_t w) const
    {
        uint32_t d = 0xFFFFFFFE; // none said
        xcb_ewmh_get_wm_desktop_reply(&ewmh, xcb_ewmh_get_wm_desktop(&ewmh, w), &d, nullptr);
        return d;
    }

    // _NET_WM_STATE of `w` holds every state named.
    enum class State { Hidden, Maximised_Vert, Maximised_Horz };
    bool hasNetState(xcb_window_t w, std::initializer_list<State> named) const
    {
        xcb_ewmh_get_atoms_reply_t states;
        if (!xcb_ewmh_get_wm_state_reply(&ewmh, xcb_ewmh_get_wm_state(&ewmh, w), &states, nullptr))
            return false;
        bool all = true;
        for (State state : named) {
            // This display's own atoms: each server numbers them as they are first named.
            const xcb_atom_t atom = state == State::Hidden           ? ewmh._NET_WM_STATE_HIDDEN
                                    : state == State::Maximised_Vert ? ewmh._NET_WM_STATE_MAXIMIZED_VERT
                                                                     : ewmh._NET_WM_STATE_MAXIMIZED_HORZ;
            all = all && std::find(states.atoms, states.atoms + states.atoms_len, atom) != states.atoms + states.atoms_len;
        }
        xcb_ewmh_get_atoms_reply_wipe(&states);
        return all;
    }

    // WM_STATE as the manager set it: 1 normal, 3 iconic; 0 when unset.
    uint32_t iccState(xcb_window_t w) const
    {
        auto reply = owned(xcb_get_property_reply(connection, xcb_get_property(connection, 0, w, wmStateAtom, wmStateAtom, 0, 2), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    }

    // WM_CLASS of `w`: its instance and its class.
    QStringList wmClass(xcb_window_t w) const
    {
        auto reply = owned(xcb_get_property_reply(connection, xcb_get_property(connection, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!reply)
            return {};
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
        QStringList parts;
        for (const QByteArray &part : value.split('\0'))
            parts.append(QString::fromLatin1(part));
        if (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        return parts;
    }

    // The pictures of `w`'s _NET_WM_ICON, as a window manager reads them.
    QList<QImage> icons(xcb_window_t w) const
    {
        QList<QImage> pictures;
        xcb_ewmh_get_wm_icon_reply_t reply;
        if (!xcb_ewmh_get_wm_icon_reply(&ewmh, xcb_ewmh_get_wm_icon(&ewmh, w), &reply, nullptr))
            return pictures;
        for (auto it = xcb_ewmh_get_wm_icon_iterator(&reply); it.rem; xcb_ewmh_get_wm_icon_next(&it)) {
            QImage picture(int(it.width), int(it.height), QImage::Format_ARGB32);
            memcpy(picture.bits(), it.data, size_t(it.width) * it.height * 4);
            pictures.append(picture);
        }
        xcb_ewmh_get_wm_icon_reply_wipe(&reply);
        return pictures;
    }

    // The size of `w` in the display's pixels.
    QSize sizeOf(xcb_window_t w) const
    {
        auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr));
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }

    bool viewable(xcb_window_t w) const
    {
        auto reply = owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, w), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Whether the keyboard goes to `w` or a window inside it.
    bool hasFocus(xcb_window_t w) const
    {
        auto focus = owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        xcb_window_t at = focus ? focus->focus : XCB_NONE;
        while (at != XCB_NONE && at != root) {
            if (at == w)
                return true;
            auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, at), nullptr));
            at = tree ? tree->parent : XCB_NONE;
        }
        return false;
    }

    // A point inside a window, in screen coordinates, off its middle (where
    // a manager shows its desktop name for a while after a switch).
    QPoint insideOf(xcb_window_t w) const
    {
        auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr));
        auto at = owned(xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, w, root, 0, 0), nullptr));
        if (!geometry || !at)
            return QPoint();
        return QPoint(at->dst_x + geometry->width / 5, at->dst_y + geometry->height / 5);
    }

    // Startup-notification messages broadcast from now on.
    void watchStartupMessages()
    {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }

    // Every startup-notification message whole so far, in order.
    QList<QByteArray> startupMessages()
    {
        while (auto event = owned(xcb_poll_for_event(connection))) {
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
                continue;
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
            if (message->format != 8 || (message->type != startupBegin && message->type != startupMore))
                continue;
            QByteArray &part = partial[message->window];
            if (message->type == startupBegin)
                part.clear();
            const QByteArray bytes(reinterpret_cast<const char *>(message->data.data8), 20);
            const int end = bytes.indexOf('\0');
            part += end < 0 ? bytes : bytes.left(end);
            if (end >= 0) {
                whole.append(part);
                partial.erase(message->window);
            }
        }
        return whole;
    }

    xcb_window_t root = XCB_NONE;

private:
    bool connect(const QProcessEnvironment &programs)
    {
        env = programs;
        const QByteArray authority = env.value(QStringLiteral("XAUTHORITY")).toLocal8Bit();
        if (!authority.isEmpty())
            qputenv("XAUTHORITY", authority); // read by xcb_connect
        connection = xcb_connect(env.value(QStringLiteral("DISPLAY")).toLocal8Bit().constData(), &screen);
        if (xcb_connection_has_error(connection))
            return false;
        if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr))
            return false;
        root = ewmh.screens[screen]->root;
        wmStateAtom = atom("WM_STATE");
        startupBegin = atom("_NET_STARTUP_INFO_BEGIN");
        startupMore = atom("_NET_STARTUP_INFO");
        return true;
    }

    std::vector<xcb_window_t> windows(xcb_get_property_cookie_t list) const
    {
        std::vector<xcb_window_t> found;
        xcb_ewmh_get_windows_reply_t reply;
        if (xcb_ewmh_get_windows_reply(&ewmh, list, &reply, nullptr)) {
            found.assign(reply.windows, reply.windows + reply.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&reply);
        }
        return found;
    }

    // A window manager has taken the screen.
    bool managed() const
    {
        xcb_window_t check = XCB_NONE;
        return xcb_ewmh_get_supporting_wm_check_reply(&ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, root), &check, nullptr);
    }

    QProcess server, manager;
    QProcessEnvironment env;
    xcb_connection_t *connection = nullptr;
    mutable xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    xcb_atom_t wmStateAtom = XCB_NONE, startupBegin = XCB_NONE, startupMore = XCB_NONE;
    std::map<xcb_window_t, QByteArray> partial;
    QList<QByteArray> whole;
};

// The name of an X display that nobody serves: past the numbers servers
// pick for themselves (each the first that is free), one with no server's
// socket or lock.
inline QString deadDisplay()
{
    for (int n = 1000;; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
}

class Processes
{
public:
    ~Processes()
    {
        for (auto &p : started) {
            p->kill();
            p->waitForFinished();
        }
    }
    // `program` is a name in the test's folder, or a path. What it prints
    // is kept (see printed) when `keepOutput` is set, else its errors are
    // passed on.
    QProcess *start(const Display &display, const QString &program, const QStringList &args, const QProcessEnvironment &extra,
                    bool keepOutput = false)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = display.environment();
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(keepOutput ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
        if (!keepOutput)
            p->setStandardOutputFile(QProcess::nullDevice());
        p->start(program.contains(QLatin1Char('/')) ? program : QCoreApplication::applicationDirPath() + QLatin1Char('/') + program,
                 args);
        started.push_back(std::move(p));
        return started.back().get();
    }

    // All that a process started with `keepOutput` has printed so far (that
    // has reached its pipe).
    static QString printed(QProcess *p)
    {
        while (p->state() == QProcess::Running && p->waitForReadyRead(0)) {
        }
        return QString::fromLocal8Bit(p->readAll());
    }

private:
    std::vector<std::unique_ptr<QProcess>> started;
};

// A step of the scene that failed ends the row.
#define STEP(step)                          \
    do {                                    \
        step;                               \
        if (QTest::currentTestFailed())     \
            return;                         \
    } while (false)

// Empty when `w` is shown, on top, active with the keyboard, on the
// desktop in use and maximised still; else what is not so.
inline QString broughtForward(const Display &display, xcb_window_t w, uint32_t inUse)
{
    if (!display.viewable(w))
        return QStringLiteral("the window is not mapped");
    if (display.iccState(w) != 1)
        return QStringLiteral("the window is not in its normal state (WM_STATE %1)").arg(display.iccState(w));
    if (display.hasNetState(w, {Display::State::Hidden}))
        return QStringLiteral("the window is hidden");
    if (!display.hasNetState(w, {Display::State::Maximised_Vert, Display::State::Maximised_Horz}))
        return QStringLiteral("the window is no longer maximised");
    const std::vector<xcb_window_t> order = display.stacking();
    if (order.empty() || order.back() != w)
        return QStringLiteral("another window is on top");
    if (display.active() != w)
        return QStringLiteral("another window is active (0x%1)").arg(display.active(), 0, 16);
    if (!display.hasFocus(w))
        return QStringLiteral("the keyboard goes to another window");
    if (display.currentDesktop() != inUse)
        return QStringLiteral("desktop %1 is shown, not %2 that was in use").arg(display.currentDesktop()).arg(inUse);
    const uint32_t on = display.desktopOf(w);
    if (on != inUse && on != 0xFFFFFFFF)
        return QStringLiteral("the window is on desktop %1, not %2").arg(on).arg(inUse);
    return QString();
}

} // namespace xdisplay
