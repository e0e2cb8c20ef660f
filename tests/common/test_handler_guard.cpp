// A timer or receive handler that fails again while its own error box is
// still open does not run again under that box.
#include "tests/common/support/desktop_env.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "platform/qt/timer.h"

#include <gtest/gtest.h>

namespace {

class HandlerGuard : public ::testing::Test {
protected:
    void SetUp() override { env.makeFolders(); }
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
};

TEST_F(HandlerGuard, FailingTimerDoesNotStackBoxes)
{
    // Timer A fails on every tick; timer B (another window's watchdog) only
    // counts. The first box stays open while many ticks fall due.
    orbisk::Timer timerA(nullptr, 20, false), timerB(nullptr, 20, false);
    // runsBUnderBox counts B's ticks while a box is open, to show that the guard holds back only
    // the handler that failed.
    int runsA = 0, runsB = 0, runsBUnderBox = 0;
    QObject::connect(&timerA, &orbisk::Timer::Elapsed, [&] {
        ++runsA;
        if (seam.openBoxes() >= 3) timerA.setEnabled(false);   // keeps a broken guard finite
        General::SimpleErrorHandler(8018, "TimerRead_Timer", "EEPROM Map", "Port not open");
        // Runs only after the box is answered, so any second run of A can only come from a tick
        // that re-entered under the open box.
        timerA.setEnabled(false);
    });
    QObject::connect(&timerB, &orbisk::Timer::Elapsed, [&] {
        ++runsB;
        if (seam.openBoxes() > 0) ++runsBUnderBox;
    });
    // Each box stays open 300 ms, long enough for about fifteen 20 ms ticks to fall due.
    seam.holdBoxesMs = 300;
    timerA.setEnabled(true);
    timerB.setEnabled(true);
    // Waits until A has run and every box is closed.
    ASSERT_TRUE(orbtest::waitUntil([&] { return runsA > 0 && seam.openBoxes() == 0; }, 10000));
    timerB.setEnabled(false);
    // Lets events still due run, so a late second run of A would be counted.
    orbtest::runEventLoop(60);

    // A ran once, and only one box was ever open, with one log record, while B kept ticking under
    // that box.
    EXPECT_EQ(runsA, 1);
    EXPECT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.mostOpenBoxes(), 1);
    EXPECT_GT(runsBUnderBox, 3) << "other handlers keep running under the box";
    EXPECT_EQ(QString::fromLatin1(env.errorLog()).count("Source: TimerRead_Timer"), 1);
}

TEST_F(HandlerGuard, TimerRunsAgainOnceItsBoxIsAnswered)
{
    // Started at construction, since no setEnabled follows.
    orbisk::Timer timer(nullptr, 20, true);
    int runs = 0;
    QObject::connect(&timer, &orbisk::Timer::Elapsed, [&] {
        // The second run stops the timer, so at most two runs and two boxes occur.
        if (++runs == 2) timer.setEnabled(false);
        General::SimpleErrorHandler(1, "TimerSampling_Timer", "SensorBits", "x");
    });
    ASSERT_TRUE(orbtest::waitUntil([&] { return runs == 2; }, 10000));
    EXPECT_EQ(seam.boxes().size(), 2);
    // A second run does happen, but only after the first box closed: no two boxes were open at
    // once.
    EXPECT_EQ(seam.mostOpenBoxes(), 1);
}

TEST_F(HandlerGuard, FailingReceiveHandlerDoesNotStackBoxes)
{
    orbtest::PtyPort pty(env.portsDir(), 1);
    ASSERT_TRUE(pty.ok());
    MSComm comm;
    comm.setCommPort(1);
    comm.setSettings("38400,n,8,1");
    // One received byte is enough to raise OnComm.
    comm.setRThreshold(1);
    comm.setPortOpen(true);
    int runs = 0;
    QObject::connect(&comm, &MSComm::OnComm, [&] {
        ++runs;
        // Reads out the pending bytes before failing.
        comm.Input();
        // Caps the boxes at three, so the test ends even if handlers stack up.
        if (seam.openBoxes() < 3)
            General::SimpleErrorHandler(5, "MSComm1_OnComm", "Vectors", "bad reply");
    });
    // Bytes keep arriving while the first box is open.
    seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
        for (int i = 0; i < 5; ++i) {
            pty.send("x");
            orbtest::runEventLoop(40);
        }
    };
    pty.send("x");
    ASSERT_TRUE(orbtest::waitUntil([&] { return runs > 0 && seam.openBoxes() == 0; }, 10000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seam.mostOpenBoxes(), 1);

    // Answered: the next byte is handled again.
    seam.whileBoxOpen = nullptr;
    pty.send("y");
    EXPECT_TRUE(orbtest::waitUntil([&] { return runs == 2; }, 10000));
}

TEST_F(HandlerGuard, NothingRunsAfterCancelEndedTheProgram)
{
    // A 10 ms timer whose handler answers its own box with Cancel.
    orbisk::Timer timer(nullptr, 10, true);
    int runs = 0;
    QObject::connect(&timer, &orbisk::Timer::Elapsed, [&] {
        ++runs;
        seam.answer(orbisk::MsgBoxResult::Cancel);
        General::SimpleErrorHandler(1, "Timer1_Timer", "Main", "x");
    });
    ASSERT_TRUE(orbtest::waitUntil([&] { return runs > 0; }, 10000));
    // Eighty milliseconds gives many more ticks time to fall due; after Cancel none of them runs
    // the handler.
    orbtest::runEventLoop(80);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(seam.endRequested());
}

} // namespace
