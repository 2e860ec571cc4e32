// The program exactly as shipped (its own main, the system hidapi), with a
// probe installed when its application object is created.
//   bench_program startup    reports the first paint, then quits
//   bench_program idle       also the CPU share over 5 s of idling after it
#define main Quillbox_Main
#include "core/main.cpp"
#undef main

#include "bench_probe.h"

#include <cstring>

namespace {

bool Idle_Mode = false;

void Install_Probe()
{
    if (Idle_Mode)
        Bench_Probe::install(Bench_Probe::Mode::Idle, 1000, 5000);
    else
        Bench_Probe::install(Bench_Probe::Mode::First_Paint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install_Probe)

int main(int argc, char **argv)
{
    Idle_Mode = argc > 1 && strcmp(argv[1], "idle") == 0;
    int one = 1;
    return Quillbox_Main(one, argv);
}
