// The operating-mode dialog: writes EEPROM word 132 and reports what the
// sensor answered.
#include "common/shell/communication.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "orbdesk/shell/dialogs/set_mode.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace orbdesk;

using orbtest::SensorLink;
using orbtest::modeWrite;

namespace {

// This message appears whenever the mode write is not confirmed, whether the sensor answers badly
// or the port cannot be opened.
const char kFailed[] = "The Mode Command failed to write to the Orbisk!";

// Whether the bytes hold a whole reply of the command with a good checksum.
bool holdsRecord(const QByteArray& in, unsigned char command)
{
    // Slides a window of the command's reply length over each offset; with 20 bytes and n = 10,
    // offsets 0 to 10 are tried, and a match needs the command byte first and a valid checksum
    // over the window.
    const int n = orb_reply_length(command);
    for (int i = 0; i + n <= in.size(); ++i) {
        // Read as unsigned so that bytes of 0x80 and above compare correctly with the command.
        const auto* p = reinterpret_cast<const unsigned char*>(in.constData()) + i;
        if (p[0] == command && orb_checksum_ok(p, size_t(n))) return true;
    }
    return false;
}

} // namespace

TEST(SetModeE2E, ContinuousModeIsWrittenAndStreamsUntilPolledModeIsWrittenAgain)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    SetMode d;
    d.show();
    d.optQCV->setChecked(true);
    d.cmdOK->click();

    EXPECT_EQ(link.seam.prompts(),
              QStringList{"The Orbisk is now operating in CONTINUOUS Quaternions and Comp Vectors mode!"});
    // The only box is titled "Orbisk" and has just an OK button.
    EXPECT_EQ(link.seam.boxes().value(0).title, "Orbisk");
    EXPECT_EQ(link.seam.boxes().value(0).buttons, orbisk::MsgBoxButtons::OKOnly);
    // A confirmed write accepts and hides the dialog and closes its port.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.MSComm1->PortOpen());
    EXPECT_EQ(link.requests().value(0), modeWrite(0x12));
    EXPECT_EQ(link.eepromWord(ORB_ADDR_CONTINUOUS_MODE), 0x12);
    // The wait ends at the first whole, checksummed 0x12 record; the check is repeated on the
    // result so that a return without one fails.
    const QByteArray streamed = orbtest::listenUntil([](const QByteArray& in) { return holdsRecord(in, 0x12); });
    EXPECT_TRUE(holdsRecord(streamed, 0x12));

    // The main window's switch before the next Display view writes 0; the
    // switch does not wait for the sensor to take it.
    orbtest::runPolledModeSwitch();
    EXPECT_TRUE(link.waitForEepromWord(ORB_ADDR_CONTINUOUS_MODE, 0));
    // After the word returns to 0, 150 ms with no bytes shows that the streaming has ended.
    EXPECT_EQ(orbtest::listen(150), QByteArray());
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// Each row is a radio-button member, the code it writes to word 132 and its mode name, which is
// null for Polled.
TEST(SetModeE2E, EachOptionWritesItsCodeAndNamesItsMode)
{
    const struct {
        QRadioButton* SetMode::*option;
        unsigned char code;
        const char* name;  // null: polled
    } cases[] = {
        {&SetMode::optRSB, 0x01, "Raw Sensor Bits"},
        {&SetMode::optGSV, 0x02, "Gyro-Stabilized Vectors"},
        {&SetMode::optIV, 0x03, "Instantaneous Vectors"},
        {&SetMode::optGSQ, 0x05, "Gyro-Stabilized Quaternions"},
        {&SetMode::optIQ, 0x04, "Instantaneous Quaternions"},
        {&SetMode::optGSM, 0x0B, "Gyro-Stabilized Orientation Matrix"},
        {&SetMode::optIM, 0x0A, "Instantaneous Orientation Matrix"},
        {&SetMode::optGSEA, 0x0E, "Gyro-Stabilized Euler Angles"},
        {&SetMode::optIEA, 0x0D, "Instantaneous Euler Angles"},
        {&SetMode::optQIV, 0x0C, "Quaternions and Instant Vectors"},
        {&SetMode::optQCV, 0x12, "Quaternions and Comp Vectors"},
        {&SetMode::optAAV, 0x31, "Euler Angles, Accels and Vectors"},
        {&SetMode::optPolled, 0x00, nullptr},
    };
    // One emulator serves every case, so each case must leave the sensor polled for the next one.
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Clearing the seam keeps only this case's message boxes.
        link.seam.clear();
        SetMode d;
        // A new dialog starts with Polled checked, so checking the option is the only change.
        ASSERT_TRUE(d.optPolled->isChecked());
        (d.*c.option)->setChecked(true);
        EXPECT_EQ((d.*c.option)->text(), c.name ? c.name : "Polled");
        // OK is clicked without showing the dialog; the write happens all the same.
        d.cmdOK_Click();
        // The newest request must be this case's mode write.
        EXPECT_EQ(link.requests().value(link.requests().size() - 1), modeWrite(c.code));
        EXPECT_EQ(link.eepromWord(ORB_ADDR_CONTINUOUS_MODE), c.code);
        const QString want = c.name ? QString("The Orbisk is now operating in CONTINUOUS ") + c.name + " mode!"
                                    : QString("The Orbisk is now operating in POLLED mode!");
        EXPECT_EQ(link.seam.prompts(), QStringList{want});
        if (c.name) {
            EXPECT_EQ(d.ModeName, c.name);
        }
        // The switch back to 0 makes each case start from polled mode; if it does not take, the
        // loop stops.
        orbtest::runPolledModeSwitch();
        ASSERT_TRUE(link.waitForEepromWord(ORB_ADDR_CONTINUOUS_MODE, 0));
    }
    EXPECT_TRUE(link.errorLog().isEmpty());
}

// Each case starts its own emulator with a different fault on 0x29 or no answer at all; the dialog
// still closes as Accepted, with only the failure message.
TEST(SetModeE2E, AWriteTheSensorDidNotConfirmGivesTheFailureMessage)
{
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"silent sensor", {"--silent"}},
        {"bad checksum", {"--fault", "checksum@0x29"}},
        {"wrong echo", {"--fault", "echo@0x29"}},
        {"a byte short", {"--fault", "short@0x29"}},
        {"reply too late", {"--fault", "late@0x29", "--late-ms", "1500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SensorLink link;
        ASSERT_TRUE(link.start(c.args)) << link.sim.error();
        SetMode d;
        d.show();
        d.optGSEA->setChecked(true);
        d.cmdOK_Click();
        EXPECT_EQ(link.seam.prompts(), QStringList{kFailed});
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.MSComm1->PortOpen());
        EXPECT_TRUE(link.errorLog().isEmpty());
    }
}

// A 250 ms delay is still accepted, whereas the 1500 ms delay above gives the failure message.
TEST(SetModeE2E, AReplySlowerThanUsualStillConfirmsTheWrite)
{
    SensorLink link;
    ASSERT_TRUE(link.start({"--fault", "late@0x29", "--late-ms", "250"})) << link.sim.error();
    SetMode d;
    d.optPolled->setChecked(true);
    d.cmdOK_Click();
    EXPECT_EQ(link.seam.prompts(), QStringList{"The Orbisk is now operating in POLLED mode!"});
}

// The port is opened first by another holder, so the dialog's own open fails.
TEST(SetModeE2E, APortHeldElsewhereIsLoggedAndGivesTheFailureMessage)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    MSComm holder;
    Communication::OpenCommPort(holder, QStringLiteral("Vectors"));
    ASSERT_TRUE(holder.PortOpen());

    SetMode d;
    d.show();
    d.optPolled->setChecked(true);
    d.cmdOK_Click();
    // Two boxes: the error report first, then the failure message, with the error logged against
    // SetMode and no request sent.
    ASSERT_EQ(link.seam.boxes().size(), 2);
    EXPECT_TRUE(link.seam.prompts()[0].startsWith("The error shown below has occurred!"));
    EXPECT_EQ(link.seam.prompts()[1], kFailed);
    EXPECT_TRUE(link.errorLog().contains("Source: OpenCommPort\r\nScreen: SetMode\r\n"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(link.requests().isEmpty());
}

TEST(SetModeE2E, CancelWritesNothing)
{
    SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    SetMode d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "Set Continuous/Polled Mode");
    EXPECT_EQ(d.Frame1->title(), "Select");
    EXPECT_EQ(d.Label1->text(), "Continuous Mode");
    EXPECT_EQ(d.Label2->text(), "Polled Mode");
    EXPECT_EQ(d.cmdOK->text(), "OK");
    EXPECT_EQ(d.cmdCancel->text(), "Cancel");
    d.optRSB->setChecked(true);
    d.cmdCancel->click();
    // The event loop runs briefly so that any write triggered late would still show.
    orbtest::runEventLoop(100);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(link.requests().isEmpty());
    EXPECT_TRUE(link.seam.boxes().isEmpty());
    // -1 here, with no write having reached the emulator.
    EXPECT_EQ(link.eepromWord(ORB_ADDR_CONTINUOUS_MODE), -1);
}
