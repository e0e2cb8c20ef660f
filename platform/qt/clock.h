#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace orbisk {

// The programs' clocks. The counter comes from the monotonic clock: 64 bits
// of nanoseconds, it never wraps and never jumps with the wall clock, so
// busy waits and elapsed times work after any uptime. Tests replace the
// clock with setClock() to fix the wall time or to start the counter far from
// zero.
class Clock {
public:
    virtual ~Clock() = default;

    // Local date and time of day (wall clock).
    virtual QDateTime now() const;
    // The same moment as milliseconds since the epoch, without the local-time
    // conversion now() pays for (several thousand instructions): enough to
    // tell whether the second has changed.
    virtual qint64 msecsSinceEpoch() const;
    // The high-resolution counter: a count and its counts per second.
    virtual qint64 counterNow() const;
    virtual qint64 counterFrequency() const;
};

// The clock in use: the system clock unless a test set another.
Clock& clock();
// Installs a clock (not owned); nullptr puts the system clock back.
void setClock(Clock* c);

// Without TZ, glibc checks /etc/localtime again at every local-time
// conversion (several a reply). Naming the zone file once lets it keep the
// zone it read; a TZ already set is left alone. Call at start-up, before
// any thread.
void cacheLocalZone();

} // namespace orbisk
