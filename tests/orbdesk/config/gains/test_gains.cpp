// The system-gains window against the emulator.
#include "orbdesk/config/gains/gains.h"
#include "orbdesk/config/register_calibration.h"
#include "orbdesk/shell/main/main_window.h"
#include "common/shell/shared_state.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "protocol/orbisk_protocol.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbisk::MsgBoxResult;
using orbtest::SensorLink;
using orbtest::waitUntil;

namespace {

// The exact texts the window prompts when a read or write ends; tests wait on them.
const QString kReadDone = QStringLiteral("Read process has completed!");
const QString kWriteDone = QStringLiteral("Write process has completed!");
const QString kReadCancelled = QStringLiteral("Read process was cancelled!");
const QString kWriteCancelled = QStringLiteral("Write process was cancelled!");
// Appended to every error message that offers Retry and Cancel.
const QString kTail = QStringLiteral(" Click Retry to attempt re-read or Cancel to skip over.");

class GainsTest : public ::testing::Test {
protected:
    // The window starts reading when it is created, so the link must be up first. WA_DeleteOnClose
    // frees it on close, and the QPointer then turns null.
    bool start(const std::vector<std::string>& extra = {})
    {
        if (!link.start(extra)) return false;
        w = new Gains;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return true;
    }
    void TearDown() override
    {
        // Skipped when the window was already deleted, as the QPointer is null then.
        if (w) w->close();
    }
    bool waitForPrompt(const QString& text, int timeoutMs = 5000)
    {
        return waitUntil([&] { return link.seam.prompts().contains(text); }, timeoutMs);
    }
    QList<double> fields() const
    {
        return {w->NumEdit124->Value(), w->NumEdit126->Value(), w->NumEdit128->Value()};
    }
    // After any exchange the window must be fully back: both timers stopped, port closed, progress
    // reset to "Progress", and no busy cursor. Write is enabled only after a read that succeeded.
    void expectIdle(bool writeEnabled) const
    {
        EXPECT_FALSE(w->TimerRead->Enabled());
        EXPECT_FALSE(w->TimerWrite->Enabled());
        EXPECT_FALSE(w->MSComm1->PortOpen());
        EXPECT_TRUE(w->mnuRead->isEnabled());
        EXPECT_EQ(w->mnuWrite->isEnabled(), writeEnabled);
        EXPECT_EQ(w->PBar->value(), 0);
        EXPECT_EQ(w->fraPB->title(), QStringLiteral("Progress"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Counts the requests whose first byte is cmd.
    int requests(unsigned cmd) const
    {
        int n = 0;
        for (const QByteArray& r : link.requests())
            if (!r.isEmpty() && quint8(r[0]) == cmd) ++n;
        return n;
    }

    SensorLink link;
    QPointer<Gains> w;
};

} // namespace

TEST(GainsRequest, WordsHighByteFirst)
{
    // 0x24, then each word high byte first: 1000 is 03E8, 2000 is 07D0 and 65535 is FFFF.
    EXPECT_EQ(Gains::SetGainsRequest(1000, 2000, 65535), QByteArray::fromHex("2403E807D0FFFF"));
    EXPECT_EQ(Gains::SetGainsRequest(0, 256, 1), QByteArray::fromHex("24000001000001"));
}

TEST_F(GainsTest, ShowsTheSensorsGainsAndWritesNewOnes)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(w->fraPB->title(), QStringLiteral("Reading"));
    EXPECT_FALSE(w->mnuWrite->isEnabled());
    ASSERT_TRUE(waitForPrompt(kReadDone));
    // The emulator's initial gains as shown after the first read.
    EXPECT_EQ(fields(), (QList<double>{40, 100, 10}));
    expectIdle(true);

    link.seam.clear();
    w->NumEdit124->setValue(1000);
    w->NumEdit126->setValue(2000);
    w->NumEdit128->setValue(65535);
    w->mnuWrite->trigger();
    EXPECT_EQ(w->fraPB->title(), QStringLiteral("Writing"));
    EXPECT_FALSE(w->fraGain->isEnabled());
    ASSERT_TRUE(waitForPrompt(kWriteDone));
    EXPECT_EQ(link.requests().last(), QByteArray::fromHex("2403E807D0FFFF"));
    expectIdle(true);

    // The sensor holds them now: a new read shows them.
    link.seam.clear();
    w->mnuRead->trigger();
    // A read clears the fields as soon as it starts, before any reply arrives.
    EXPECT_EQ(fields(), (QList<double>{0, 0, 0}));
    ASSERT_TRUE(waitForPrompt(kReadDone));
    EXPECT_EQ(fields(), (QList<double>{1000, 2000, 65535}));
    EXPECT_EQ(link.seam.prompts(), QStringList{kReadDone});
}

TEST_F(GainsTest, ACancelledReadSaysSoAndKeepsWriteDisabled)
{
    ASSERT_TRUE(start({"--fault", "checksum@0x25"}));
    // Answers are queued before they are needed: Retry for the first box, then Cancel for the
    // second.
    link.seam.answer(MsgBoxResult::Retry);
    link.seam.answer(MsgBoxResult::Cancel);
    ASSERT_TRUE(waitForPrompt(kReadCancelled, 8000));
    EXPECT_EQ(link.seam.prompts(), (QStringList{QStringLiteral("Checksum failed!") + kTail,
                                                QStringLiteral("Checksum failed!") + kTail, kReadCancelled}));
    EXPECT_EQ(link.seam.boxes()[0].buttons, orbisk::MsgBoxButtons::RetryCancel);
    // One request for the first try and one for the retry.
    EXPECT_EQ(requests(ORB_CMD_READ_GAINS), 2);
    EXPECT_EQ(fields(), (QList<double>{0, 0, 0}));
    expectIdle(false);
    w->mnuWrite->trigger();
    orbtest::runEventLoop(200);
    // With no good read, triggering Write sends no set request.
    EXPECT_EQ(requests(ORB_CMD_SET_GAINS), 0);
}

TEST_F(GainsTest, ACancelledWriteSaysSo)
{
    ASSERT_TRUE(start({"--fault", "checksum@0x24"}));
    ASSERT_TRUE(waitForPrompt(kReadDone));
    link.seam.clear();
    link.seam.answer(MsgBoxResult::Cancel);
    w->mnuWrite->trigger();
    ASSERT_TRUE(waitForPrompt(kWriteCancelled));
    EXPECT_EQ(link.seam.prompts(), (QStringList{QStringLiteral("Checksum failed!") + kTail, kWriteCancelled}));
    expectIdle(true);
}

TEST_F(GainsTest, ASilentSensorGetsTheWindowsOwnRetryAndCancel)
{
    ASSERT_TRUE(start({"--silent"}));
    // Boxes stay open a while as a user reads them: no tick asks again meanwhile.
    link.seam.holdBoxesMs = 2500;
    link.seam.answer(MsgBoxResult::Retry);
    link.seam.answer(MsgBoxResult::Cancel);
    ASSERT_TRUE(waitForPrompt(kReadCancelled, 12000));
    const QString silent = QStringLiteral("The Orbisk did not answer!") + kTail;
    EXPECT_EQ(link.seam.prompts(), (QStringList{silent, silent, kReadCancelled}));
    EXPECT_EQ(link.seam.mostOpenBoxes(), 1);
    // A silent sensor is handled as a prompt only and adds nothing to the error log.
    EXPECT_TRUE(link.errorLog().isEmpty());
    expectIdle(false);
}

TEST(GainsReplies, NoReplyIsToldApartFromAReplyOfTheWrongLength)
{
    const struct {
        const char* fault;
        bool write;
        const char* message;
    } cases[] = {
        {"short@0x25", false, "Packet length is <> 11 bytes!"},
        {"none@0x25", false, "The Orbisk did not answer!"},
        {"short@0x24", true, "Packet length is <> 5 bytes!"},
        {"none@0x24", true, "The Orbisk did not answer!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SensorLink link;
        ASSERT_TRUE(link.start({"--fault", c.fault})) << link.sim.error();
        const auto prompted = [&](const QString& text) {
            return waitUntil([&] { return link.seam.prompts().contains(text); }, 5000);
        };
        // A read starts as the window is built, so its Cancel must be queued before construction.
        if (!c.write) link.seam.answer(MsgBoxResult::Cancel);
        Gains w;
        // The window lives on the stack here, so close must not delete it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        if (c.write) {
            ASSERT_TRUE(prompted(kReadDone));
            link.seam.clear();
            link.seam.answer(MsgBoxResult::Cancel);
            w.mnuWrite->trigger();
        }
        const QString end = c.write ? kWriteCancelled : kReadCancelled;
        ASSERT_TRUE(prompted(end)) << link.seam.prompts().join("\n").toStdString();
        EXPECT_EQ(link.seam.prompts(), (QStringList{QString::fromLatin1(c.message) + kTail, end}));
        EXPECT_TRUE(link.errorLog().isEmpty());
        w.close();
    }
}

TEST_F(GainsTest, AWrongHeaderIsReportedBeforeTheLength)
{
    // The reply carries both a wrong header and extra bytes; only the header message is shown
    // first.
    ASSERT_TRUE(start({"--fault", "echo@0x25", "--fault", "extra@0x25"}));
    link.seam.answer(MsgBoxResult::Cancel);
    ASSERT_TRUE(waitForPrompt(kReadCancelled));
    EXPECT_EQ(link.seam.prompts().first(), QStringLiteral("Header is not 0x25!") + kTail);
}

TEST(GainsItem, OpensFromToolsAndReadsOnlyWhenCreated)
{
    SensorLink link;
    ASSERT_TRUE(link.start());
    Main main;
    registerCalibrationWindows(main);
    main.mnuTools->setEnabled(true);
    main.mnuGains->trigger();
    auto* w = qobject_cast<Gains*>(main.openWindow(QStringLiteral("mnuGains")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitUntil([&] { return link.seam.prompts().contains(kReadDone); }));
    // Chosen again: the polled-mode switch and the open window to the front; no new read.
    main.mnuGains->trigger();
    QApplication::setActiveWindow(&main);
    QApplication::setActiveWindow(w);
    orbtest::runEventLoop(1500);
    EXPECT_EQ(main.openWindow(QStringLiteral("mnuGains")), w);
    int reads = 0;
    for (const QByteArray& r : link.requests())
        if (r == QByteArray(1, char(ORB_CMD_READ_GAINS))) ++reads;
    EXPECT_EQ(reads, 1);
    w->close();
}
