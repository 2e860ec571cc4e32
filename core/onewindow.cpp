#include "core/onewindow.h"
#include "core/logging.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

const char ONE_WINDOW_REQUEST[] = "come forward\n";
const char ONE_WINDOW_ANSWER[] = "shown\n";

// A request longer than this is no request of ours.
static const int Longest_Request = 64;

One_Window::~One_Window()
{
    // No later start may reach a window that is gone: stop listening before
    // the lock is let go.
    delete Server;
    Server = nullptr;
}

static int Remaining_Ms(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

One_Window::Start One_Window::Take()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        qCDebug(Quillbox_Log, "no runtime folder: a second start will open a second window");
        return Start::First;
    }
    Lock = std::make_unique<QLockFile>(folder + QStringLiteral("/quillbox.lock"));
    // The lock is held as long as the window is open; only a holder that no
    // longer runs leaves it stale.
    Lock->setStaleLockTime(0);
    const QString socketPath = folder + QStringLiteral("/quillbox.socket");

    const QDeadlineTimer deadline(ONE_WINDOW_ANSWER_MS);
    for (;;) {
        if (Lock->tryLock(0)) {
            // A socket left by a window that was killed answers nobody.
            QLocalServer::removeServer(socketPath);
            Server = new QLocalServer(this);
            if (!Server->listen(socketPath))
                qCDebug(Quillbox_Log).noquote() << "cannot listen for later starts:" << Server->errorString();
            return Start::First;
        }
        if (Lock->error() != QLockFile::LockFailedError) {
            // Not a window holding it: the folder cannot be written.
            qCDebug(Quillbox_Log).noquote() << "cannot take the lock in" << folder << "- a second start will open a second window";
            Lock.reset();
            return Start::First;
        }
        // A window runs; between its lock and its listening, or while it
        // closes, it does not answer yet: ask again, or take the lock once
        // it has let go.
        if (Ask_Running_Window(socketPath, deadline)) {
            qCDebug(Quillbox_Log, "a window runs already: it came forward");
            return Start::Handed_Over;
        }
        if (deadline.hasExpired())
            return Start::No_Answer;
        QThread::msleep(20);
    }
}

bool One_Window::Ask_Running_Window(const QString &socketPath, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(Remaining_Ms(deadline)))
        return false;
    socket.write(ONE_WINDOW_REQUEST);
    if (!socket.waitForBytesWritten(Remaining_Ms(deadline)))
        return false;
    QByteArray answer;
    while (!answer.contains(ONE_WINDOW_ANSWER)) {
        // A window that closes meanwhile hangs up without answering.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(Remaining_Ms(deadline)))
            return false;
        answer += socket.read(Longest_Request);
        if (answer.size() > Longest_Request)
            return false;
    }
    return true;
}

void One_Window::Serve(QWidget *window)
{
    Window = window;
    if (!Server)
        return;
    connect(Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = Server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, peer, [this, peer] { Answer(peer); });
        }
    });
}

// Only the user can reach the socket in the runtime folder; whatever else
// comes is let go unanswered.
void One_Window::Answer(QLocalSocket *peer)
{
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > Longest_Request)
            peer->abort();
        return;
    }
    if (peer->readLine(Longest_Request + 1) == ONE_WINDOW_REQUEST && Window) {
        qCDebug(Quillbox_Log, "another start asked the window to come forward");
        Bring_Forward(Window);
        peer->write(ONE_WINDOW_ANSWER);
    }
    peer->disconnectFromServer();
}

void One_Window::Bring_Forward(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
