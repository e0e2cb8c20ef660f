#pragma once

// Rules of the sampling loops that both desktop programs share.
namespace orbisk::replies {

// A watchdog restarts sampling when more than one whole second has passed
// since the last reply (the two clock readings taken to the whole second).
constexpr bool watchdogRestartDue(long long wholeSecondsSinceLastReply)
{
    return wholeSecondsSinceLastReply > 1;
}

// Whether a reply's ticks allow a row: rows at least `interval` ticks apart,
// counted across the wrap of the 16-bit ticks word.
class SaveGate {
public:
    // True when a row is due; then the ticks become the last saved ticks.
    // Ticks below the last saved ones mean the word wrapped: the last saved
    // ticks go 65536 down first (and may go below 0).
    bool admit(double ticks, double interval);
    void reset() { lastSaved_ = 0; }
    double lastSavedTicks() const { return lastSaved_; }

private:
    double lastSaved_ = 0;
};

} // namespace orbisk::replies
