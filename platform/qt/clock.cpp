/*
 * Holds the process-wide clock pointer, which defaults to a SystemClock whose millisecond read
 * skips the local-time conversion. The Clock base derives milliseconds from now(), and its counter
 * from the steady clock in nanoseconds.
 */
#include "platform/qt/clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace orbisk {

namespace {

class SystemClock : public Clock {
public:
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

SystemClock systemClock;
Clock* current = &systemClock;

} // namespace

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::msecsSinceEpoch() const
{
    // A clock that sets its own now() keeps this in step with it.
    return now().toMSecsSinceEpoch();
}

qint64 Clock::counterNow() const
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 Clock::counterFrequency() const
{
    // The counter counts nanoseconds, so its frequency is 10^9 per second.
    return 1000000000;
}

void cacheLocalZone()
{
    if (std::getenv("TZ")) return;
    // The leading colon makes the value a zone file path; overwrite 0 leaves alone any TZ set in
    // the meantime.
    setenv("TZ", ":/etc/localtime", 0);
    tzset();
}

Clock& clock()
{
    return *current;
}

void setClock(Clock* c)
{
    // A null argument restores the system clock, so clock() always has a clock to return.
    current = c ? c : &systemClock;
}

} // namespace orbisk
