#include "common/shell/reply_time.h"

#include "platform/qt/clock.h"

#include <limits>

namespace ReplyTime {

namespace {

qint64 secondOf(qint64 msecs)
{
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

} // namespace

QDateTime NowToTheSecond()
{
    // Called for every reply: within the same second the stamp stands, and
    // telling that needs no local time (zones differ from UTC by whole
    // seconds).
    static QDateTime stamp;
    static qint64 stampSecond = 0;
    const orbisk::Clock& clock = orbisk::clock();
    if (stamp.isValid() && secondOf(clock.msecsSinceEpoch()) == stampSecond) return stamp;
    const QDateTime now = clock.now();
    stamp = now.addMSecs(-now.time().msec());
    stampSecond = secondOf(now.toMSecsSinceEpoch());
    return stamp;
}

qint64 WholeSecondsSince(const QDateTime& t)
{
    if (!t.isValid()) return std::numeric_limits<qint64>::max();
    return t.secsTo(NowToTheSecond());
}

} // namespace ReplyTime
