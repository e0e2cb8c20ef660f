// The detection's scan logic against a scripted RS-485 network: which ports
// open, which nodes answer at which rate, and what each of them answers.
#include "orbnet/nodes/detection.h"
#include "tests/orbnet/support/scripted_network.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace orbnet;

namespace {

using orbtest::node;
using orbtest::ScriptedNetwork;
using orbtest::ScriptedNode;

// What the search showed of its progress.
struct RecordedProgress : DetectionProgress {
    std::vector<int> ports, addresses;
    void ShowPort(int port) override { ports.push_back(port); }
    void ShowAddress(int address) override { addresses.push_back(address); }
};

std::vector<std::int16_t> serials(const NodeTables& t)
{
    std::vector<std::int16_t> s;
    for (int a = 1; a <= 15; ++a) s.push_back(t.SerialNumbers[a]);
    return s;
}

// After every search: the port is closed, every open had its close, and the
// line was never used out of turn.
void expectLineLeftClosed(const ScriptedNetwork& net)
{
    EXPECT_FALSE(net.isOpen());
    EXPECT_EQ(net.opens, net.closes);
    EXPECT_FALSE(net.misuse);
}

TEST(NetworkDetection, TextsAsTheUserReadsThem)
{
    EXPECT_EQ(FoundText(1, "19200"), "Orbisk RS-485 Network found on Comm 1 at Baud Rate 19200!");
    EXPECT_STREQ(NotFoundText, "Orbisk RS-485 Network not found on Comm 1-16!");
    EXPECT_STREQ(NotDetectedText,
                 "A Orbisk RS-485 network has NOT been detected!\r\n"
                 "Insure your hardware is properly configured and try again.");
}

TEST(NetworkDetection, ReplyWords)
{
    EXPECT_EQ(ReplyWord(0x01, 0x2C), 300);
    EXPECT_EQ(ReplyWord(0xFF, 0xFF), 0);
    EXPECT_EQ(ReplyWord(0xFF, 0xFE), 65534);
    EXPECT_EQ(ReplyWord(0x7F, 0xFF), 32767);
    EXPECT_EQ(ReplyWord(0x00, 0x00), 0);
}

TEST(NetworkDetection, ThreeNodesFoundAndOkListsThemAscending)
{
    ScriptedNetwork net;
    net.add(1, 19200, 12, node(1300, 3100, 2000, 4000, 1500));
    net.add(1, 19200, 2, node(1021, 3100, 2001, 4001, 1501));
    net.add(1, 19200, 9, node(1187, 3002, 0xFFFF, 4002, 1502));

    NetworkDetection d;
    const DetectOutcome out = d.AutoDetect(net);
    EXPECT_TRUE(out.found);
    EXPECT_EQ(out.message, "Orbisk RS-485 Network found on Comm 1 at Baud Rate 19200!");
    EXPECT_EQ(out.port, 1);
    EXPECT_EQ(out.baud, "19200");
    EXPECT_EQ(d.DetectedPort(), 1);
    EXPECT_EQ(d.DetectedBaud(), "19200");
    EXPECT_EQ(net.scans, (std::vector<std::pair<int, int>>{{1, 19200}}));
    expectLineLeftClosed(net);

    const NodeTables& t = d.Tables();
    EXPECT_EQ(serials(t), (std::vector<std::int16_t>{0, 1021, 0, 0, 0, 0, 0, 0, 1187, 0, 0, 1300, 0, 0, 0}));
    EXPECT_EQ(t.GyroGainScales[2], 2001);
    EXPECT_EQ(t.GyroGainScales[9], 0);   // 0xFF 0xFF reads as 0
    EXPECT_EQ(t.AccelGainScales[12], 4000);
    EXPECT_EQ(t.MagGainScales[9], 1502);

    NetworkState state;
    ASSERT_TRUE(d.Commit(state));
    EXPECT_EQ(state.ActiveNodes.addresses(), (std::vector<std::int16_t>{2, 9, 12}));
    EXPECT_EQ(state.ActiveNodes.at(1), 2);
    EXPECT_EQ(state.ActiveNodes.at(3), 12);
    EXPECT_EQ(state.Nodes.SerialNumbers[12], 1300);
    EXPECT_EQ(state.Nodes.AccelGainScales[2], 4001);
}

TEST(NetworkDetection, SearchOrderStopsAtTheFirstRateThatFindsANode)
{
    // Ports 1 and 2 open but hold no network; node 7 answers on port 3 at 38400.
    ScriptedNetwork net;
    net.ports = {1, 2};
    net.add(3, 38400, 7, node(555));

    NetworkDetection d;
    RecordedProgress progress;
    const DetectOutcome out = d.AutoDetect(net, &progress);
    EXPECT_EQ(out.message, "Orbisk RS-485 Network found on Comm 3 at Baud Rate 38400!");
    EXPECT_EQ(net.scans, (std::vector<std::pair<int, int>>{{1, 19200}, {1, 38400}, {1, 115200},
                                                           {2, 19200}, {2, 38400}, {2, 115200},
                                                           {3, 19200}, {3, 38400}}));
    EXPECT_EQ(progress.ports, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(progress.addresses.size(), 8u * 15u);   // every address of every scan
    EXPECT_EQ(progress.addresses.back(), 15);
    expectLineLeftClosed(net);
    NetworkState state;
    ASSERT_TRUE(d.Commit(state));
    EXPECT_EQ(state.ActiveNodes.addresses(), (std::vector<std::int16_t>{7}));
}

// Scans that end with nothing found: a node that stops answering, a serial
// number that does not fit, a port that cannot be switched. None of them may
// leave a node behind for OK, whatever a later rate finds.
TEST(NetworkDetection, AFailedScanLeavesNoPhantomNodes)
{
    struct Case {
        const char* name;
        int missingAddress;   // byte address the bad node does not answer; 0 = answers all
        int badSerial;        // serial word of the bad node
        bool failSwitch;      // the 19200 scan cannot switch parity
    };
    const Case cases[] = {
        {"no firmware word", 198, 1500, false},
        {"no gyro gain scale", 130, 1500, false},
        {"no accelerometer gain scale", 230, 1500, false},
        {"no magnetometer gain scale", 232, 1500, false},
        {"serial number above 32767", 0, 32768, false},
        {"serial number 0xFFFE", 0, 0xFFFE, false},
        {"parity switch fails", 0, 1500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 19200: a good node at 2, then the bad node at 5 ends the scan.
        ScriptedNetwork net;
        net.add(1, 19200, 2, node(1021));
        ScriptedNode bad = node(c.badSerial);
        if (c.missingAddress) bad.replies.erase(c.missingAddress);
        net.add(1, 19200, 5, bad);
        if (c.failSwitch) net.failSwitch.insert({1, 19200});

        // Alone on the line, the search finds nothing and OK takes nothing.
        NetworkDetection d;
        const DetectOutcome none = d.AutoDetect(net);
        EXPECT_FALSE(none.found);
        EXPECT_EQ(none.message, NotFoundText);
        EXPECT_EQ(d.DetectedPort(), 0);
        EXPECT_EQ(d.DetectedBaud(), "");
        EXPECT_FALSE(d.Tables().AnyNodeFound());
        expectLineLeftClosed(net);
        NetworkState state;
        EXPECT_FALSE(d.Commit(state));
        EXPECT_EQ(state.ActiveNodes.count(), 0);

        // With node 9 at 38400 the search goes on and finds only node 9.
        net.add(1, 38400, 9, node(1187));
        const DetectOutcome found = d.AutoDetect(net);
        EXPECT_EQ(found.message, "Orbisk RS-485 Network found on Comm 1 at Baud Rate 38400!");
        ASSERT_TRUE(d.Commit(state));
        EXPECT_EQ(state.ActiveNodes.addresses(), (std::vector<std::int16_t>{9}));
        EXPECT_EQ(serials(state.Nodes), (std::vector<std::int16_t>{0, 0, 0, 0, 0, 0, 0, 0, 1187, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(state.Nodes.GyroGainScales[2], 0);
        expectLineLeftClosed(net);
    }
}

TEST(NetworkDetection, SerialNumber0xFFFFIsFoundButNotListed)
{
    ScriptedNetwork net;
    net.add(1, 19200, 4, node(0xFFFF));

    NetworkDetection d;
    const DetectOutcome out = d.AutoDetect(net);
    EXPECT_TRUE(out.found);
    EXPECT_EQ(out.message, "Orbisk RS-485 Network found on Comm 1 at Baud Rate 19200!");
    EXPECT_EQ(d.Tables().SerialNumbers[4], 0);
    EXPECT_EQ(d.Tables().GyroGainScales[4], 2000);
    EXPECT_TRUE(d.Tables().NodeAddresses().empty());

    NetworkState state;
    state.ActiveNodes = NodeList({3});
    state.Nodes.SerialNumbers[3] = 700;
    EXPECT_FALSE(d.Commit(state));   // the window then says NotDetectedText
    EXPECT_EQ(state.ActiveNodes.addresses(), (std::vector<std::int16_t>{3}));
    EXPECT_EQ(state.Nodes.SerialNumbers[3], 700);
}

TEST(NetworkDetection, NoPortsGivesNotFound)
{
    ScriptedNetwork net;
    NetworkDetection d;
    RecordedProgress progress;
    const DetectOutcome out = d.AutoDetect(net, &progress);
    EXPECT_FALSE(out.found);
    EXPECT_EQ(out.message, "Orbisk RS-485 Network not found on Comm 1-16!");
    EXPECT_TRUE(net.scans.empty());   // a port that does not open costs no scan
    ASSERT_EQ(progress.ports.size(), 16u);
    EXPECT_EQ(progress.ports.front(), 1);
    EXPECT_EQ(progress.ports.back(), 16);
    EXPECT_FALSE(d.Commit(*std::make_unique<NetworkState>()));
}

TEST(NetworkDetection, PresenceNeedsExactlyTwoBytes)
{
    ScriptedNetwork net;
    ScriptedNode three = node(1400);
    three.replies[134] = {0x05, 0x78, 0x00};   // three bytes: no node here
    net.add(1, 19200, 3, three);
    ScriptedNode longWords = node(1401);
    longWords.replies[130] = {0x07, 0xD0, 0x11};   // further words: the first two bytes count
    net.add(1, 19200, 6, longWords);
    ScriptedNode one = node(1402);
    one.replies[134] = {0x05};
    net.add(1, 19200, 8, one);

    NetworkDetection d;
    ASSERT_TRUE(d.AutoDetect(net).found);
    EXPECT_EQ(d.Tables().NodeAddresses(), (std::vector<std::int16_t>{6}));
    EXPECT_EQ(d.Tables().GyroGainScales[6], 2000);
}

// A new search starts from empty tables: nodes of an earlier search that are
// not there any more are gone.
TEST(NetworkDetection, EverySearchStartsFromEmptyTables)
{
    ScriptedNetwork net;
    net.add(1, 19200, 2, node(1021));
    NetworkDetection d;
    ASSERT_TRUE(d.AutoDetect(net).found);
    net.nodes.clear();
    EXPECT_FALSE(d.AutoDetect(net).found);
    EXPECT_FALSE(d.Tables().AnyNodeFound());
}

TEST(NetworkDetection, ScanWaitsAreThePlannedOnes)
{
    EXPECT_EQ(ScanWaitMilliseconds(0), 7500);
    for (int n : {1, 3, 15}) {
        SCOPED_TRACE(n);
        ScriptedNetwork net;
        for (int a = 1; a <= n; ++a) net.add(1, 19200, a, node(1000 + a));
        NetworkDetection d;
        ASSERT_TRUE(d.ScanNetwork(net, 1, 19200));
        EXPECT_EQ(net.waitedMs, ScanWaitMilliseconds(n));
        EXPECT_EQ(net.waitedMs, (15 - n) * 500 + n * 2500);
    }
}

TEST(NodeTables, AddressesOutsideOneToFifteenAreRefused)
{
    NodeTables t;
    EXPECT_THROW(t.SerialNumbers[0], std::out_of_range);
    EXPECT_THROW(t.MagGainScales[16], std::out_of_range);
    t.SerialNumbers[15] = 12;
    EXPECT_EQ(t.NodeAddresses(), (std::vector<std::int16_t>{15}));
    NodeList list({2, 9});
    EXPECT_THROW(list.at(0), std::out_of_range);
    EXPECT_THROW(list.at(3), std::out_of_range);
}

} // namespace
