// Measures a window program from inside its own process: the CPU time and
// peak memory it used up to its first painted window, then optionally its
// CPU share over an idle stretch. Prints one line "key=value ..." and quits.
//
//     Bench_Probe::install(Bench_Probe::Mode::First_Paint);   // before the event loop
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>

class Bench_Probe : public QObject
{
public:
    enum class Mode { First_Paint, Idle };

    // CPU time of the whole process so far (user and system), in ms.
    static double Cpu_Ms()
    {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    }
    static long Peak_Rss_Kb()
    {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        return ru.ru_maxrss;
    }

    // Idle: after the first paint, waits `settle_ms`, then measures `span_ms`.
    static void install(Mode mode, int settle_ms = 0, int span_ms = 0)
    {
        auto *probe = new Bench_Probe;
        probe->mode = mode;
        probe->settle = settle_ms;
        probe->span = span_ms;
        qApp->installEventFilter(probe);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first paint of a window; the report waits until that paint
        // and its flush are done.
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            painted = true;
            QTimer::singleShot(0, this, [this] { First_Painted(); });
        }
        return false;
    }

private:
    void First_Painted()
    {
        qApp->removeEventFilter(this);
        printf("first_paint_cpu_ms=%.1f first_paint_rss_kb=%ld\n", Cpu_Ms(), Peak_Rss_Kb());
        if (mode == Mode::First_Paint) {
            fflush(stdout);
            QApplication::quit();
            return;
        }
        QTimer::singleShot(settle, this, [this] {
            cpu0 = Cpu_Ms();
            wall.start();
            QTimer::singleShot(span, this, [this] {
                const double share = (Cpu_Ms() - cpu0) / double(wall.nsecsElapsed() / 1e6);
                printf("idle_share=%.5f peak_rss_kb=%ld\n", share, Peak_Rss_Kb());
                fflush(stdout);
                QApplication::quit();
            });
        });
    }

    Mode mode = Mode::First_Paint;
    int settle = 0, span = 0;
    bool painted = false;
    double cpu0 = 0;
    QElapsedTimer wall;
};
