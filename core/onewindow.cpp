#include "core/onewindow.h"
#include "core/desktop.h"
#include "core/logging.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

const char ONE_WINDOW_REQUEST[] = "come forward";
const char ONE_WINDOW_ANSWER[] = "shown\n";

// A line longer than this is no request of ours (a request with the
// longest startup id is shorter).
static const int Longest_Request = 300;

QByteArray One_Window_Request_Line(const QByteArray &startupId)
{
    QByteArray line(ONE_WINDOW_REQUEST);
    if (Desktop_Startup_Id_Valid(startupId))
        line += ' ' + startupId;
    return line + '\n';
}

bool One_Window_Read_Request(const QByteArray &line, QByteArray &startupId)
{
    startupId.clear();
    if (!line.endsWith('\n'))
        return false;
    const QByteArray body = line.chopped(1);
    if (body == ONE_WINDOW_REQUEST)
        return true;
    const QByteArray prefix = QByteArray(ONE_WINDOW_REQUEST) + ' ';
    if (!body.startsWith(prefix) || !Desktop_Startup_Id_Valid(body.mid(prefix.size())))
        return false;
    startupId = body.mid(prefix.size());
    return true;
}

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

// Removes the link at the lock path, the link itself and never what it
// points to. Starts that find it at the same moment remove it one at a time,
// under the lock the toolkit takes to remove a stale lock: a start that comes
// second finds the link gone, perhaps a lock taken in its place, which it
// must leave alone.
static bool Remove_Link(const QString &lockPath)
{
    QLockFile removing(lockPath + QStringLiteral(".rmlock"));
    removing.setStaleLockTime(ONE_WINDOW_LOCK_SETTLE_MS);
    if (!removing.tryLock(ONE_WINDOW_LOCK_SETTLE_MS))
        return false;
    return !QFileInfo(lockPath).isSymLink() || QFile::remove(lockPath);
}

One_Window::Start One_Window::Take()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        qCDebug(Quillbox_Log, "no runtime folder: a second start will open a second window");
        return Start::First;
    }
    const QString lockPath = folder + QStringLiteral("/quillbox.lock");
    Lock = std::make_unique<QLockFile>(lockPath);
    // The lock is held as long as the window is open. One that no running
    // process holds (its holder gone, or another program's, another
    // machine's, empty or unreadable) is stale once it is older than a
    // start takes to write one. The toolkit removes a stale lock only under
    // the file lock that a running holder keeps on it, so a window that
    // runs, even stopped, keeps its lock however old it is.
    Lock->setStaleLockTime(ONE_WINDOW_LOCK_SETTLE_MS);
    Socket_Path = folder + QStringLiteral("/quillbox.socket");
    const QByteArray request = One_Window_Request_Line(Desktop_Startup_Id());

    const QDeadlineTimer deadline(ONE_WINDOW_ANSWER_MS);
    const auto elapsedMs = [&deadline] { return static_cast<long long>(ONE_WINDOW_ANSWER_MS - deadline.remainingTime()); };
    // Where no lock can be taken, the window opens all the same.
    const auto unguarded = [this](const QString &why) {
        qCDebug(Quillbox_Log).noquote() << why << "- a second start will open a second window";
        Lock.reset();
        return Start::First;
    };
    for (int tries = 1;; ++tries) {
        // What is at the lock path is looked at before the toolkit takes the
        // lock: its check for a stale lock follows a link and opens what is
        // there to read it, which waits for ever on a fifo. No window holds
        // a link (the toolkit writes its lock file in place): it goes. Nor a
        // folder, fifo or socket, which may be the user's: they stay.
        QFileInfo there(lockPath);
        bool linkRemoved = false;
        if (there.isSymLink()) {
            if (!Remove_Link(lockPath))
                return unguarded(QStringLiteral("cannot remove the link at %1").arg(lockPath));
            qCDebug(Quillbox_Log, "removed a link at the lock path, which no window holds (try %d, %lld ms)", tries, elapsedMs());
            linkRemoved = true;
            there = QFileInfo(lockPath);
        }
        if (there.exists() && !there.isFile())
            return unguarded(QStringLiteral("%1 is no lock file (try %2, %3 ms)").arg(lockPath).arg(tries).arg(elapsedMs()));
        const bool wasThere = linkRemoved || there.exists();
        if (Lock->tryLock(0)) {
            if (wasThere)
                qCDebug(Quillbox_Log, "took over a lock that no running window held (try %d, %lld ms)", tries, elapsedMs());
            Server = new QLocalServer(this);
            Listen();
            return Start::First;
        }
        // Not a window holding it: the folder cannot be written.
        if (Lock->error() != QLockFile::LockFailedError)
            return unguarded(QStringLiteral("cannot take the lock in %1").arg(folder));
        // A window runs; between its lock and its listening, or while it
        // closes, it does not answer yet: ask again, or take the lock once
        // it has let go.
        if (Ask_Running_Window(request, deadline)) {
            qCDebug(Quillbox_Log, "a window runs already: it came forward");
            return Start::Handed_Over;
        }
        if (deadline.hasExpired()) {
            QString host, program;
            if (!Lock->getLockInfo(&Holder_Pid, &host, &program))
                Holder_Pid = 0;
            return Start::No_Answer;
        }
        QThread::msleep(20);
    }
}

bool One_Window::Ask_Running_Window(const QByteArray &request, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(Socket_Path);
    if (!socket.waitForConnected(Remaining_Ms(deadline)))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(Remaining_Ms(deadline)))
        return false;
    QByteArray answer;
    while (!answer.contains(ONE_WINDOW_ANSWER)) {
        // A window that closes meanwhile, or lets this start go among too
        // many others, hangs up without answering.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(Remaining_Ms(deadline)))
            return false;
        answer += socket.read(Longest_Request);
        if (answer.size() > Longest_Request)
            return false;
    }
    return true;
}

bool One_Window::Listen()
{
    Server->close();
    // A socket left by a window that was killed, or by this one when it
    // stopped listening, answers nobody.
    QLocalServer::removeServer(Socket_Path);
    if (Server->listen(Socket_Path))
        return true;
    qCDebug(Quillbox_Log).noquote() << "cannot listen for later starts:" << Server->errorString();
    return false;
}

// The toolkit closes the socket for good, and removes it, when it cannot
// take a client in (the window ran out of files): listen again once it can.
void One_Window::Check_Listening()
{
    if (Server->isListening() && QFileInfo::exists(Socket_Path))
        return;
    qCDebug(Quillbox_Log).noquote() << "not listening for later starts (" << Server->errorString() << "): listening again";
    Listen();
}

void One_Window::Serve(QWidget *window)
{
    Window = window;
    if (!Server)
        return;
    connect(Server, &QLocalServer::newConnection, this, &One_Window::Take_Clients);
    auto *listenCheck = new QTimer(this);
    connect(listenCheck, &QTimer::timeout, this, &One_Window::Check_Listening);
    listenCheck->start(ONE_WINDOW_LISTEN_CHECK_MS);
    // Any that came while the window was being built.
    Take_Clients();
}

// Whoever can reach the socket in the user's runtime folder is the user's;
// still, no client may hold the window's files or its attention: one that
// sends no request in time, and the oldest of too many, are let go.
void One_Window::Take_Clients()
{
    while (QLocalSocket *client = Server->nextPendingConnection()) {
        Clients.append(client);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { Answer(client); });
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            Clients.removeOne(client);
            client->deleteLater();
        });
        QTimer::singleShot(ONE_WINDOW_REQUEST_MS, client, [this, client] { Let_Go(client); });
        while (Clients.size() > ONE_WINDOW_CLIENTS)
            Let_Go(Clients.first());
    }
}

void One_Window::Let_Go(QLocalSocket *client)
{
    Clients.removeOne(client);
    client->abort();
    client->deleteLater();
}

void One_Window::Answer(QLocalSocket *client)
{
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > Longest_Request)
            Let_Go(client);
        return;
    }
    // One line is all a client gets.
    disconnect(client, &QLocalSocket::readyRead, this, nullptr);
    Clients.removeOne(client);
    QByteArray startupId;
    if (One_Window_Read_Request(client->readLine(Longest_Request + 1), startupId) && Window) {
        qCDebug(Quillbox_Log, "another start asked the window to come forward");
        Bring_Forward(Window, startupId);
        client->write(ONE_WINDOW_ANSWER);
    }
    client->disconnectFromServer();
}

void One_Window::Bring_Forward(QWidget *window, const QByteArray &startupId)
{
    // The window manager takes the activation below for the user's own,
    // made after whatever the user did in other windows.
    Desktop_User_Acted_Now();
    Desktop_Move_To_Current(window);
    // Where the platform cannot activate a window, asking it to only puts a
    // warning on the terminal.
    const bool activate = Desktop_Can_Activate();
    Qt::WindowStates state = window->windowState() & ~Qt::WindowMinimized;
    if (activate)
        state |= Qt::WindowActive;
    window->setWindowState(state);
    window->show();
    window->raise();
    if (activate)
        window->activateWindow();
    if (!startupId.isEmpty())
        Desktop_Launch_Done(startupId);
}
