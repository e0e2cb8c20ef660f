// The emulator driven in-process on a real pseudo-terminal with a clock the
// test steps, so pacing and streaming are checked exactly and fast.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

#include "emulator/emulator.h"
#include "protocol/orbisk_protocol.h"
#include "tests/emulator/port_client.h"
#include "tests/support/tempdir.h"

using namespace orbsim;
using orbtest::Bytes;
using orbtest::PortClient;
using orbtest::word;

namespace {

class InProcess : public ::testing::Test {
protected:
    void SetUp() override { clock.set(10.0); }

    bool startWith(Config c)
    {
        c.portDir = dir.path();
        c.com = 1;
        emu = std::make_unique<Emulator>(c, clock);
        std::string error;
        if (!emu->start(&error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return client.open(emu->linkPath()) && settle();
    }

    // Lets the emulator see what the client did (the pty hands bytes over
    // asynchronously).
    bool settle()
    {
        emu->waitInput(0.2);
        usleep(2000);
        emu->service();
        return true;
    }

    void sendAndSettle(const Bytes &b)
    {
        ASSERT_TRUE(client.send(b));
        settle();
    }

    void at(double t)
    {
        clock.set(t);
        emu->service();
    }

    orbtest::TempDir dir{"orbsim-inproc"};
    ManualClock clock;
    std::unique_ptr<Emulator> emu;
    PortClient client;
};

} // namespace

TEST_F(InProcess, RepliesLeaveAtTheWireTimeOfRequestAndReply)
{
    ASSERT_TRUE(startWith(Config{}));
    const double bt = 10.0 / 38400;
    sendAndSettle({0x0E});
    // The request takes one byte time to arrive, the reply eleven more.
    const double end = 10.0 + 12 * bt;
    EXPECT_GE(emu->nextWake(), 10.0 + 2 * bt);
    EXPECT_LE(emu->nextWake(), end);
    at(end - 2 * bt);
    EXPECT_EQ(client.read(11, 50).size(), 9u);
    at(end - 1e-6);
    EXPECT_EQ(client.read(11, 50).size(), 1u);
    at(end);
    EXPECT_EQ(client.read(11, 100).size(), 1u);
    EXPECT_EQ(emu->nextWake(), std::numeric_limits<double>::infinity());

    // Requests sent together arrive one byte time apart, and a reply waits
    // for the line to be free: 0xF0's reply ends 6 byte times after the
    // send, 0xF1's 5 later.
    sendAndSettle({0xF0, 0xF1});
    const double start = clock.now();
    at(start + 6 * bt);
    EXPECT_EQ(client.read(10, 100).size(), 5u);
    at(start + 11 * bt - 1e-6);
    EXPECT_EQ(client.read(10, 100).size(), 4u);
    at(start + 11 * bt);
    EXPECT_EQ(client.read(10, 100).size(), 1u);
}

TEST_F(InProcess, WithoutPacingRepliesGoAtOnce)
{
    Config c;
    c.pacing = false;
    ASSERT_TRUE(startWith(c));
    sendAndSettle({0x01});
    EXPECT_EQ(client.read(23, 200).size(), 23u);
}

TEST_F(InProcess, StreamsOneReplyPerCalculationCycleUntilWord132IsZero)
{
    ASSERT_TRUE(startWith(Config{}));
    sendAndSettle({0x29, ORB_GUARD_A, 0, 132, 0, 0x0E, ORB_GUARD_B});
    const double tick = 0.0065536;
    double t = clock.now();
    for (int i = 0; i < 60; ++i) at(t += tick / 3);
    Bytes got = client.read(7 + 20 * 11, 300);
    ASSERT_GE(got.size(), 7u + 18 * 11);
    ASSERT_EQ(got[0], 0x29);
    std::vector<unsigned> ticks;
    for (size_t i = 7; i + 11 <= got.size(); i += 11) {
        Bytes r(got.begin() + static_cast<long>(i), got.begin() + static_cast<long>(i) + 11);
        ASSERT_EQ(r[0], 0x0E);
        ASSERT_TRUE(orbtest::checksumOk(r));
        ticks.push_back(word(r, 7));
    }
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ((ticks[i] - ticks[i - 1]) & 0xFFFF, 1u);

    // It keeps answering requests meanwhile, and stops when 132 is written 0.
    sendAndSettle({0x29, ORB_GUARD_A, 0, 132, 0, 0, ORB_GUARD_B});
    for (int i = 0; i < 30; ++i) at(t += tick / 3);
    client.drain();
    for (int i = 0; i < 30; ++i) at(t += tick / 3);
    EXPECT_TRUE(client.read(1, 50).empty());
}

TEST_F(InProcess, StreamingAtLowRatesIsPacedByTheLine)
{
    Config c;
    c.baud = 19200;
    ASSERT_TRUE(startWith(c));
    ASSERT_TRUE(client.setSpeed(19200));
    settle();
    // 23 bytes take 12 ms at 19200, longer than one 6.55 ms cycle: every
    // other cycle is skipped.
    sendAndSettle({0x29, ORB_GUARD_A, 0, 132, 0, 0x01, ORB_GUARD_B});
    double t = clock.now();
    const double tick = 0.0065536;
    for (int i = 0; i < 3 * 40; ++i) at(t += tick / 3);
    Bytes got = client.readUntilQuiet(30);
    ASSERT_GT(got.size(), 7u);
    size_t replies = (got.size() - 7) / 23;
    EXPECT_GE(replies, 18u);
    EXPECT_LE(replies, 21u);
}

TEST_F(InProcess, AnswersOnlyAtItsRateAndPowerCycleTakesWord44)
{
    ASSERT_TRUE(startWith(Config{}));
    ASSERT_TRUE(client.setSpeed(19200));
    sendAndSettle({0xF0});
    at(clock.now() + 0.1);
    EXPECT_TRUE(client.read(1, 30).empty());

    ASSERT_TRUE(client.setSpeed(38400));
    sendAndSettle({0x29, ORB_GUARD_A, 0, ORB_ADDR_BAUD, 0, ORB_BAUD_CODE_19200, ORB_GUARD_B});
    at(clock.now() + 0.1);
    EXPECT_EQ(client.read(7, 100).size(), 7u);
    // The new code waits for the next power-up.
    sendAndSettle({0xF0});
    at(clock.now() + 0.1);
    EXPECT_EQ(client.read(5, 100).size(), 5u);

    emu->powerCycle();
    EXPECT_EQ(emu->rate(), 19200);
    sendAndSettle({0xF0});
    at(clock.now() + 0.1);
    EXPECT_TRUE(client.read(1, 30).empty());
    ASSERT_TRUE(client.setSpeed(19200));
    sendAndSettle({0xF0});
    at(clock.now() + 0.1);
    EXPECT_EQ(client.read(5, 100).size(), 5u);
}

TEST_F(InProcess, ReplyInFlightIsLostWhenThePortCloses)
{
    ASSERT_TRUE(startWith(Config{}));
    sendAndSettle({0x0C});
    EXPECT_EQ(emu->clients(), 1);
    client.close();
    settle();
    EXPECT_EQ(emu->clients(), 0);
    // Had it kept the reply, it would go out now, to the new client.
    ASSERT_TRUE(client.open(emu->linkPath()));
    settle();
    at(clock.now() + 0.1);
    EXPECT_TRUE(client.read(1, 30).empty());

    // Also when the port is closed and opened again before the emulator
    // looks.
    sendAndSettle({0x0C});
    client.close();
    ASSERT_TRUE(client.open(emu->linkPath()));
    settle();
    EXPECT_EQ(emu->clients(), 1);
    at(clock.now() + 0.1);
    EXPECT_TRUE(client.read(1, 30).empty());
}

TEST_F(InProcess, ControlFileChangesWordsFaultsAndStillWhileRunning)
{
    Config c;
    c.pacing = false;
    c.controlFile = dir.file("control");
    ASSERT_TRUE(startWith(c));
    sendAndSettle({0x07});
    EXPECT_EQ(word(client.read(7, 200), 1), 9830u);

    std::string tmp = dir.file("control.new");
    orbtest::writeFile(tmp, "words 0x07 1234\nfault checksum@0xF0\nticks 65535\n");
    ASSERT_EQ(rename(tmp.c_str(), c.controlFile.c_str()), 0);
    sendAndSettle({0x07});
    Bytes r = client.read(7, 200);
    EXPECT_EQ(word(r, 1), 1234u);
    EXPECT_EQ(word(r, 3), 65535u);
    sendAndSettle({0xF0});
    EXPECT_FALSE(orbtest::checksumOk(client.read(5, 200)));

    // A broken file leaves the settings as they were; removing it restores
    // the command line's.
    orbtest::writeFile(tmp, "words 0x07\n");
    ASSERT_EQ(rename(tmp.c_str(), c.controlFile.c_str()), 0);
    sendAndSettle({0x07});
    EXPECT_EQ(word(client.read(7, 200), 1), 1234u);
    unlink(c.controlFile.c_str());
    sendAndSettle({0x07});
    EXPECT_EQ(word(client.read(7, 200), 1), 9830u);
}

TEST_F(InProcess, RequestSpanningACloseAndReopenIsAnswered)
{
    // RS-232: the gap of 50 ms runs only while the port is open.
    ASSERT_TRUE(startWith(Config{}));
    sendAndSettle({0x08});
    client.close();
    settle();
    at(clock.now() + 2.0);
    ASSERT_TRUE(client.open(emu->linkPath()));
    settle();
    at(clock.now() + 0.04);
    sendAndSettle({130});
    at(clock.now() + 0.1);
    EXPECT_EQ(client.read(2, 100), (Bytes{0x27, 0x10}));
}

TEST_F(InProcess, NetworkPacesElevenBitsAByteAndHoldsAPartialRequestForASecond)
{
    Config c;
    c.network = {1, 2};
    ASSERT_TRUE(startWith(c));
    const double bt = 11.0 / 38400;
    sendAndSettle({0xE1});
    const double end = 10.0 + 12 * bt;
    at(end - 1e-6);
    EXPECT_EQ(client.read(11, 50).size(), 10u);
    at(end);
    EXPECT_EQ(client.read(11, 100).size(), 1u);

    // A short read whose second byte follows a close, a long closed spell
    // and a reopen is answered...
    sendAndSettle({0x82});
    client.close();
    settle();
    at(clock.now() + 5.0);
    ASSERT_TRUE(client.open(emu->linkPath()));
    settle();
    at(clock.now() + 0.9);
    sendAndSettle({134});
    at(clock.now() + 0.1);
    EXPECT_EQ(word(client.read(2, 100), 0), 2102u);
    // ... but one left alone on an open line for over a second is dropped,
    // and the next byte starts a new request.
    sendAndSettle({0x82});
    at(clock.now() + 1.01);
    sendAndSettle({0xE2});
    at(clock.now() + 0.1);
    Bytes r = client.read(11, 100);
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[0], 0x0E);
}
