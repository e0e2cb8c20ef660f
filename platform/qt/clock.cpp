#include "platform/qt/clock.h"

#include <chrono>

namespace orbisk {

namespace {
Clock systemClock;
Clock* current = &systemClock;
} // namespace

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::counterNow() const
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 Clock::counterFrequency() const
{
    return 1000000000;
}

Clock& clock()
{
    return *current;
}

void setClock(Clock* c)
{
    current = c ? c : &systemClock;
}

} // namespace orbisk
