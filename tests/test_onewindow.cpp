// One window per user, with the real program started as processes (built
// against the emulated keypad, which writes each process's use of it to a
// trace of its own). Each test has a runtime folder of its own, so tests
// may run side by side.
#include "core/onewindow.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    // test.
    QProcess *start(const QString &name, const QString &program = Standard, bool minimised = false)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        env.insert(QStringLiteral("QUILLBOX_TRACE"), tracePath(name));
        if (minimised)
            env.insert(QStringLiteral("QUILLBOX_START_MINIMISED"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, QStringList());
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    // What the process started as `name` did, a line each.
    QStringList trace(const QString &name) const
    {
        QFile f(tracePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString tracePath(const QString &name) const { return folder.filePath(name + QStringLiteral(".trace")); }

    QTemporaryDir folder;
    std::vector<std::unique_ptr<QProcess>> processes;
};

int count(const QStringList &trace, const QString &start)
{
    int n = 0;
    for (const QString &line : trace)
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

// The window has read its keypad: the model query, the three layer reads
// of a newer keypad and their 76 replies.
bool linked(const QStringList &trace)
{
    return count(trace, QStringLiteral("write 03 FB FB FB")) >= 1 && count(trace, QStringLiteral("write 03 FA 19 00 03")) >= 1
           && count(trace, QStringLiteral("read 64")) >= 76;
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
    QCOMPARE(starts.trace(name), QStringList());
}

} // namespace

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
    // window before was killed: one window, and the other start ends.
    void startsAtTheSameMoment()
    {
        Starts starts;
        for (int round = 1; round <= 6; ++round) {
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
};

QTEST_MAIN(TestOneWindow)
#include "test_onewindow.moc"
