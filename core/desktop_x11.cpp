#include "core/desktop.h"
#include "core/logging.h"

#include <QGuiApplication>
#include <QWidget>
#include <QX11Info>

#include <cstring>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#define SN_API_NOT_YET_FROZEN
#include <libsn/sn.h>

// Longer than any launcher makes one, short enough for one request line.
static const int Longest_Startup_Id = 255;

QByteArray Desktop_Platform_Choice(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QByteArray();
    // The toolkit's own reading of its arguments: "-platform name" and
    // "-display name", with one dash or two.
    const char *display = nullptr; // none: the one DISPLAY names
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QByteArray();
        if ((std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0) && i + 1 < argc)
            display = argv[i + 1];
    }
    // The session type is what takes the toolkit to Wayland; where only
    // WAYLAND_DISPLAY is set it runs on X11 anyway.
    if (qgetenv("XDG_SESSION_TYPE") != "wayland" || qEnvironmentVariableIsEmpty("DISPLAY"))
        return QByteArray();
    // The toolkit prints its failure to connect before it tries the next
    // platform: a display that does not answer (its X server gone) is left
    // out. Its setup handshake is what the platform's connection starts
    // with, the authorisation included: nothing short of that tells.
    xcb_connection_t *probe = xcb_connect(display, nullptr);
    const bool answers = !xcb_connection_has_error(probe);
    xcb_disconnect(probe);
    if (!answers) {
        qCDebug(Quillbox_Log, "the X display %s does not answer: the toolkit chooses the platform",
                display ? display : qgetenv("DISPLAY").constData());
        return QByteArray();
    }
    // Wayland still, should the display go between here and the toolkit.
    return QByteArrayLiteral("xcb;wayland");
}

void Desktop_Follow_Scale()
{
    // Qt heeds QT_ENABLE_HIGHDPI_SCALING=0 and QT_SCALE_FACTOR_ROUNDING_POLICY
    // over what is set here. A factor the user gives it would not be the
    // scale: Qt multiplies QT_SCALE_FACTOR by the desktop's, and takes the
    // desktop's over a QT_SCREEN_SCALE_FACTORS of 1.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") && qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Rounded up, 1.5 would lay the window of a 1920x1080 screen out at
    // 960x540, where its fixed font sizes clip its texts.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

bool Desktop_Can_Activate()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QByteArray Desktop_Startup_Id()
{
    if (!QX11Info::isPlatformX11())
        return QByteArray();
    // The platform took it from the environment as it connected.
    return QX11Info::nextStartupId();
}

bool Desktop_Startup_Id_Valid(const QByteArray &id)
{
    if (id.isEmpty() || id.size() > Longest_Startup_Id)
        return false;
    for (char c : id) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

void Desktop_User_Acted_Now()
{
    if (!QX11Info::isPlatformX11())
        return;
    const unsigned long now = QX11Info::getTimestamp();
    QX11Info::setAppTime(now);
    QX11Info::setAppUserTime(now);
}

void Desktop_Move_To_Current(QWidget *window)
{
    if (!QX11Info::isPlatformX11())
        return;
    xcb_connection_t *connection = QX11Info::connection();
    xcb_ewmh_connection_t ewmh;
    if (!xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr))
        return;
    const int screen = QX11Info::appScreen();
    const xcb_window_t id = xcb_window_t(window->winId());
    uint32_t current = 0, on = 0;
    // A manager that does not say which desktop is in use has one, or none.
    if (xcb_ewmh_get_current_desktop_reply(&ewmh, xcb_ewmh_get_current_desktop(&ewmh, screen), &current, nullptr)
        && xcb_ewmh_get_wm_desktop_reply(&ewmh, xcb_ewmh_get_wm_desktop(&ewmh, id), &on, nullptr)
        && on != current && on != 0xFFFFFFFF) { // all desktops: on the current one too
        qCDebug(Quillbox_Log, "window on desktop %u, desktop %u in use: moved there", on, current);
        xcb_ewmh_request_change_wm_desktop(&ewmh, screen, id, current, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(connection);
    }
    xcb_ewmh_connection_wipe(&ewmh);
}

void Desktop_Launch_Done(const QByteArray &startupId)
{
    if (!QX11Info::isPlatformX11())
        return;
    xcb_connection_t *connection = QX11Info::connection();
    SnDisplay *display = sn_xcb_display_new(connection, nullptr, nullptr);
    SnLauncheeContext *launch = sn_launchee_context_new(display, QX11Info::appScreen(), startupId.constData());
    sn_launchee_context_complete(launch);
    sn_launchee_context_unref(launch);
    sn_display_unref(display);
    xcb_flush(connection);
    qCDebug(Quillbox_Log, "launch %s done", startupId.constData());
}
