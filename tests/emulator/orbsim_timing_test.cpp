// The orbsim program's timing seen through its port in real time: pacing at
// the wire time, the continuous-mode stream, split and late replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "protocol/orbisk_protocol.h"
#include "tests/support/orbsim_process.h"
#include "tests/emulator/port_client.h"
#include "tests/support/tempdir.h"

using orbtest::Bytes;
using orbtest::checksumOk;
using orbtest::OrbsimProcess;
using orbtest::PortClient;
using orbtest::word;
using Clock = std::chrono::steady_clock;

namespace {

const uint8_t A = ORB_GUARD_A, B = ORB_GUARD_B;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

class Timing : public ::testing::Test {
protected:
    bool start(const std::vector<std::string> &extra = {})
    {
        if (!sim.start(dir.path(), 1, extra)) {
            ADD_FAILURE() << sim.error();
            return false;
        }
        return client.open(sim.devicePath(), 38400);
    }

    // Splits a received stream into frames of `length` bytes starting with `code`.
    static std::vector<Bytes> frames(const Bytes &in, uint8_t code, size_t length)
    {
        std::vector<Bytes> out;
        size_t i = 0;
        while (i + length <= in.size()) {
            Bytes f(in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i + length));
            if (f[0] == code && checksumOk(f)) {
                out.push_back(f);
                i += length;
            } else {
                ++i;
            }
        }
        return out;
    }

    orbtest::TempDir dir{"orbsim-timing"};
    OrbsimProcess sim;
    PortClient client;
};

} // namespace

TEST_F(Timing, ExchangesTakeTheWireTimeAt38400)
{
    ASSERT_TRUE(start());
    struct Case {
        Bytes request;
        size_t reply;
    };
    // One exchange at a time: the typical exchange (the median, so that a
    // moment of load on the machine does not count) lasts the wire time of
    // request and reply. Never faster than the wire holds tightly; the upper
    // bound is loose, since a loaded machine delays wake-ups.
    for (const Case &c : {Case{{0x0C}, 31}, Case{{0x0E}, 11}, Case{{0x28, 0, 130}, 7}}) {
        SCOPED_TRACE(orbtest::hex(c.request));
        std::vector<double> took;
        for (int i = 0; i < 41; ++i) {
            auto t0 = Clock::now();
            ASSERT_TRUE(client.send(c.request));
            ASSERT_EQ(client.read(c.reply, 1000).size(), c.reply);
            took.push_back(secondsSince(t0));
        }
        std::sort(took.begin(), took.end());
        double median = took[took.size() / 2];
        double wire = static_cast<double>(c.request.size() + c.reply) * 10.0 / 38400.0;
        EXPECT_GE(median, 0.8 * wire);
        EXPECT_LE(median, 3 * wire);
    }
    // Requests sent together: the replies come back to back at the line's pace.
    Bytes burst(20, 0x0C);
    auto t0 = Clock::now();
    ASSERT_TRUE(client.send(burst));
    ASSERT_EQ(client.read(20 * 31, 3000).size(), 20u * 31);
    double wire = (20 + 20 * 31) * 10.0 / 38400.0;
    double took = secondsSince(t0);
    EXPECT_GE(took, 0.8 * wire);
    EXPECT_LE(took, 2 * wire);
}

namespace {

// Judges a stream by the ticks word of its replies: never two replies in
// one cycle, in order, and the ticks going at the cycle against the clock.
// A reply cannot come before its cycle, and whenever the emulator gets a
// processor in time it comes right after it, so the earliest replies of the
// first and of the last quarter of the stream give the rate, whatever a busy
// machine does to the replies in between.
struct StreamSeen {
    std::vector<unsigned> ticks;
    std::vector<double> arrival;   // seconds

    std::string describe() const
    {
        std::string out;
        for (size_t i = 0; i < ticks.size(); ++i)
            out += std::to_string(ticks[i]) + "@" + std::to_string(arrival[i]).substr(0, 6) + " ";
        return out;
    }
};

StreamSeen collectStream(PortClient &client, double seconds)
{
    StreamSeen seen;
    Bytes pending;
    const auto t0 = Clock::now();
    while (secondsSince(t0) < seconds) {
        Bytes more = client.read(4096, 20);
        const double now = secondsSince(t0);
        pending.insert(pending.end(), more.begin(), more.end());
        size_t i = 0;
        while (i + 11 <= pending.size()) {
            Bytes f(pending.begin() + static_cast<long>(i), pending.begin() + static_cast<long>(i + 11));
            if (f[0] == 0x0E && checksumOk(f)) {
                seen.ticks.push_back(word(f, 7));
                seen.arrival.push_back(now);
                i += 11;
            } else {
                ++i;
            }
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(i));
    }
    return seen;
}

void expectStreamAtCycle(const StreamSeen &s, double cycle)
{
    SCOPED_TRACE("seen (ticks@s): " + s.describe());
    ASSERT_GE(s.ticks.size(), 8u);
    std::vector<double> cycleTime;   // each reply's cycle, counted from the first
    double t = 0;
    for (size_t i = 0; i < s.ticks.size(); ++i) {
        if (i > 0) {
            const unsigned step = (s.ticks[i] - s.ticks[i - 1]) & 0xFFFF;
            EXPECT_GE(step, 1u) << "two replies in one cycle, at " << i;
            EXPECT_LT(step, 32768u) << "ticks went back, at " << i;
            t += step * cycle;
        }
        cycleTime.push_back(t);
    }
    const size_t quarter = s.ticks.size() / 4;
    auto earliest = [&](size_t from, size_t to) {
        double best = 1e9;
        for (size_t i = from; i < to; ++i) best = std::min(best, s.arrival[i] - cycleTime[i]);
        return best;
    };
    const double early = earliest(0, quarter);
    const double late = earliest(s.ticks.size() - quarter, s.ticks.size());
    // A cycle 20 % off moves the late replies by a fifth of the span.
    const double span = cycleTime.back();
    EXPECT_NEAR(late - early, 0.0, 0.2 * span) << "span " << span << " s by the ticks";
}

} // namespace

TEST_F(Timing, ContinuousModeStreamsAtTheCalculationCycleAndStopsOnZero)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(client.send({0x29, A, 0, 132, 0, 0x0E, B}));
    Bytes got = client.read(7, 1000);
    ASSERT_EQ(got.size(), 7u);
    ASSERT_EQ(got[0], 0x29);
    expectStreamAtCycle(collectStream(client, 1.0), 0.0065536);

    // Ten times the cycle: each reply still one tick on, ten times as long apart.
    ASSERT_TRUE(client.send({0x29, A, 0, ORB_ADDR_TIMER_TICKS_INTERVAL, 0, 10, B}));
    client.read(4096, 100);
    expectStreamAtCycle(collectStream(client, 1.5), 0.065536);

    // Writing 0 stops it: after the write's reply the line goes quiet.
    ASSERT_TRUE(client.send({0x29, A, 0, 132, 0, 0, B}));
    Bytes tail = client.readUntilQuiet(150, 2000);
    ASSERT_FALSE(frames(tail, 0x29, 7).empty());
    EXPECT_TRUE(client.readUntilQuiet(200).empty());
}

TEST_F(Timing, SplitReplyHasAGapLongerThan50ms)
{
    ASSERT_TRUE(start({"--fault", "split"}));
    ASSERT_TRUE(client.send({0x0E}));
    Bytes first = client.read(5, 1000);
    ASSERT_EQ(first.size(), 5u);
    auto t0 = Clock::now();
    Bytes rest = client.read(6, 1000);
    double gap = secondsSince(t0);
    ASSERT_EQ(rest.size(), 6u);
    EXPECT_GT(gap, 0.06);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_TRUE(checksumOk(first));
}

TEST_F(Timing, LateReplyComesAfterItsDelay)
{
    ASSERT_TRUE(start({"--fault", "late", "--late-ms", "300"}));
    auto t0 = Clock::now();
    ASSERT_TRUE(client.send({0xF0}));
    EXPECT_TRUE(client.read(5, 200).empty());
    Bytes r = client.read(5, 1000);
    double took = secondsSince(t0);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_GE(took, 0.3);
    EXPECT_TRUE(checksumOk(r));
}
