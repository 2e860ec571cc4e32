// What a window needs of the desktop it runs on to come forward when the
// user starts the program again. On X11 the window manager refuses to
// activate a window for a request older than the user's last action
// elsewhere, and leaves a window on another desktop unmapped; elsewhere
// (offscreen, Wayland) these do nothing.
#pragma once

#include <QByteArray>

class QWidget;

// Before the application is made, where the user chose no platform
// (QT_QPA_PLATFORM, -platform) and the session is Wayland with an X display
// that answers: the platforms to run on, X11 first; else empty, the
// toolkit's own choice.
QByteArray Desktop_Platform_Choice(int argc, char **argv);

// Before the application is made: the window follows the scale the
// desktop asks for (on X11 its Xft.dpi), a half rounded down, unless the
// user gave Qt a scale of their own.
void Desktop_Follow_Scale();

// Whether the platform lets a window activate itself (Wayland does not).
bool Desktop_Can_Activate();

// The startup-notification id of this start's launch; empty when the
// launcher gave none or the platform is not X11.
QByteArray Desktop_Startup_Id();

// Whether `id` may be passed on: a launcher's id is printable ASCII
// without spaces and of reasonable length.
bool Desktop_Startup_Id_Valid(const QByteArray &id);

// The user acted just now (a start of the program asked for the window):
// requests that follow carry a fresh time of the display server.
void Desktop_User_Acted_Now();

// A window on another desktop moves to the one in use.
void Desktop_Move_To_Current(QWidget *window);

// The launch's busy feedback ends: its window is there. `startupId` is
// one that Desktop_Startup_Id_Valid passed.
void Desktop_Launch_Done(const QByteArray &startupId);
