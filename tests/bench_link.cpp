// Costs of the device link against the emulated keypad, without the wait
// after the save command: a searching tick with no keypad, the first-connect
// sequence of each generation, and a Save of every record of three layers.
//   bench_link            timed runs, figures on stdout
//   bench_link --smoke    one round of each, no figures (for ctest)
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Mean microseconds per call of `body`, after `prepare` (not timed).
double measure(int rounds, const std::function<void()> &prepare, const std::function<void()> &body)
{
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        body();
        total += clock.nsecsElapsed();
    }
    return double(total) / rounds / 1000.0;
}

void report(bool smoke, const char *what, double us)
{
    if (!smoke)
        printf("%-52s %10.1f us\n", what, us);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 200;

    support::resetAll();
    support::LogCapture log; // the layer reads log a line per record byte
    auto w = support::makeWindow();

    const double search = measure(rounds * 10, [] {}, [&] { support::tick(*w); });
    report(smoke, "searching tick, no keypad", search);

    fakehid::Keypad *kp = nullptr;
    for (const uchar variant : {uchar(0), uchar(12)}) {
        const double connect = measure(
            rounds,
            [&] {
                if (kp)
                    kp->unplug();
                support::tick(*w); // notices the absence
                fakehid::reset();
                kp = &fakehid::plug();
                kp->setModel(15, 3, variant);
                kp->fillPattern(1);
                support::tick(*w); // opens
                log.lines.clear();
            },
            [&] { support::tick(*w); });
        report(smoke, variant ? "first-connect sequence, newer keypad (75 replies)"
                              : "first-connect sequence, older keypad (72 replies)",
               connect);

        const double view = measure(
            rounds, [&] { log.lines.clear(); }, [&] { w->Read_configuration_clicked(); });
        report(smoke, variant ? "View, newer keypad (3 requests, 75 replies)" : "View, older keypad (3 requests, 72 replies)",
               view);

        const double save = measure(
            rounds,
            [&] {
                memset(KeyVale_ModifyFlag, 1, sizeof KeyVale_ModifyFlag);
                fakehid::clearWrites();
                fakehid::clearReads();
            },
            [&] { w->HID_write(); });
        report(smoke, variant ? "Save of 3 x 60 records, newer keypad" : "Save of 3 x 60 records, older keypad", save);
        if (fakehid::sentReports().size() != size_t(variant ? 181 : 183)) {
            fprintf(stderr, "unexpected number of reports: %zu\n", fakehid::sentReports().size());
            return 1;
        }
    }
    return 0;
}
