#include "tests/platform_qt/emulator_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orbtest {

bool processBusy(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char buf[512];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    // "pid (name) S ...": the state follows the last ')'.
    const char* close = std::strrchr(buf, ')');
    if (!close || close[1] != ' ') return false;
    const char state = close[2];
    return state == 'R' || state == 'D';
}

EmulatorClock::EmulatorClock() : previous_(&orbisk::clock())
{
    orbisk::setClock(this);
}

EmulatorClock::~EmulatorClock()
{
    orbisk::setClock(previous_);
}

void EmulatorClock::watch(pid_t pid)
{
    if (pid > 0) pids_.push_back(pid);
}

bool EmulatorClock::anyBusy() const
{
    return std::any_of(pids_.begin(), pids_.end(), processBusy);
}

qint64 EmulatorClock::counterNow() const
{
    const qint64 real = orbisk::Clock::counterNow();
    // The time since the last reading is held back when an emulator has
    // work to do now; a tenth still passes, so a wait ends even if an
    // emulator never settles.
    if (lastReal_ != 0 && anyBusy()) held_ += (real - lastReal_) * 9 / 10;
    lastReal_ = real;
    return real - held_;
}

} // namespace orbtest
