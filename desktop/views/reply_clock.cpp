#include "desktop/views/reply_clock.h"

#include "desktop/replies/sampling_rules.h"
#include "desktop/shell/shared_state.h"
#include "platform/qt/clock.h"

#include <limits>

namespace orbisk::views {

// Every reply takes it; a local date-time conversion asks the time-zone file
// each time, so the stamp of the second in progress is kept and handed out
// again.
QDateTime nowToTheSecond()
{
    static QDateTime stamp;
    const QDateTime now = orbisk::clock().now();
    const QTime t = now.time();
    if (stamp.isValid() && stamp.timeSpec() == now.timeSpec() && stamp.date() == now.date()) {
        const QTime s = stamp.time();
        if (s.hour() == t.hour() && s.minute() == t.minute() && s.second() == t.second()) return stamp;
    }
    stamp = now.addMSecs(-t.msec());
    return stamp;
}

void stampLastReplyTime()
{
    shared().LastReplyTime = nowToTheSecond();
}

bool watchdogRestartDue()
{
    const QDateTime& last = shared().LastReplyTime;
    const qint64 seconds = last.isValid() ? last.secsTo(nowToTheSecond()) : std::numeric_limits<qint64>::max();
    return replies::watchdogRestartDue(seconds);
}

} // namespace orbisk::views
