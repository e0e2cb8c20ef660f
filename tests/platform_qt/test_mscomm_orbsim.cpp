// The serial-port control against the sensor emulator.
#include "platform/qt/app_error.h"
#include "common/shell/communication.h"
#include "tests/common/support/desktop_env.h"
#include "tests/platform_qt/emulator_clock.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "tests/support/orbsim_process.h"

#include <gtest/gtest.h>

namespace {

// A whole Euler reply has exactly 11 bytes, starts with the request's command byte and carries a
// checksum that orb_checksum_ok accepts over all 11 bytes.
bool validEulerReply(const QByteArray& r)
{
    return r.size() == 11 && quint8(r[0]) == ORB_CMD_STAB_EULER &&
           orb_checksum_ok(reinterpret_cast<const unsigned char*>(r.constData()), size_t(r.size()));
}

class MSCommOrbsim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The emulator runs with --no-pacing, so replies need not arrive in line-paced pieces; the
        // paced case below starts it with no arguments.
        ASSERT_TRUE(sim.start(env.portsDir(), 1, {"--no-pacing"})) << sim.error();
        clock.watch(sim.pid());
        comm.setCommPort(1);
        comm.setSettings("38400,n,8,1");
    }
    orbtest::DesktopEnv env;
    orbtest::EmulatorClock clock;   // busy waits count the emulator's idle time only
    orbtest::OrbsimProcess sim;
    MSComm comm;
};

TEST_F(MSCommOrbsim, OneEventForAnElevenByteReplyAtThresholdEleven)
{
    int events = 0;
    QByteArray reply;
    QObject::connect(&comm, &MSComm::OnComm, [&] {
        ++events;
        reply = comm.Input();
    });
    comm.setRThreshold(11);
    comm.setPortOpen(true);
    comm.Output(QByteArray(1, char(ORB_CMD_STAB_EULER)));
    ASSERT_TRUE(orbtest::waitUntil([&] { return events > 0; }, 10000));
    // After the first event the loop runs 150 ms more, so a second event for the same reply would
    // be counted.
    orbtest::runEventLoop(150);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(validEulerReply(reply)) << reply.toHex().constData();
}

TEST(MSCommOrbsimPaced, RepliesInPiecesRaiseOneEventEach)
{
    // Paced, the emulator delivers a reply in pieces as a line does; the
    // threshold holds each reply together.
    orbtest::DesktopEnv env;
    orbtest::OrbsimProcess sim;
    ASSERT_TRUE(sim.start(env.portsDir(), 1, {})) << sim.error();
    MSComm comm;
    comm.setCommPort(1);
    comm.setSettings("38400,n,8,1");
    const QByteArray request(1, char(ORB_CMD_STAB_EULER));
    int events = 0;
    int valid = 0;
    QObject::connect(&comm, &MSComm::OnComm, [&] {
        ++events;
        if (validEulerReply(comm.Input())) ++valid;
        // Each handler sends the next request itself, so the replies come one after another;
        // stopping at 20 leaves the emulator idle once the count is reached.
        if (events < 20) comm.Output(request);
    });
    comm.setRThreshold(11);
    comm.setPortOpen(true);
    comm.Output(request);
    ASSERT_TRUE(orbtest::waitUntil([&] { return events == 20; }, 5000)) << events;
    orbtest::runEventLoop(50);
    EXPECT_EQ(events, 20);
    EXPECT_EQ(valid, 20);
}

TEST_F(MSCommOrbsim, ReplyIsReadAfterOutputAndABusyWait)
{
    comm.setPortOpen(true);
    comm.Output(QByteArray(1, char(ORB_CMD_STAB_EULER)));
    // No event loop runs here, since WaitMilliseconds is a busy wait, so the reply must already be
    // waiting when Input is called.
    Communication::WaitMilliseconds(100);
    const QByteArray reply = comm.Input();
    EXPECT_TRUE(validEulerReply(reply)) << reply.toHex().constData();
}

TEST_F(MSCommOrbsim, SecondControlOnTheSamePortIsRefused)
{
    comm.setPortOpen(true);
    MSComm second;
    second.setCommPort(1);
    second.setSettings("38400,n,8,1");
    try {
        // A second control opening the same COM number must throw AppError with PortAlreadyOpen
        // and stay closed.
        second.setPortOpen(true);
        FAIL() << "second open succeeded";
    } catch (const orbisk::AppError& e) {
        EXPECT_EQ(e.number(), orbisk::ErrorNumber::PortAlreadyOpen);
    }
    EXPECT_FALSE(second.PortOpen());
}

TEST_F(MSCommOrbsim, OutputWhileClosedRaisesPortNotOpen)
{
    comm.setPortOpen(true);
    comm.setPortOpen(false);
    try {
        comm.Output(QByteArray(1, char(ORB_CMD_STAB_EULER)));
        FAIL() << "Output on a closed port succeeded";
    } catch (const orbisk::AppError& e) {
        // 8018 is PortNotOpen. Opening and closing first shows that a closed port refuses Output,
        // not only one never opened.
        EXPECT_EQ(e.number(), 8018);
    }
}

TEST_F(MSCommOrbsim, WrongLineSpeedGetsNoAnswer)
{
    // Only the line speed differs from SetUp's 38400, and 150 ms is longer than the 100 ms wait
    // that finds a reply at 38400.
    comm.setSettings("19200,n,8,1");
    comm.setPortOpen(true);
    comm.Output(QByteArray(1, char(ORB_CMD_STAB_EULER)));
    Communication::WaitMilliseconds(150);
    EXPECT_EQ(comm.InBufferCount(), 0);
}

} // namespace
