// Costs of the device link against the emulated keypad, without the wait
// after the save command: a searching tick with no keypad, the first-connect
// sequence of each generation, and a Save of every record of three layers,
// with a keypad that answers at once. Then a View of a newer keypad that
// sends a report a millisecond, against the wire time of its 75 replies: a
// bare reader of the same requests, measured alongside (the median of the
// rounds' ratios; the settle at the end of the read should cost no more
// than 15%).
//   bench_link            timed runs, figures on stdout
//   bench_link --smoke    one round of each, no figures (for ctest)
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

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

// The wire time of a full read: the three layer requests sent and their
// replies read as soon as they arrive, with no bookkeeping and no settle.
qint64 bareFullRead(hid_device *dev)
{
    QElapsedTimer clock;
    clock.start();
    unsigned char reply[64];
    for (int layer = 1; layer <= 3; ++layer) {
        const Report request = Layer_Read_Report(25, 0, uchar(layer));
        hid_write(dev, request.data(), request.size());
        for (int k = 0; k < 25; ++k)
            hid_read_timeout(dev, reply, sizeof reply, 1000);
    }
    return clock.nsecsElapsed();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
                kp->intervalMs = 0;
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
                // Every record of the keys and knobs shown, and an older
                // keypad's LED records, changed by the user.
                for (int i = 0; i < LAYER_COUNT * RECORDS_PER_LAYER; ++i) {
                    const int r = i % RECORDS_PER_LAYER;
                    if (w->Slot_On_Picture(r) || (r == 0 && !variant))
                        w->Flag_KeyVale_Modify(uchar(i / RECORDS_PER_LAYER), uchar(r));
                }
                fakehid::clearWrites();
                fakehid::clearReads();
            },
            [&] { w->HID_write(); });
        report(smoke, variant ? "Save of 3 x 24 records, newer keypad" : "Save of 3 x 25 records, older keypad", save);
        if (fakehid::sentReports().size() != size_t(variant ? 73 : 78)) {
            fprintf(stderr, "unexpected number of reports: %zu\n", fakehid::sentReports().size());
            return 1;
        }
    }
    // A View at a millisecond a report, against the bare read of the same
    // keypad, in alternate rounds; the program's log off, as a user runs it.
    QLoggingCategory::setFilterRules(QStringLiteral("quillbox=false"));
    kp->unplug();
    support::tick(*w);
    fakehid::reset();
    kp = &fakehid::plug();
    kp->setModel(12, 2, 12);
    kp->fillPattern(1);
    support::tick(*w, 2);
    hid_device *bare = hid_open_path(kp->pathOf(0).c_str());
    std::vector<double> ratios, views, wires;
    for (int i = 0; i < (smoke ? 1 : 15); ++i) {
        const double wire = double(bareFullRead(bare));
        QElapsedTimer clock;
        clock.start();
        w->Read_configuration_clicked();
        const double view = double(clock.nsecsElapsed());
        ratios.push_back(view / wire);
        views.push_back(view / 1e6);
        wires.push_back(wire / 1e6);
        log.lines.clear();
    }
    hid_close(bare);
    if (!smoke) {
        printf("%-52s %10.1f ms\n", "View, newer keypad at 1 ms a report", median(views));
        printf("%-52s %10.1f ms\n", "its 75 replies read bare", median(wires));
        const double ratio = median(ratios);
        printf("%-52s %10.3f (goal 1.15: %s)\n", "View / bare read, median of 15", ratio, ratio <= 1.15 ? "holds" : "missed");
    }
    return 0;
}
