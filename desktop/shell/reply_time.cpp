/*
 * Gives the clock's current time cut to whole seconds, reusing one cached stamp while the second
 * is unchanged, and counts whole seconds since a given time; an invalid time counts as the largest
 * qint64.
 */
#include "desktop/shell/reply_time.h"

#include "platform/qt/clock.h"

#include <limits>

namespace ReplyTime {

QDateTime NowToTheSecond()
{
    static QDateTime stamp;
    const QDateTime now = orbisk::clock().now();
    const QTime t = now.time();
    if (stamp.isValid() && stamp.timeSpec() == now.timeSpec() && stamp.date() == now.date()) {
        const QTime s = stamp.time();
        if (s.hour() == t.hour() && s.minute() == t.minute() && s.second() == t.second()) return stamp;
    }
    // The milliseconds are dropped, so 10:15:07.842 is stamped as 10:15:07.000.
    stamp = now.addMSecs(-t.msec());
    return stamp;
}

qint64 WholeSecondsSince(const QDateTime& t)
{
    if (!t.isValid()) return std::numeric_limits<qint64>::max();
    return t.secsTo(NowToTheSecond());
}

} // namespace ReplyTime
