// One window per user. Every window that is open drives the keypad, and the
// keypad sends each of its replies to every handle open on it, so a second
// window would read the first one's replies and write over its saves. The
// first start holds a lock in the user's runtime folder and listens there;
// a later start asks that window to come forward and ends without touching
// any keypad.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// What a later start sends, and what the window answers once it has come
// forward.
extern const char ONE_WINDOW_REQUEST[];
extern const char ONE_WINDOW_ANSWER[];
// How long a later start waits for the running window to answer before it
// gives up (a window busy with the keypad answers once its transfer is over).
constexpr int ONE_WINDOW_ANSWER_MS = 10000;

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

    // The window to bring forward when a later start asks.
    void Serve(QWidget *window);

private:
    // Shown, no longer minimised, raised and activated.
    static void Bring_Forward(QWidget *window);

    bool Ask_Running_Window(const QString &socketPath, const QDeadlineTimer &deadline);
    void Answer(QLocalSocket *peer);

    std::unique_ptr<QLockFile> Lock;
    QLocalServer *Server = nullptr;
    QPointer<QWidget> Window;
};
