#pragma once

#include <vector>

namespace orbisk {

// One run of an event handler (a timer tick, a serial receive event, ...).
//
// Timers and serial events keep being delivered while the error logger's
// modal box waits for the user. A handler that failed and now waits in that
// box would otherwise run again under it, fail again and open one more box,
// without end. So a handler does not run again while an earlier run of the
// same handler (same owner object, same name) waits in an error box; such a
// call is skipped. After EndProgram() every guarded handler is skipped.
//
// Use at the top of a handler:
//     ORBISK_HANDLER_RUN(this, "TimerSampling_Timer");
// orbisk::Timer and MSComm's OnComm are guarded already.
class HandlerRun {
public:
    HandlerRun(const void* owner, const char* name);
    ~HandlerRun();
    HandlerRun(const HandlerRun&) = delete;
    HandlerRun& operator=(const HandlerRun&) = delete;

    // True: return at once without doing anything.
    bool skip() const { return skip_; }

    // While one lives, every handler run now in progress counts as waiting in
    // an error box. The error logger holds one around its boxes.
    class ErrorBoxScope {
    public:
        ErrorBoxScope();
        ~ErrorBoxScope();
        ErrorBoxScope(const ErrorBoxScope&) = delete;
        ErrorBoxScope& operator=(const ErrorBoxScope&) = delete;

    private:
        std::vector<HandlerRun*> marked_;
    };

    // Whether this run has waited in an error box.
    bool waitedInErrorBox() const { return waited_; }

    // Whether a run of this handler waits in an error box now.
    static bool waitingInErrorBox(const void* owner, const char* name);

private:
    const void* owner_;
    const char* name_;
    bool skip_;
    int waiting_ = 0;
    bool waited_ = false;
};

} // namespace orbisk

#define ORBISK_HANDLER_RUN(owner, name)                                  \
    ::orbisk::HandlerRun orbiskHandlerRun_((owner), (name));             \
    if (orbiskHandlerRun_.skip()) return
