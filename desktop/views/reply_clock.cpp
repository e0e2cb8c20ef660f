/*
 * Stamps the shared LastReplyTime to the whole second and asks the reply rules whether the whole
 * seconds since then make a watchdog restart due.
 */
#include "desktop/views/reply_clock.h"

#include "desktop/replies/sampling_rules.h"
#include "desktop/shell/reply_time.h"
#include "desktop/shell/shared_state.h"

namespace orbisk::views {

void stampLastReplyTime()
{
    shared().LastReplyTime = ReplyTime::NowToTheSecond();
}

bool watchdogRestartDue()
{
    return replies::watchdogRestartDue(ReplyTime::WholeSecondsSince(shared().LastReplyTime));
}

} // namespace orbisk::views
