// Tare runs against a port the test answers itself, with short timer ticks.
#include "protocol/orbisk_protocol.h"
#include "tests/common/support/pty_port.h"
#include "common/shell/shared_state.h"
#include "tests/orbdesk/dialogs/tare_fixture.h"
#include "platform/qt/timer.h"

#include <gtest/gtest.h>

using namespace orbdesk;

using orbtest::TareWindow;

namespace {

// Builds the five-byte reply: the echo, then the word and the test word laid out by orb_put_word;
// the initializer zero-fills the bytes after the echo.
QByteArray tareReply(unsigned char echo, unsigned word, unsigned test)
{
    unsigned char r[5] = {echo};
    orb_put_word(r + 1, word);
    orb_put_word(r + 3, test);
    return QByteArray(reinterpret_cast<const char*>(r), 5);
}

class TareReplies : public ::testing::Test, protected orbtest::PtyLink {
protected:
    TareReplies() : PtyLink(7) {}
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        // 40 ms ticks keep the runs short.
        main.runs->TimerTare->setInterval(kTickMs);
        main.runs->TimerRemove->setInterval(kTickMs);
    }
    // Ticks seen so far, by the bar.
    int bar() const { return main.runs->progress() ? main.runs->progress()->PBar->value() : -1; }
    // Sends what the sensor says and runs the tick that reads it: the timer
    // waits until the bytes are in the port, so no tick takes a part of them.
    void answer(const QByteArray& bytes)
    {
        // The timer is off while the bytes arrive, so no tick reads half of them.
        main.runs->TimerTare->setEnabled(false);
        pty.send(bytes);
        ASSERT_TRUE(orbtest::waitUntil([&] { return main.port->InBufferCount() >= bytes.size(); }, 10000));
        // One tick is run by hand on the complete bytes.
        main.runs->TimerTare_Timer();
        // The timer is re-enabled only if the run is still checked, since this tick may have ended
        // it.
        if (main.runs->tareChecked()) main.runs->TimerTare->setEnabled(true);
    }

    static constexpr int kTickMs = 40;
    TareWindow main;
};

} // namespace

TEST_F(TareReplies, OnlyTheCommandsFiveByteReplyWithItsTestWordEndsTheRun)
{
    const struct {
        const char* what;
        QList<QByteArray> pieces;  // sent one tick apart
        bool ends;
    } cases[] = {
        {"good reply", {tareReply(0x0F, 0x1234, 0x0F + 0x1234)}, true},
        {"good reply, word zero", {tareReply(0x0F, 0, 0x0F)}, true},
        {"test word good only modulo 65536", {tareReply(0x0F, 0xFFF8, (0x0F + 0xFFF8) & 0xFFFF)}, false},
        {"stray byte after it", {tareReply(0x0F, 0x1234, 0x0F + 0x1234) + QByteArray(1, '\0')}, false},
        {"twin's echo", {tareReply(0x11, 0x1234, 0x11 + 0x1234)}, false},
        {"test word off by one", {tareReply(0x0F, 0x1234, 0x0F + 0x1235)}, false},
        {"four bytes", {tareReply(0x0F, 0x1234, 0x0F + 0x1234).left(4)}, false},
        {"split over two ticks",
         {tareReply(0x0F, 0x1234, 0x0F + 0x1234).left(3), tareReply(0x0F, 0x1234, 0x0F + 0x1234).mid(3)},
         false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seam.clear();
        // Each case starts a new run; 11 bytes are the 7-byte polled write followed by the 4-byte
        // request.
        main.runs->mnuTare_Click();
        ASSERT_TRUE(main.runs->tareChecked());
        ASSERT_EQ(receiveBytes(11), orbtest::polledModeWrite() + TareRuns::request(ORB_CMD_TARE));
        for (const QByteArray& piece : c.pieces) answer(piece);
        // A few more ticks, for a wrong success to show.
        const int seen = bar();
        // Waits for two more bar steps or a box, whichever comes first.
        orbtest::waitUntil([&] { return bar() >= seen + 2 || !seam.boxes().isEmpty(); }, 10000);
        if (c.ends) {
            EXPECT_EQ(seam.prompts(), QStringList{"Tare Cooordinate System succeeded!"});
            EXPECT_FALSE(main.runs->tareChecked());
            EXPECT_FALSE(main.runs->TimerTare->Enabled());
            EXPECT_FALSE(main.port->PortOpen());
        } else {
            EXPECT_TRUE(seam.boxes().isEmpty());
            EXPECT_TRUE(main.runs->tareChecked());
            EXPECT_TRUE(main.port->PortOpen());
            // A run that did not end is stopped by a second click, which sends the 7-byte polled
            // write again.
            main.runs->mnuTare_Click();
            EXPECT_EQ(seam.prompts(), QStringList{"Tare Cooordinate System stopped by user!"});
            EXPECT_EQ(receiveBytes(7), orbtest::polledModeWrite());
        }
        // In both branches every item is enabled again and the Progress window is gone.
        EXPECT_TRUE(main.disabledNow().isEmpty());
        EXPECT_EQ(main.runs->progress(), nullptr);
    }
    EXPECT_TRUE(env.errorLog().isEmpty());
}

TEST_F(TareReplies, TheBarCyclesThroughOneToNineAndTheRequestIsNotRepeated)
{
    main.runs->mnuRemove_Click();
    ASSERT_EQ(receiveBytes(11), orbtest::polledModeWrite() + TareRuns::request(ORB_CMD_REMOVE_TARE));
    QList<int> values;
    QObject::connect(main.runs->progress()->PBar, &QProgressBar::valueChanged, [&](int v) { values << v; });
    // Thirteen bar values cover one full cycle plus three steps of the next.
    ASSERT_TRUE(orbtest::waitUntil([&] { return values.size() >= 13; }, 10000));
    // 10 shows for an instant only, then 1 again.
    EXPECT_EQ(values.mid(0, 13), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3}));
    // Nothing more reaches the port, so the request is sent only once per run.
    EXPECT_EQ(pty.receive(50), QByteArray());
    main.runs->mnuRemove_Click();
}

TEST_F(TareReplies, ATickWhosePortHasGoneShowsOneBoxAtATime)
{
    main.runs->mnuTare_Click();
    ASSERT_TRUE(main.runs->TimerTare->Enabled());
    receiveBytes(11);
    // The port goes from under the run: every tick now fails.
    main.port->setPortOpen(false);
    // Each box stays open for ten ticks across the 35-tick wait, so ticks arrive while a box is
    // still showing.
    seam.holdBoxesMs = 10 * kTickMs;
    orbtest::runEventLoop(35 * kTickMs);
    EXPECT_EQ(seam.mostOpenBoxes(), 1);
    // The run goes on: after each box the next tick fails again.
    EXPECT_GE(seam.boxes().size(), 2);
    EXPECT_TRUE(main.runs->TimerTare->Enabled());
    const QString log = QString::fromLatin1(env.errorLog());
    // Each box matches exactly one logged error from the tick.
    EXPECT_EQ(log.count("Source: TimerTare_Timer\r\n"), seam.boxes().size());
    EXPECT_TRUE(log.contains("Number: 8018\r\nSource: TimerTare_Timer\r\n"));

    // Once boxes close at once, two ticks let pending ones finish before the run is stopped.
    seam.holdBoxesMs = 0;
    orbtest::runEventLoop(2 * kTickMs);
    seam.clear();
    main.runs->mnuTare_Click();
    EXPECT_EQ(seam.prompts(), QStringList{"Tare Cooordinate System stopped by user!"});
    EXPECT_FALSE(main.runs->TimerTare->Enabled());
}

TEST_F(TareReplies, AStartThatCannotOpenThePortLeavesTheRunForTheNextClickToStop)
{
    orbisk::shared().CurrentCommPort = 9;  // no such port
    main.runs->mnuTare_Click();
    const QString log = QString::fromLatin1(env.errorLog());
    // A failed open logs two errors, one from the port open and one from the click.
    EXPECT_TRUE(log.contains("Source: OpenCommPort\r\nScreen: Main\r\n"));
    EXPECT_TRUE(log.contains("Number: 8018\r\nSource: mnuTare_Click\r\n"));
    EXPECT_TRUE(main.runs->tareChecked());
    EXPECT_EQ(main.disabledNow(), orbtest::disabledDuringRun("mnuRemove"));
    ASSERT_NE(main.runs->progress(), nullptr);
    EXPECT_TRUE(main.runs->progress()->isVisible());
    // The run stays checked, its items disabled and the Progress window shown, but the timer never
    // starts.
    EXPECT_FALSE(main.runs->TimerTare->Enabled());

    seam.clear();
    // The next click still stops the run in the usual way.
    main.runs->mnuTare_Click();
    EXPECT_EQ(seam.prompts().last(), "Tare Cooordinate System stopped by user!");
    EXPECT_FALSE(main.runs->tareChecked());
    EXPECT_TRUE(main.disabledNow().isEmpty());
    EXPECT_EQ(main.runs->progress(), nullptr);
}
