#pragma once

#include <QDateTime>

// The time of the last reply, to the whole second, and the watchdogs' rule on
// it: shared by every sampling loop of both desktop programs.
namespace orbisk::views {

// The present time to the whole second.
QDateTime nowToTheSecond();
// LastReplyTime := the present time to the whole second.
void stampLastReplyTime();
// More than one whole second since LastReplyTime (one never set is long ago).
bool watchdogRestartDue();

} // namespace orbisk::views
