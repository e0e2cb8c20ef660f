/*
 * Wraps a child QTimer whose timeout runs tick, which raises Elapsed only when the guarded handler
 * run is not skipped.
 */
#include "platform/qt/timer.h"

#include "platform/qt/handler_run.h"

#include <QTimer>

namespace orbisk {

Timer::Timer(QObject* parent, int intervalMs, bool enabled) : QObject(parent), timer_(new QTimer(this))
{
    connect(timer_, &QTimer::timeout, this, &Timer::tick);
    interval_ = intervalMs;
    setEnabled(enabled);
}

void Timer::setEnabled(bool on)
{
    // An unchanged state returns early, so enabling an enabled timer does not restart its
    // interval.
    if (on == enabled_) return;
    enabled_ = on;
    restart();
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    restart();
}

void Timer::restart()
{
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
    else
        timer_->stop();
}

void Timer::tick()
{
    HandlerRun run(this, "Timer");
    if (run.skip()) return;
    emit Elapsed();
}

} // namespace orbisk
