#pragma once

// The watchdogs' rule on LastReplyTime, shared by every sampling loop of both
// desktop programs.
namespace orbisk::views {

// LastReplyTime := the present time to the whole second.
void stampLastReplyTime();
// More than one whole second since LastReplyTime (one never set is long ago).
bool watchdogRestartDue();

} // namespace orbisk::views
