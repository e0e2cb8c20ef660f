#pragma once

#include <QDateTime>
#include <QtGlobal>

// The whole-second times of a loop's last reply and the watchdogs that read it.
namespace ReplyTime {

// The present time to the whole second. Every reply takes it; a local
// date-time conversion asks the time-zone file each time, so the stamp of the
// second in progress is kept and handed out again.
QDateTime NowToTheSecond();

// Whole seconds from t to the present; a time never set is long ago.
qint64 WholeSecondsSince(const QDateTime& t);

} // namespace ReplyTime
