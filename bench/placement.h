#pragma once

// Where the benchmarks run beside the emulator. The emulator stands in for a
// sensor, which answers from a processor of its own. Left to the scheduler,
// the emulator and the program under test share processors, and whichever
// is woken on the other's processor runs at once, while one woken on an
// idle virtual processor waits some 50 us: the ratios then measure where
// the scheduler put each of them (the library's bare loop lands on the
// emulator's processor more often than an event loop), not the program.
// So the emulator gets the last processor this process may use, and this
// process, with every thread and program it starts later, keeps the rest.
// ORBISK_BENCH_SHARED=1 leaves both to the scheduler, as before. (With
// hyperthreads the last processor may share a core with one of the rest.)
//
// Call first in main, before any thread is started: the processors a
// thread may use pass only to what it starts afterwards.
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>

namespace orbbench {

struct Placement {
    int sensorCpu = -1;   // for OrbsimProcess::setCpu; -1: left to the scheduler
    std::string text;     // for the benchmark's heading
};

inline Placement placeSensorApart()
{
    Placement p{-1, "emulator and benchmark placed by the scheduler"};
    const char* shared = std::getenv("ORBISK_BENCH_SHARED");
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if ((shared && std::strcmp(shared, "1") == 0) || sched_getaffinity(0, sizeof mine, &mine) != 0 ||
        CPU_COUNT(&mine) < 2)
        return p;
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &mine)) last = c;
    cpu_set_t rest = mine;
    CPU_CLR(last, &rest);
    if (sched_setaffinity(0, sizeof rest, &rest) != 0)
        return p;
    p.sensorCpu = last;
    p.text = "emulator on processor " + std::to_string(last) + ", benchmark on the other " +
             std::to_string(CPU_COUNT(&rest));
    return p;
}

} // namespace orbbench
