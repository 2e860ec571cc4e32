// Costs of the main window against a plain Qt window, as medians of several
// runs measured in the same run:
//   - start-up: CPU and peak memory of the program (bench_program, system
//     hidapi) up to its first painted window, against bench_plain_window;
//   - CPU per window resize with an emulated keypad linked, during a live
//     drag and between two sizes;
//   - idle CPU share, searching (bench_program, system hidapi, no keypad)
//     and linked (emulated keypad).
// Run it under a display of 1920x1080, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24" build-test/tests/bench_window
//   bench_window --smoke    one short round of the in-process parts only,
//                           no figures, no real hidapi (for ctest)
#include "bench_probe.h"
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Process_Cpu_Ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs a probe program next to this one and reads its "key=value" figures.
bool Run_Child(const QString &name, const QStringList &args, QMap<QString, double> &figures)
{
    // A runtime folder of the runs' own: a window the user has open must
    // not take the program's start over.
    static QTemporaryDir runtime;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice()); // the program's debug log
    child.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name, args);
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        fprintf(stderr, "%s %s failed\n", qPrintable(name), qPrintable(args.join(' ')));
        return false;
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    QRegularExpression pair(QStringLiteral("(\\w+)=([0-9.]+)"));
    for (auto it = pair.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        figures[m.captured(1)] = m.captured(2).toDouble();
    }
    return true;
}

// Resizes the window and waits until the new size has been laid out and
// painted; the CPU time this took, in ms.
class Paint_Watch : public QObject
{
public:
    QEventLoop loop;
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            painted = true;
            loop.quit();
        }
        return false;
    }
};

bool Resize_Missed = false; // a size the window did not take: the figures mean nothing

double Timed_Resize(QWidget &w, const QSize &size)
{
    if (w.size() == size)
        return 0;
    Paint_Watch watch;
    w.installEventFilter(&watch);
    const double cpu0 = Process_Cpu_Ms();
    w.resize(size);
    if (!watch.painted) {
        QTimer::singleShot(2000, &watch.loop, &QEventLoop::quit); // no paint came
        watch.loop.exec();
    }
    // Whatever the paint posted (the flush) belongs to this resize too.
    QCoreApplication::processEvents();
    const double cpu = Process_Cpu_Ms() - cpu0;
    w.removeEventFilter(&watch);
    if (w.size() != size) {
        fprintf(stderr, "resize to %dx%d did not happen\n", size.width(), size.height());
        Resize_Missed = true;
    }
    return cpu;
}

// CPU share of the event loop running for `ms`, the poll timer included.
double Idle_Share(int ms)
{
    const double cpu0 = Process_Cpu_Ms();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (Process_Cpu_Ms() - cpu0) / double(wall.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;

    // ---- start-up and idle searching, in child processes ----
    if (!smoke) {
        const int runs = 15;
        std::vector<double> plain_cpu, plain_rss, prog_cpu, prog_rss, search, search_rss;
        for (int i = 0; i < runs; ++i) {
            QMap<QString, double> p, q;
            if (!Run_Child(QStringLiteral("bench_plain_window"), {}, p)
                || !Run_Child(QStringLiteral("bench_program"), {QStringLiteral("startup")}, q))
                return 1;
            plain_cpu.push_back(p.value("first_paint_cpu_ms"));
            plain_rss.push_back(p.value("first_paint_rss_kb"));
            prog_cpu.push_back(q.value("first_paint_cpu_ms"));
            prog_rss.push_back(q.value("first_paint_rss_kb"));
        }
        for (int i = 0; i < 3; ++i) {
            QMap<QString, double> q;
            if (!Run_Child(QStringLiteral("bench_program"), {QStringLiteral("idle")}, q))
                return 1;
            search.push_back(q.value("idle_share"));
            search_rss.push_back(q.value("peak_rss_kb"));
        }
        printf("%-48s %9.1f ms\n", "start-up CPU, plain window", Median(plain_cpu));
        printf("%-48s %9.1f ms\n", "start-up CPU, program", Median(prog_cpu));
        // Each round runs the two programs one right after the other, so the
        // round's own ratio is what a change in the machine's load disturbs
        // least: the median of those, and the middle half of them.
        std::vector<double> ratios;
        for (int i = 0; i < runs; ++i)
            ratios.push_back(prog_cpu[i] / plain_cpu[i]);
        std::sort(ratios.begin(), ratios.end());
        const double startup_ratio = Median(ratios);
        printf("%-48s %9.2f x\n", "start-up CPU ratio (goal <= 1.5)", startup_ratio);
        printf("%-48s %4.2f .. %4.2f x\n", "  middle half of the rounds' ratios", ratios[runs / 4], ratios[runs - 1 - runs / 4]);
        printf("%-48s %9s\n", "  goal held", startup_ratio <= 1.5 ? "yes" : "no");
        printf("%-48s %9.0f KiB\n", "peak memory at first paint, plain window", Median(plain_rss));
        printf("%-48s %9.0f KiB\n", "peak memory at first paint, program", Median(prog_rss));
        printf("%-48s %9.0f KiB\n", "peak memory after 6 s searching, program", Median(search_rss));
        printf("%-48s %9.2f x\n", "peak memory ratio (goal <= 1.5)",
               std::max(Median(prog_rss), Median(search_rss)) / Median(plain_rss));
        printf("%-48s %9.3f %%\n", "idle CPU, searching, system hidapi (goal <= 0.5)", 100 * Median(search));
        fflush(stdout);
    }

    // ---- in this process, against the emulated keypad ----
    support::resetAll();
    support::LogCapture log; // keeps the per-tick log lines off the console
    auto w = support::makeWindow();
    support::connect(*w, 15, 3, 10);
    QCoreApplication::processEvents();

    // A live drag from the full screen down and back up, every size new
    // (heights on the way up lie between those on the way down), then two
    // sizes back and forth. The plain window takes the same drag: what a
    // window of that size costs to resize and repaint at all.
    const QSize full(1920, 1080);
    std::vector<QSize> drag;
    const int steps = smoke ? 2 : 40;
    for (int i = 1; i <= steps; ++i)
        drag.push_back(QSize(1920 - 14 * i, 1080 - 8 * i));
    for (int i = steps; i >= 1; --i)
        drag.push_back(QSize(1920 - 14 * i + 7, 1080 - 8 * i + 4));
    auto Drag = [&](QWidget &window) {
        Timed_Resize(window, full);
        std::vector<double> cpu;
        for (const QSize &size : drag) {
            cpu.push_back(Timed_Resize(window, size));
            log.lines.clear();
        }
        return Median(cpu);
    };
    double plain_drag;
    {
        QLabel plain(QStringLiteral("QUILLBOX"));
        plain.show();
        plain_drag = Drag(plain);
    }
    const double live = Drag(*w);
    std::vector<double> toggle;
    for (int i = 0; i < (smoke ? 2 : 20); ++i) {
        toggle.push_back(Timed_Resize(*w, i % 2 ? QSize(1600, 900) : QSize(1366, 768)));
        log.lines.clear();
    }
    if (!smoke) {
        printf("%-48s %9.1f ms\n", "CPU per resize, live drag, plain window", plain_drag);
        printf("%-48s %9.1f ms\n", "CPU per resize, live drag (goal <= 16)", live);
        printf("%-48s %9.1f ms\n", "CPU per resize, 1600x900 <-> 1366x768", Median(toggle));
    }

    Timed_Resize(*w, full);
    w->Poll_Timer->start(100);
    std::vector<double> linked;
    for (int i = 0; i < (smoke ? 1 : 3); ++i) {
        linked.push_back(Idle_Share(smoke ? 300 : 5000));
        log.lines.clear();
    }
    if (!smoke)
        printf("%-48s %9.3f %%\n", "idle CPU, linked, emulated keypad (goal <= 0.5)", 100 * Median(linked));
    if (KeyBoard_Connect_Sta != 1) {
        fprintf(stderr, "the keypad is not linked\n");
        return 1;
    }
    return Resize_Missed ? 1 : 0;
}
