// The vertical-gyro mode window against the emulator.
#include "orbdesk/config/vertical/vertical.h"

#include "common/eeprom/eeprom_walk.h"
#include "common/eeprom/eeprom_commands.h"
#include "common/shell/reply_deadline.h"
#include "platform/qt/mscomm.h"
#include "tests/orbdesk/config/framed_windows.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QRadioButton>
#include <gtest/gtest.h>

using orbisk::ReplyDeadline;
using namespace orbdesk;

using orbisk::MsgBoxResult;
using orbtest::SensorLink;
using orbtest::waitUntil;

namespace {

// Built from eepromReadCheckMessage rather than copied, so the expected prompt follows that
// function's text for a checksum-failed read.
const QString kChecksum = QString::fromLatin1(orbisk::eepromReadCheckMessage(orbisk::EEPROMReadCheck::ChecksumFailed));
// The prompt expected when word 120 holds neither mode value, as with 120=2 in the second test.
const char kOtherState[] = "Orbisk is in state other than Vertical Gyro or Normal!";

// A read counts as finished once the EEPROM walk has stopped and the Set item is enabled again;
// both must hold, since the walk stops before the window re-enables its items.
bool readDone(const Vertical& w)
{
    // Gives up after 5000 ms and returns false, so ASSERT_TRUE(readDone(...)) ends the test
    // instead of hanging.
    return waitUntil([&] { return !w.walk()->running() && w.mnuSet->isEnabled(); }, 5000);
}

} // namespace

// Starts in normal mode, switches to vertical-gyro mode and back, then checks that returning from
// the main window reads both words again.
TEST(VerticalE2E, ShowsNormalThenSetsVerticalGyroAndNormalMode)
{
    SensorLink link;
    // Words 120=1 and 126=100 are the normal-mode values; setting vertical-gyro mode must write 0
    // to both, and normal mode must restore 1 and 100.
    ASSERT_TRUE(link.start({"--set", "120=1", "--set", "126=100"})) << link.sim.error();
    orbtest::FramedWindows windows;
    auto* w = qobject_cast<Vertical*>(windows.open(QStringLiteral("mnuVertical")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(readDone(*w));
    EXPECT_TRUE(w->optNormal->isChecked());
    EXPECT_FALSE(w->optVertical->isChecked());
    // One 0x28 read request per word, 120 and 126, so opening the window costs exactly two.
    EXPECT_EQ(link.sim.requestCount(0x28), 2);
    // A recognised mode is shown only through the radio buttons, with no message box.
    EXPECT_TRUE(link.seam.prompts().isEmpty());

    // While the exchange runs, the chosen item stays checked and the opposite item is disabled, so
    // the two modes cannot be written at once.
    w->mnuSet->trigger();
    EXPECT_TRUE(w->mnuSet->isChecked());
    EXPECT_FALSE(w->mnuRemove->isEnabled());
    // The item unchecks only when the exchange has finished, which makes this the wait for
    // completion.
    ASSERT_TRUE(waitUntil([&] { return !w->mnuSet->isChecked(); }));
    EXPECT_EQ(link.seam.prompts(), QStringList{"Set Vertical Gyro Mode succeeded!"});
    EXPECT_TRUE(link.waitForEepromWord(120, 0));
    EXPECT_TRUE(link.waitForEepromWord(126, 0));
    EXPECT_TRUE(w->optVertical->isChecked());
    EXPECT_FALSE(w->optNormal->isChecked());
    EXPECT_TRUE(w->mnuRemove->isEnabled());
    // A successful exchange leaves the port closed.
    EXPECT_FALSE(w->MSComm1->PortOpen());

    // Clears the recorded prompts so the next comparison sees only the normal-mode message.
    link.seam.clear();
    w->mnuRemove->trigger();
    ASSERT_TRUE(waitUntil([&] { return !w->mnuRemove->isChecked(); }));
    EXPECT_EQ(link.seam.prompts(), QStringList{"Set Normal Mode succeeded!"});
    EXPECT_TRUE(link.waitForEepromWord(120, 1));
    EXPECT_TRUE(link.waitForEepromWord(126, 100));
    EXPECT_TRUE(w->optNormal->isChecked());
    // 1 + 2 + 2: the polled-mode switch is itself a 0x29 write (of 0 to address 132, as the
    // exchange test in the connection tests shows).
    EXPECT_EQ(link.sim.requestCount(0x29), 5);   // the polled-mode switch and two writes each

    // Back from the main window: read again.
    windows.returnFromMain(w);
    // A new read adds two more 0x28 requests to the two from opening, so the count reaches 4.
    ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(0x28) == 4; }));
    ASSERT_TRUE(readDone(*w));
    EXPECT_TRUE(w->optNormal->isChecked());
    // The whole round trip, including the reads and both writes, logs no error.
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// Word 120=2 matches neither mode, so the window warns, and it warns again only on a real
// re-activation.
TEST(VerticalE2E, AnOtherStateIsToldOncePerActivation)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--set", "120=2", "--set", "126=100"})) << link.sim.error();
    orbtest::FramedWindows windows;
    // While the box is open the frame sees it open and close; the test checks that this activation
    // round trip does not bring a second prompt.
    link.seam.whileBoxOpen = [&](const orbtest::ShownBox&) { windows.boxOpensAndCloses(); };
    auto* w = qobject_cast<Vertical*>(windows.open(QStringLiteral("mnuVertical")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(readDone(*w));
    // Runs the event loop a little longer so that any repeated prompt would have time to appear
    // before the count is checked.
    orbtest::runEventLoop(300);
    EXPECT_EQ(link.seam.prompts(), QStringList{kOtherState});
    // With an unknown mode, neither radio button is checked.
    EXPECT_FALSE(w->optNormal->isChecked());
    EXPECT_FALSE(w->optVertical->isChecked());
    EXPECT_EQ(link.sim.requestCount(0x28), 2);

    // Returning from the main window is a real activation: it reads both words again, four
    // requests in all, and warns once more.
    windows.returnFromMain(w);
    ASSERT_TRUE(waitUntil([&] { return link.seam.prompts().size() == 2; }));
    EXPECT_EQ(link.sim.requestCount(0x28), 4);
}

TEST(VerticalE2E, CancelledReadsTellNoModeFromWordsNotRead)
{
    SensorLink link;
    // The sensor is in normal mode, but every read reply fails.
    ASSERT_TRUE(link.start({"--set", "120=1", "--set", "126=100", "--fault", "checksum@0x28"})) << link.sim.error();
    // The window lives on the stack, so Qt must not delete it on close.
    Vertical w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // One Cancel for each failed word read; the two prompts below show that each failure asks
    // separately.
    link.seam.answer(MsgBoxResult::Cancel);
    link.seam.answer(MsgBoxResult::Cancel);
    w.mnuRead_Click();
    ASSERT_TRUE(readDone(w));
    EXPECT_EQ(link.seam.prompts(), (QStringList{kChecksum, kChecksum}));
    // Neither word was read, so no mode may be shown.
    EXPECT_FALSE(w.optVertical->isChecked());
    EXPECT_FALSE(w.optNormal->isChecked());
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// Each case starts a fresh simulator with a fault on the 0x29 write replies and triggers one item.
// Checksum failures name the mode; header or length failures share one message.
TEST(VerticalE2E, WriteRepliesAndASecondChoice)
{
    const struct {
        const char* fault;
        bool vertical;
        const char* message;
    } cases[] = {
        {"checksum:2@0x29", true, "Set Vertical Gyro failed checksum!"},
        {"checksum:2@0x29", false, "Remove Vertical Gyro failed checksum!"},
        {"extra:2@0x29", true, "Return bytes and/or header failed!"},
        {"echo@0x29", false, "Return bytes and/or header failed!"},
    };
    for (const auto& c : cases) {
        SensorLink link;
        ASSERT_TRUE(link.start({"--fault", c.fault})) << link.sim.error();
        Vertical w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // Set writes vertical-gyro mode and Remove writes normal mode.
        QAction* item = c.vertical ? w.mnuSet : w.mnuRemove;
        item->trigger();
        ASSERT_TRUE(waitUntil([&] { return !item->isChecked(); })) << c.fault;
        EXPECT_EQ(link.seam.prompts(), QStringList{c.message}) << c.fault;
        // A failed write leaves both radio buttons unchecked, because the mode on the sensor is
        // then unknown.
        EXPECT_FALSE(w.optVertical->isChecked());
        EXPECT_FALSE(w.optNormal->isChecked());
        // After a failure, the opposite item is enabled again so that the user can choose either
        // mode.
        EXPECT_TRUE((c.vertical ? w.mnuRemove : w.mnuSet)->isEnabled());
    }

    // No reply: the item stays checked until chosen again, which closes the
    // port without a message.
    SensorLink link;
    // The sensor never answers the 0x29 writes, so only the second choice of the item can end the
    // exchange.
    ASSERT_TRUE(link.start({"--fault", "none@0x29"})) << link.sim.error();
    Vertical w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // The fake clock lets the test shift the time that the reply deadline is measured against,
    // without waiting for it.
    orbtest::FakeClock clock;
    w.mnuSet->trigger();
    // The replies' deadline an hour away: the second choice comes first.
    clock.counterOffset -= 3600LL * 1000000000LL;
    orbtest::runEventLoop(300);
    EXPECT_TRUE(w.mnuSet->isChecked());
    EXPECT_TRUE(w.MSComm1->PortOpen());
    // Choosing the checked item again cancels the exchange: it unchecks, re-enables Remove and
    // closes the port, all without a box.
    w.mnuSet->trigger();
    EXPECT_FALSE(w.mnuSet->isChecked());
    EXPECT_TRUE(w.mnuRemove->isEnabled());
    EXPECT_FALSE(w.MSComm1->PortOpen());
    EXPECT_TRUE(link.seam.prompts().isEmpty());
    // Both writes had already gone out and cancelling sends nothing to restore the old words.
    EXPECT_EQ(link.requests().size(), 2);   // the two writes, not undone
}

// Each case moves the fake clock past the reply deadline once both writes are out, then expects
// the failure message and the items restored.
TEST(VerticalE2E, NoAnswerToAModesWritesIsToldAndTheItemsComeBack)
{
    const struct {
        const char* fault;
        bool vertical;
        const char* message;
    } cases[] = {
        {"none@0x29", true, "Set Vertical Gyro Mode failed: the Orbisk did not answer!"},
        {"none@0x29", false, "Set Normal Mode failed: the Orbisk did not answer!"},
        // The first write answered, the second not: judged as the replies.
        {"none+1@0x29", true, "Return bytes and/or header failed!"},
    };
    for (const auto& c : cases) {
        // Labels every failure inside the loop with the case's message.
        SCOPED_TRACE(c.message);
        SensorLink link;
        ASSERT_TRUE(link.start({"--fault", c.fault})) << link.sim.error();
        Vertical w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        orbtest::FakeClock clock;
        QAction* item = c.vertical ? w.mnuSet : w.mnuRemove;
        item->trigger();
        // Waits until both writes have been sent, so the deadline is running before the clock is
        // moved.
        ASSERT_TRUE(waitUntil([&] { return link.sim.requestCount(0x29) == 2; }));
        EXPECT_TRUE(item->isChecked());
        // Two seconds (2 × 10^9 ns) plus kWaitMs converted from milliseconds to nanoseconds (×
        // 10^6), which puts the clock past the reply deadline.
        clock.counterOffset += 2 * 1000000000LL + ReplyDeadline::kWaitMs * 1000000LL;
        ASSERT_TRUE(waitUntil([&] { return !item->isChecked(); }));
        EXPECT_EQ(link.seam.prompts(), QStringList{c.message});
        EXPECT_TRUE((c.vertical ? w.mnuRemove : w.mnuSet)->isEnabled());
        // Each mode uses its own port object: MSComm1 for Set and MSComm2 for Remove.
        EXPECT_FALSE((c.vertical ? w.MSComm1 : w.MSComm2)->PortOpen());
        EXPECT_FALSE(w.optVertical->isChecked());
        EXPECT_FALSE(w.optNormal->isChecked());
        EXPECT_TRUE(link.errorLog().isEmpty());
    }
}
