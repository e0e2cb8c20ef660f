// The watchdog's whole-second rule and the ticks-wrap save gate.
#include "common/replies/sampling_rules.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orbisk::replies;

namespace {

TEST(Watchdog, RestartsAfterMoreThanOneWholeSecond)
{
    // Zero or one whole second is not more than one, so only 2 is due.
    EXPECT_FALSE(watchdogRestartDue(0));
    EXPECT_FALSE(watchdogRestartDue(1));
    EXPECT_TRUE(watchdogRestartDue(2));
}

TEST(SaveGate, CountsTicksAcrossTheWrap)
{
    const struct {
        const char* name;
        double interval;
        double lastSaved;   // before the replies
        std::vector<double> ticks;
        std::vector<bool> rows;
        double lastSavedAfter;
    } cases[] = {
        {"every reply", 0, 0, {10, 10, 11}, {true, true, true}, 11},
        {"wrap, row due", 500, 65000, {100}, {true}, 100},
        {"wrap, not yet due", 1000, 65000, {100}, {false}, -536},
        {"first reply below the interval", 15, 0, {10, 20, 30, 36}, {false, true, false, true}, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveGate gate;
        // A nonzero start is fed in first with interval 0, which the gate must admit, so that it
        // sets the last saved ticks.
        if (c.lastSaved) {
            ASSERT_TRUE(gate.admit(c.lastSaved, 0));
        }
        std::vector<bool> rows;
        // In the case that is not yet due, the expected -536 is 65000 less 65536: 100 then lies
        // 636 ticks past it, which is under 1000, while the due case needs only 500.
        for (double t : c.ticks) rows.push_back(gate.admit(t, c.interval));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(gate.lastSavedTicks(), c.lastSavedAfter);
        // reset() must bring the last saved ticks back to 0.
        gate.reset();
        EXPECT_EQ(gate.lastSavedTicks(), 0);
    }
}

} // namespace
