// One window per user. Every window that is open drives the keypad, and the
// keypad sends each of its replies to every handle open on it, so a second
// window would read the first one's replies and write over its saves. The
// first start holds a lock in the user's runtime folder and listens there;
// a later start asks that window to come forward and ends without touching
// any keypad.
#pragma once

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// What a later start sends, a line: the request, then, for a start that a
// launcher gave a startup-notification id, a space and the id. The window
// answers once it has come forward.
extern const char ONE_WINDOW_REQUEST[];
extern const char ONE_WINDOW_ANSWER[];
QByteArray One_Window_Request_Line(const QByteArray &startupId);
// Whether `line` is a request; `startupId` gets the launch's id, or empty.
bool One_Window_Read_Request(const QByteArray &line, QByteArray &startupId);

// How long a later start waits for the running window to answer before it
// gives up (a window busy with the keypad answers once its transfer is over).
constexpr int ONE_WINDOW_ANSWER_MS = 10000;
// A lock that no running process holds is taken over once it is this old;
// a younger one may be a start's that is writing it right now.
constexpr int ONE_WINDOW_LOCK_SETTLE_MS = 500;
// A client of the window has this long to send its request, and this many
// are served at once: a newer one lets the oldest go.
constexpr int ONE_WINDOW_REQUEST_MS = 1000;
constexpr int ONE_WINDOW_CLIENTS = 4;
// How often the window makes sure it still listens.
constexpr int ONE_WINDOW_LISTEN_CHECK_MS = 1000;

class One_Window : public QObject
{
public:
    enum class Start {
        First,       // this start opens the window
        Handed_Over, // the running window came forward: this start ends
        No_Answer,   // a window runs but never answered
    };

    ~One_Window() override;

    // Before the window is built: takes the lock and listens, or hands the
    // start over to the window that holds it.
    Start Take();
    // After No_Answer: the process that holds the lock, 0 when it says none.
    qint64 Holder() const { return Holder_Pid; }

    // The window to bring forward when a later start asks.
    void Serve(QWidget *window);

private:
    // Shown, no longer minimised, on the desktop in use, raised and
    // activated (as far as the platform allows); the launch that asked for
    // it is done.
    static void Bring_Forward(QWidget *window, const QByteArray &startupId);

    bool Listen();
    void Check_Listening();
    void Take_Clients();
    void Let_Go(QLocalSocket *client);
    bool Ask_Running_Window(const QByteArray &request, const QDeadlineTimer &deadline);
    void Answer(QLocalSocket *client);

    std::unique_ptr<QLockFile> Lock;
    QString Socket_Path;
    QLocalServer *Server = nullptr;
    QList<QLocalSocket *> Clients; // oldest first
    QPointer<QWidget> Window;
    qint64 Holder_Pid = 0;
};
