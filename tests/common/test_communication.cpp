// The port helpers of the module Communication.
#include "common/shell/communication.h"
#include "tests/common/support/desktop_env.h"
#include "platform/qt/mscomm.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using orbisk::shared;

namespace {

// Each test gets fresh folders, a pseudo-terminal standing in for COM3, a seam that records
// message boxes, and shared settings that point the program at COM3 at 115200. A test that changes
// those shared values keeps the change only until the next SetUp.
class PortHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        ASSERT_TRUE(pty.ok());
        shared().CurrentCommPort = 3;
        shared().CurrentCommSettings = "115200,n,8,1";
    }
    // The error log is read as Latin-1 so that its CRLF-separated entries can be searched as a
    // QString.
    QString log() const { return QString::fromLatin1(env.errorLog()); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 3};
};

TEST_F(PortHelpers, OpenTakesTheProgramsPortAndSettings)
{
    MSComm comm;
    comm.setInputLen(5);
    Communication::OpenCommPort(comm, "Vectors");
    ASSERT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.CommPort(), 3);
    EXPECT_EQ(comm.Settings(), "115200,n,8,1");
    // The input length of 5 set before opening is expected to be 0 once the port is open.
    EXPECT_EQ(comm.InputLen(), 0);
    // The pseudo-terminal's own line settings show that the speed reached the device, not just the
    // control.
    const termios t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(PortHelpers, OpenLeavesAnOpenControlAlone)
{
    MSComm comm;
    Communication::OpenCommPort(comm, "Vectors");
    comm.setInputLen(7);
    shared().CurrentCommPort = 1;
    shared().CurrentCommSettings = "19200,n,8,1";
    Communication::OpenCommPort(comm, "Vectors");
    EXPECT_TRUE(comm.PortOpen());
    // The second call has other shared settings, yet the open control keeps its port, settings and
    // input length.
    EXPECT_EQ(comm.CommPort(), 3);
    EXPECT_EQ(comm.Settings(), "115200,n,8,1");
    EXPECT_EQ(comm.InputLen(), 7);
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(PortHelpers, FailedOpenIsLoggedWithTheWindowNameAndNotPassedOn)
{
    struct Case {
        int port;
        const char* settings;
        int number;
    };
    // Both bad settings strings are expected to log number 380, and a missing COM9 to log 8002.
    // Each case expects one box and no exception.
    const Case cases[] = {
        {3, "0", 380},               // settings written by the EEPROM map for an unknown code
        {3, "", 380},
        {9, "38400,n,8,1", 8002},    // no such port
    };
    for (const Case& c : cases) {
        seam.clear();
        // Only the log text added by this case is searched, so an entry left by an earlier case
        // cannot satisfy it.
        const int before = log().size();
        shared().CurrentCommPort = qint16(c.port);
        shared().CurrentCommSettings = c.settings;
        MSComm comm;
        EXPECT_NO_THROW(Communication::OpenCommPort(comm, "Vectors"));
        EXPECT_FALSE(comm.PortOpen());
        EXPECT_EQ(seam.boxes().size(), 1) << c.settings;
        EXPECT_TRUE(log().mid(before).contains(
            QString("Number: %1\r\nSource: OpenCommPort\r\nScreen: Vectors\r\n").arg(c.number)))
            << log().mid(before).toStdString();
    }
}

TEST_F(PortHelpers, PortHeldByAnotherWindowIsLoggedOnce)
{
    QObject angles;
    angles.setObjectName("Angles");
    MSComm holder, second;
    Communication::OpenCommPort(holder, "Vectors");
    ASSERT_TRUE(holder.PortOpen());
    // This overload takes a QObject, and its object name, Angles, is expected as the screen in the
    // log entry.
    Communication::OpenCommPort(second, &angles);
    EXPECT_FALSE(second.PortOpen());
    EXPECT_EQ(second.CommPort(), 3) << "the port number may already be set";
    EXPECT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(log().count("Source: OpenCommPort\r\nScreen: Angles\r\n"), 1);
    EXPECT_TRUE(log().contains("Number: 8005\r\n"));
}

TEST_F(PortHelpers, CloseClosesAnOpenControlAndIgnoresAClosedOne)
{
    MSComm comm;
    Communication::CloseCommPort(comm, "Vectors");
    EXPECT_TRUE(seam.boxes().isEmpty());
    Communication::OpenCommPort(comm, "Vectors");
    ASSERT_TRUE(comm.PortOpen());
    Communication::CloseCommPort(comm, "Vectors");
    EXPECT_FALSE(comm.PortOpen());
    Communication::CloseCommPort(comm, "Vectors");
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_TRUE(env.errorLog().isEmpty());
}

TEST(WordConversions, SignedAndUnsigned)
{
    // The expected pairs: values from 32768 up have 65536 taken off, so 65535 gives -1 and 70000
    // gives 4464, while other values pass through. The reverse adds 65536 to negatives, so -0.5
    // gives 65535.5.
    const double toSigned[][2] = {{0, 0}, {32767, 32767}, {32768, -32768}, {65535, -1}, {70000, 4464}, {-3, -3}};
    for (const auto& c : toSigned) EXPECT_EQ(Communication::UnsignedToSigned(c[0]), c[1]) << c[0];
    const double toUnsigned[][2] = {{-1, 65535}, {-32768, 32768}, {0, 0}, {-0.5, 65535.5}, {40000, 40000}};
    for (const auto& c : toUnsigned) EXPECT_EQ(Communication::SignedToUnsigned(c[0]), c[1]) << c[0];
}

TEST(WaitMilliseconds, BlocksEverythingForTheTimeAsked)
{
    bool ran = false;
    // A zero-delay timer queued before the wait must not fire during it, which shows the wait runs
    // no events.
    QTimer::singleShot(0, [&] { ran = true; });
    QElapsedTimer t;
    t.start();
    Communication::WaitMilliseconds(100);
    EXPECT_GE(t.elapsed(), 100);
    EXPECT_FALSE(ran) << "no event runs during the wait";
    orbtest::runEventLoop(10);
    EXPECT_TRUE(ran);

    // 0 or less returns at once: with the counter standing still, any real
    // wait would never end.
    orbtest::FakeClock still;
    still.freezeCounter = true;
    Communication::WaitMilliseconds(0);
    Communication::WaitMilliseconds(-5);
}

TEST(WaitMilliseconds, EndsNormallyAfterAnyUptime)
{
    // A 32-bit millisecond tick count overflows its signed range after about
    // 25 days and wraps after 49.7; the wait must end normally across both
    // and long after.
    orbtest::FakeClock clock;
    const qint64 perMs = clock.frequency / 1000;
    // Uptimes 30 ms short of 2^31 and 2^32 ms make the 60 ms wait cross each wrap; the third is
    // 400 days.
    for (qint64 uptimeMs : {(qint64(1) << 31) - 30, (qint64(1) << 32) - 30, qint64(400) * 24 * 3600 * 1000}) {
        // Shifts the fake counter by the difference between the wanted uptime, in counter ticks,
        // and the counter's present reading.
        clock.counterOffset = uptimeMs * perMs - orbisk::Clock().counterNow();
        QElapsedTimer t;
        t.start();
        EXPECT_NO_THROW(Communication::WaitMilliseconds(60));
        EXPECT_GE(t.elapsed(), 60) << uptimeMs;
    }
}

} // namespace
