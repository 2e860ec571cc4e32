// One window per user, with the real program started as processes (built
// against the emulated keypad, which writes each process's use of it to a
// trace of its own). Each test has a runtime folder of its own, so tests
// may run side by side.
#include "core/onewindow.h"
#include "traces.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// A start that ends waits for the running window at most this long, and is
// itself started and torn down in this much more (slow under the sanitizers).
constexpr int Start_Slack_Ms = 30000;
// A window reads its keypad within this of its start.
constexpr int Link_Ms = 60000;

const QString Standard = QStringLiteral("test_onewindow_program");
const QString Brand = QStringLiteral("test_onewindow_program_ed2");

class Starts
{
public:
    Starts() { QVERIFY(folder.isValid()); }
    ~Starts()
    {
        for (auto &p : processes) {
            p->kill();
            p->waitForFinished();
        }
    }

    // Starts the program as `name`, in the user's runtime folder of this
    // test; what it prints to its error output is kept (see printed) when
    // `keepErrors` is set, else passed on. `program` is a name in the test's
    // folder, or a path.
    QProcess *start(const QString &name, const QString &program = Standard, bool minimised = false, bool keepErrors = false)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        env.insert(QStringLiteral("QUILLBOX_TRACE"), tracePath(name));
        if (minimised)
            env.insert(QStringLiteral("QUILLBOX_START_MINIMISED"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(keepErrors ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
        if (!keepErrors)
            p->setStandardOutputFile(QProcess::nullDevice());
        p->start(program.contains(QLatin1Char('/')) ? program : QCoreApplication::applicationDirPath() + QLatin1Char('/') + program,
                 QStringList());
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    // What a process started with `keepErrors` printed.
    static QString printed(QProcess *p) { return QString::fromLocal8Bit(p->readAll()); }

    QString path(const QString &file) const { return folder.filePath(file); }

    // What the process started as `name` did, a line each.
    QStringList trace(const QString &name) const { return traces::read(tracePath(name)); }

private:
    QString tracePath(const QString &name) const { return folder.filePath(name + QStringLiteral(".trace")); }

    QTemporaryDir folder;
    std::vector<std::unique_ptr<QProcess>> processes;
};

using traces::count;
using traces::linked;
using traces::untraced;

// The program's log line that begins so, or empty.
QString logLine(const QStringList &trace, const QString &start)
{
    for (const QString &line : trace) {
        if (line.startsWith(QLatin1String("log ") + start))
            return line;
    }
    return QString();
}

// The last line the window wrote of itself.
QString lastWindowLine(const QStringList &trace)
{
    for (int i = trace.size() - 1; i >= 0; --i) {
        if (trace[i].startsWith(QLatin1String("window ")))
            return trace[i];
    }
    return QString();
}

bool restored(const QString &windowLine)
{
    return !windowLine.contains(QLatin1String("minimised")) && windowLine.endsWith(QLatin1String(" maximised visible"));
}

// A start that ended at once: status 0, and nothing of the keypad touched,
// no window made.
void verifyHandedOver(Starts &starts, QProcess *p, const QString &name)
{
    QVERIFY2(p->state() == QProcess::NotRunning || p->waitForFinished(ONE_WINDOW_ANSWER_MS + Start_Slack_Ms),
             qPrintable(name + " did not end"));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
    QCOMPARE(untraced(starts.trace(name)), QStringList());
}


// A lock file as the toolkit writes one: process id, program, host, machine
// and boot.
QByteArray lockFile(qint64 pid, const QByteArray &program, const QByteArray &host, const QByteArray &machine, const QByteArray &boot)
{
    return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' + boot + '\n';
}

QByteArray thisMachinesLock(qint64 pid, const QByteArray &program)
{
    return lockFile(pid, program, QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId(), QSysInfo::bootUniqueId());
}

bool writeFile(const QString &path, const QByteArray &bytes, bool old)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    // Left there a while ago, by a start that crashed or before a reboot.
    return !old || f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

// Sockets a process has open on the unix socket at `path`: the one it
// listens on and those of the clients it took in (what else it opens, such
// as fonts or a bus connection, comes and goes as it runs).
int socketsOn(qint64 pid, const QString &path)
{
    QSet<QString> onPath; // "socket:[inode]"
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && QFile::decodeName(fields[7]) == path)
            onPath.insert(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(fields[6])));
    }
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    int sockets = 0;
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        sockets += onPath.contains(QFile::symLinkTarget(fds.filePath(fd)).section(QLatin1Char('/'), -1)) ? 1 : 0;
    return sockets;
}

// `count` clients of the socket at `path` that connect and send nothing;
// their descriptors, as many as connected within the deadline.
std::vector<int> idleClients(const QString &path, int count, const QDeadlineTimer &deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    memcpy(address.sun_path, name.constData(), size_t(qMin(name.size(), int(sizeof address.sun_path) - 1)));
    std::vector<int> connected;
    while (int(connected.size()) < count && !deadline.hasExpired()) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            connected.push_back(fd);
        } else {
            // The window's queue is full for now: it takes them in as it can.
            close(fd);
            QThread::msleep(1);
        }
    }
    return connected;
}

// A start that the lock took: it shows its window and links the keypad.
bool openedWindow(const QStringList &trace)
{
    return linked(trace) && trace.contains(QStringLiteral("window shown maximised visible"));
}

enum class Left {
    Empty_Old,      // empty, left a while ago
    Empty_Just_Now, // empty, just written: a start that crashed as it wrote it
    Unreadable,     // what no lock holds
    Other_Machine,  // another machine's, naming a process that runs here
    Gone,           // a process of this machine that has ended
    Other_Program,  // a process of this machine that runs another program
    Stopped_Window, // a window that runs, stopped
    // What no process can hold. A link goes, and the lock takes its place;
    // what it points to stays.
    Dangling_Link,
    Link_To_Folder,
    Link_To_File,
    // What may be the user's, and stays: the window opens without the lock.
    Folder,
    Fifo,
};

// A folder of the user's, with a file in it.
bool userFolder(const QString &path)
{
    return QDir().mkpath(path) && writeFile(path + QStringLiteral("/notes"), "the user's\n", false);
}

bool userFolderKept(const QString &path)
{
    QFile notes(path + QStringLiteral("/notes"));
    return !QFileInfo(path).isSymLink() && QFileInfo(path).isDir() && notes.open(QIODevice::ReadOnly) && notes.readAll() == "the user's\n";
}

} // namespace

Q_DECLARE_METATYPE(Left)

class TestOneWindow : public QObject
{
    Q_OBJECT

private slots:
    // A second start, of either edition, brings the minimised window forward
    // and ends; the window runs on with its keypad.
    void secondStartBringsWindowForward_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("standard, standard") << Standard << Standard;
        QTest::newRow("brand, brand") << Brand << Brand;
        QTest::newRow("standard, brand") << Standard << Brand;
    }
    void secondStartBringsWindowForward()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Starts starts;
        QProcess *window = starts.start(QStringLiteral("first"), first, true);
        QTRY_VERIFY_WITH_TIMEOUT(linked(starts.trace(QStringLiteral("first")))
                                     && lastWindowLine(starts.trace(QStringLiteral("first"))).contains(QLatin1String("minimised")),
                                 Link_Ms);

        QProcess *later = starts.start(QStringLiteral("second"), second);
        verifyHandedOver(starts, later, QStringLiteral("second"));

        // Shown, no longer minimised, and maximised as it was.
        QTRY_VERIFY_WITH_TIMEOUT(restored(lastWindowLine(starts.trace(QStringLiteral("first")))), Start_Slack_Ms);
        // It runs on, polling its keypad.
        QCOMPARE(window->state(), QProcess::Running);
        const int polls = count(starts.trace(QStringLiteral("first")), QStringLiteral("enumerate"));
        QTRY_VERIFY_WITH_TIMEOUT(count(starts.trace(QStringLiteral("first")), QStringLiteral("enumerate")) > polls + 2,
                                 Start_Slack_Ms);
        QCOMPARE(window->state(), QProcess::Running);
    }

    // A window killed leaves its lock and its socket behind: the next start
    // opens a window of its own and links the keypad.
    void killedWindowStopsNoStart()
    {
        Starts starts;
        QProcess *window = starts.start(QStringLiteral("killed"));
        QTRY_VERIFY_WITH_TIMEOUT(linked(starts.trace(QStringLiteral("killed"))), Link_Ms);
        window->kill();
        QVERIFY(window->waitForFinished());

        QProcess *next = starts.start(QStringLiteral("next"));
        QTRY_VERIFY_WITH_TIMEOUT(linked(starts.trace(QStringLiteral("next"))), Link_Ms);
        QVERIFY(lastWindowLine(starts.trace(QStringLiteral("next"))).endsWith(QLatin1String(" visible")));
        QCOMPARE(next->state(), QProcess::Running);
    }

    // Two starts at the same moment, again and again, each time after the
    // window before was killed, leaving its lock or, every other time, a
    // link in its place that both find: one window, and the other start ends.
    void startsAtTheSameMoment()
    {
        Starts starts;
        const QString lock = starts.path(QStringLiteral("quillbox.lock"));
        for (int round = 1; round <= 6; ++round) {
            if (round % 2 == 0) {
                QVERIFY(QFile::remove(lock));
                QVERIFY(QFile::link(starts.path(QStringLiteral("nowhere")), lock));
            }
            const QString a = QStringLiteral("a%1").arg(round), b = QStringLiteral("b%1").arg(round);
            QProcess *pa = starts.start(a);
            QProcess *pb = starts.start(b);
            QTRY_VERIFY_WITH_TIMEOUT(pa->state() == QProcess::NotRunning || pb->state() == QProcess::NotRunning,
                                     ONE_WINDOW_ANSWER_MS + Start_Slack_Ms);
            const bool aEnded = pa->state() == QProcess::NotRunning;
            QProcess *ended = aEnded ? pa : pb, *window = aEnded ? pb : pa;
            const QString endedName = aEnded ? a : b, windowName = aEnded ? b : a;
            verifyHandedOver(starts, ended, endedName);
            QTRY_VERIFY_WITH_TIMEOUT(linked(starts.trace(windowName)), Link_Ms);
            QVERIFY(lastWindowLine(starts.trace(windowName)).endsWith(QLatin1String(" visible")));
            QCOMPARE(window->state(), QProcess::Running);
            window->kill();
            QVERIFY(window->waitForFinished());
        }
    }

    // The request line, with and without a launch's startup id.
    void requestLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("request");
        QTest::addColumn<QByteArray>("startupId");
        const QByteArray longest(255, 'x');
        QTest::newRow("plain") << QByteArray("come forward\n") << true << QByteArray();
        QTest::newRow("with an id") << QByteArray("come forward host;1234;0_TIME99\n") << true << QByteArray("host;1234;0_TIME99");
        QTest::newRow("longest id") << "come forward " + longest + "\n" << true << longest;
        QTest::newRow("id too long") << "come forward " + longest + "x\n" << false << QByteArray();
        QTest::newRow("empty id") << QByteArray("come forward \n") << false << QByteArray();
        QTest::newRow("id with a space") << QByteArray("come forward a b\n") << false << QByteArray();
        QTest::newRow("id with a control byte") << QByteArray("come forward a\x01\n") << false << QByteArray();
        QTest::newRow("id not ASCII") << QByteArray("come forward \xc3\xa9\n") << false << QByteArray();
        QTest::newRow("no line end") << QByteArray("come forward") << false << QByteArray();
        QTest::newRow("other words") << QByteArray("come forwards\n") << false << QByteArray();
    }
    void requestLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, request);
        QFETCH(QByteArray, startupId);
        QByteArray id = "left from before";
        QCOMPARE(One_Window_Read_Request(line, id), request);
        QCOMPARE(id, startupId);
        if (request)
            QCOMPARE(One_Window_Request_Line(startupId), line);
        else if (line.startsWith("come forward ") && line.endsWith('\n'))
            QCOMPARE(One_Window_Request_Line(line.mid(13).chopped(1)), QByteArray("come forward\n")); // such an id is not passed on
    }

    // A lock that no running process of this machine holds is taken over at
    // once, and what no process can hold at the lock path shuts no start
    // out; only a window that runs (here: stopped) keeps a start shut, and
    // that start says which process it is.
    void locksLeftBehind_data()
    {
        QTest::addColumn<Left>("left");
        QTest::newRow("empty, left a while ago") << Left::Empty_Old;
        QTest::newRow("empty, just written") << Left::Empty_Just_Now;
        QTest::newRow("unreadable") << Left::Unreadable;
        QTest::newRow("another machine's") << Left::Other_Machine;
        QTest::newRow("a process that is gone") << Left::Gone;
        QTest::newRow("a live process of another program") << Left::Other_Program;
        QTest::newRow("a live window, stopped") << Left::Stopped_Window;
        QTest::newRow("a link to nothing") << Left::Dangling_Link;
        QTest::newRow("a link to a folder") << Left::Link_To_Folder;
        QTest::newRow("a link to a file") << Left::Link_To_File;
        QTest::newRow("a folder") << Left::Folder;
        QTest::newRow("a fifo") << Left::Fifo;
    }
    void locksLeftBehind()
    {
        QFETCH(Left, left);
        Starts starts;
        const QString lock = starts.path(QStringLiteral("quillbox.lock"));
        const QByteArray ours = Standard.toUtf8();
        QProcess other;
        qint64 holder = 0;
        switch (left) {
        case Left::Empty_Old:
            QVERIFY(writeFile(lock, QByteArray(), true));
            break;
        case Left::Empty_Just_Now:
            QVERIFY(writeFile(lock, QByteArray(), false));
            break;
        case Left::Unreadable:
            QVERIFY(writeFile(lock, QByteArray("\xff\xfe\x00lock?\n\x01\x02"), true));
            break;
        case Left::Other_Machine:
            QVERIFY(writeFile(lock, lockFile(QCoreApplication::applicationPid(), ours, "elsewhere", "0123456789abcdef0123456789abcdef", "boot"), true));
            break;
        case Left::Gone: {
            QProcess ended;
            ended.start(QStringLiteral("true"), QStringList());
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            QVERIFY(writeFile(lock, thisMachinesLock(pid, ours), false));
            break;
        }
        case Left::Other_Program:
            other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            QVERIFY(other.waitForStarted());
            QVERIFY(writeFile(lock, thisMachinesLock(other.processId(), ours), false));
            break;
        case Left::Stopped_Window: {
            // Under a name of its own, so that no test harness that stops
            // and continues test processes continues it.
            const QString program = starts.path(QStringLiteral("quillbox_window"));
            QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QLatin1Char('/') + Standard, program));
            QProcess *window = starts.start(QStringLiteral("window"), program);
            QTRY_VERIFY_WITH_TIMEOUT(linked(starts.trace(QStringLiteral("window"))), Link_Ms);
            holder = window->processId();
            QCOMPARE(kill(pid_t(holder), SIGSTOP), 0);
            break;
        }
        case Left::Dangling_Link:
            QVERIFY(QFile::link(starts.path(QStringLiteral("nowhere")), lock));
            break;
        case Left::Link_To_Folder:
            QVERIFY(userFolder(starts.path(QStringLiteral("folder"))));
            QVERIFY(QFile::link(starts.path(QStringLiteral("folder")), lock));
            break;
        case Left::Link_To_File:
            QVERIFY(writeFile(starts.path(QStringLiteral("notes")), "the user's\n", false));
            QVERIFY(QFile::link(starts.path(QStringLiteral("notes")), lock));
            break;
        case Left::Folder:
            QVERIFY(userFolder(lock));
            break;
        case Left::Fifo:
            QCOMPARE(mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
            break;
        }
        const bool unguarded = left == Left::Folder || left == Left::Fifo;

        QElapsedTimer took;
        took.start();
        QProcess *start = starts.start(QStringLiteral("start"), Standard, false, true);
        if (left == Left::Stopped_Window) {
            QVERIFY(start->waitForFinished(ONE_WINDOW_ANSWER_MS + Start_Slack_Ms));
            QVERIFY2(took.elapsed() >= ONE_WINDOW_ANSWER_MS, qPrintable(QString::number(took.elapsed())));
            QCOMPARE(start->exitStatus(), QProcess::NormalExit);
            QCOMPARE(start->exitCode(), 1);
            QCOMPARE(Starts::printed(start),
                     QStringLiteral("QUILLBOX is running already as process %1, but its window does not answer.\n").arg(holder));
            QCOMPARE(untraced(starts.trace(QStringLiteral("start"))), QStringList());
            kill(pid_t(holder), SIGCONT);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(openedWindow(starts.trace(QStringLiteral("start"))) || start->state() == QProcess::NotRunning,
                                     ONE_WINDOW_ANSWER_MS + Link_Ms);
            // Read once: a QVERIFY2's message is made whether it fails or not.
            const QString printed = Starts::printed(start);
            QVERIFY2(start->state() == QProcess::Running, qPrintable(QStringLiteral("the start ended: ") + printed));
            QCOMPARE(printed, QString());
            // At once: on its first try, or as soon as a lock just written
            // could not be one being written still; never after waiting for
            // a window to answer.
            const QString line = logLine(starts.trace(QStringLiteral("start")),
                                         unguarded ? lock + QStringLiteral(" is no lock file") : QStringLiteral("took over a lock"));
            const QRegularExpressionMatch took = QRegularExpression(QStringLiteral("\\(try (\\d+), (\\d+) ms\\)")).match(line);
            QVERIFY2(took.hasMatch(), qPrintable(line));
            if (left == Left::Empty_Just_Now)
                QVERIFY2(took.captured(2).toInt() < ONE_WINDOW_ANSWER_MS, qPrintable(line));
            else
                QCOMPARE(took.captured(1), QStringLiteral("1"));
            if (left == Left::Folder) {
                QVERIFY(userFolderKept(lock));
            } else if (left == Left::Fifo) {
                const QFileInfo fifo(lock);
                QVERIFY(fifo.exists() && !fifo.isSymLink() && !fifo.isFile() && !fifo.isDir());
            } else {
                // The lock is this start's now.
                QVERIFY(!QFileInfo(lock).isSymLink());
                QFile f(lock);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readLine().trimmed().toLongLong(), start->processId());
            }
            QVERIFY(!QFileInfo::exists(starts.path(QStringLiteral("nowhere"))));
            if (left == Left::Link_To_Folder)
                QVERIFY(userFolderKept(starts.path(QStringLiteral("folder"))));
            if (left == Left::Link_To_File) {
                QFile notes(starts.path(QStringLiteral("notes")));
                QVERIFY(notes.open(QIODevice::ReadOnly));
                QCOMPARE(notes.readAll(), QByteArray("the user's\n"));
            }
        }
        other.kill();
        other.waitForFinished();
    }

    // A process of the user that holds a thousand idle connections to the
    // window, under the usual limit of 1,024 open files, neither tires the
    // window nor switches the guard off.
    void idleClientsCannotShutTheGuard()
    {
        Starts starts;
        rlimit own{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &own), 0);
        QVERIFY2(own.rlim_max == RLIM_INFINITY || own.rlim_max >= 2048, "the test itself needs room for its idle clients");
        rlimit tight = own;
        tight.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
        QProcess *window = starts.start(QStringLiteral("window"), Standard, true);
        rlimit roomy = own;
        roomy.rlim_cur = own.rlim_max == RLIM_INFINITY ? 4096 : qMin<rlim_t>(own.rlim_max, 4096);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &roomy), 0);
        QTRY_VERIFY_WITH_TIMEOUT(linked(starts.trace(QStringLiteral("window")))
                                     && lastWindowLine(starts.trace(QStringLiteral("window"))).contains(QLatin1String("minimised")),
                                 Link_Ms);
        const QString socket = starts.path(QStringLiteral("quillbox.socket"));
        const int before = socketsOn(window->processId(), socket);
        QCOMPARE(before, 1); // it listens

        const std::vector<int> idle = idleClients(socket, 1100, QDeadlineTimer(Link_Ms));
        QCOMPARE(int(idle.size()), 1100);
        // Of them, the window keeps a few open at most.
        QTRY_VERIFY2_WITH_TIMEOUT(socketsOn(window->processId(), socket) <= before + ONE_WINDOW_CLIENTS,
                                  qPrintable(QStringLiteral("%1 sockets open, %2 before").arg(socketsOn(window->processId(), socket)).arg(before)),
                                  Start_Slack_Ms);
        QProcess *during = starts.start(QStringLiteral("during"));
        verifyHandedOver(starts, during, QStringLiteral("during"));
        QTRY_VERIFY_WITH_TIMEOUT(restored(lastWindowLine(starts.trace(QStringLiteral("window")))), Start_Slack_Ms);

        for (int fd : idle)
            close(fd);
        QTRY_COMPARE_WITH_TIMEOUT(socketsOn(window->processId(), socket), before, Start_Slack_Ms);
        QProcess *after = starts.start(QStringLiteral("after"));
        verifyHandedOver(starts, after, QStringLiteral("after"));
        QCOMPARE(window->state(), QProcess::Running);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &own), 0);
    }

    // A window that ran out of files for a moment, and so stopped
    // listening, listens again.
    void listensAgainAfterRunningOutOfFiles()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        One_Window guard;
        QCOMPARE(guard.Take(), One_Window::Start::First);
        QWidget window;
        guard.Serve(&window);
        const QString socketPath = runtime.filePath(QStringLiteral("quillbox.socket"));
        QVERIFY(QFile::exists(socketPath));

        // A client connects while the window can open no file more.
        const std::vector<int> client = idleClients(socketPath, 1, QDeadlineTimer(Start_Slack_Ms));
        QCOMPARE(int(client.size()), 1);
        const int lowestFree = dup(0);
        QVERIFY(lowestFree >= 0);
        close(lowestFree);
        rlimit own{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &own), 0);
        rlimit none = own;
        none.rlim_cur = rlim_t(lowestFree);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
        // The toolkit cannot take it in, and closes the socket.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(socketPath), Start_Slack_Ms);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &own), 0);
        close(client.front());

        QLocalSocket later;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socketPath), ONE_WINDOW_LISTEN_CHECK_MS + Start_Slack_Ms);
        later.connectToServer(socketPath);
        QVERIFY(later.waitForConnected(Start_Slack_Ms));
        later.write(One_Window_Request_Line(QByteArray()));
        QByteArray answer;
        QTRY_VERIFY_WITH_TIMEOUT((answer += later.readAll()) == ONE_WINDOW_ANSWER, Start_Slack_Ms);
        QVERIFY(window.isVisible());
        qputenv("XDG_RUNTIME_DIR", before);
    }
};

QTEST_MAIN(TestOneWindow)
#include "test_onewindow.moc"
