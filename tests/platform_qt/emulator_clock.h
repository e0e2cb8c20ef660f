#pragma once

#include "platform/qt/clock.h"

#include <sys/types.h>
#include <vector>

namespace orbtest {

// The program's counter in tests against emulator processes: it runs with
// the real one, but stands still while a watched emulator is runnable or
// busy (waiting for a processor, working, or writing its log). A fixed busy
// wait of the program (100 ms for a reply) then spans 100 ms in which the
// emulator was idle, so on a loaded machine the emulator still reads each
// request at the line speed of its time and its reply arrives within the
// wait. On an idle machine the counter keeps the real pace. (A tenth of the
// time still passes while an emulator is busy, so no wait lasts for ever.)
// Installs itself for its lifetime.
class EmulatorClock : public orbisk::Clock {
public:
    EmulatorClock();
    ~EmulatorClock() override;
    EmulatorClock(const EmulatorClock&) = delete;
    EmulatorClock& operator=(const EmulatorClock&) = delete;

    // Watches an emulator process until it ends.
    void watch(pid_t pid);

    qint64 counterNow() const override;

private:
    bool anyBusy() const;

    orbisk::Clock* previous_;
    std::vector<pid_t> pids_;
    mutable qint64 lastReal_ = 0;
    mutable qint64 held_ = 0;
};

// Whether a process is runnable, running or in an uninterruptible wait;
// false when it sleeps or is gone.
bool processBusy(pid_t pid);

} // namespace orbtest
