// orbsim --network as orbnet meets it: addressed requests, the short EEPROM
// forms, per-node EEPROM, faults and power cycles. Unpaced, so these stay
// fast; the 11-bit pacing is checked in-process (emulator_test.cpp).
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "protocol/orbisk_protocol.h"
#include "tests/emulator/port_client.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

using orbtest::Bytes;
using orbtest::checksumOk;
using orbtest::OrbsimProcess;
using orbtest::PortClient;
using orbtest::word;

namespace {

const uint8_t A = ORB_GUARD_A, B = ORB_GUARD_B;

uint8_t req(unsigned code, unsigned node) { return static_cast<uint8_t>(orb_net_request_byte(code, node)); }

class Network : public ::testing::Test {
protected:
    bool start(const std::string &nodes, std::vector<std::string> extra = {})
    {
        extra.insert(extra.begin(), {"--network", nodes, "--no-pacing"});
        if (!sim.start(dir.path(), 1, extra)) {
            ADD_FAILURE() << sim.error();
            return false;
        }
        return client.open(sim.devicePath());
    }

    // The short EEPROM read as orbnet makes it: the first byte, a parity
    // switch by closing and reopening the port, the address byte.
    Bytes shortRead(unsigned node, unsigned address, int pauseMs = 0)
    {
        if (!client.send({req(ORB_CMD_EEPROM_READ_SHORT, node)})) return {};
        client.close();
        if (pauseMs) usleep(static_cast<useconds_t>(pauseMs) * 1000);
        if (!client.open(sim.devicePath())) return {};
        return client.exchange({static_cast<uint8_t>(address)}, 2);
    }

    // The word a node holds, or -1 when it gave no two-byte answer.
    long shortWord(unsigned node, unsigned address)
    {
        Bytes r = shortRead(node, address);
        return r.size() == 2 ? static_cast<long>(word(r, 0)) : -1;
    }

    bool hangUpAndWait()
    {
        sim.signal(SIGHUP);
        // The power cycle is done once the log says so.
        for (int i = 0; i < 500; ++i) {
            if (orbtest::readFile(dir.file("log")).find("power cycle") != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }

    orbtest::TempDir dir{"orbsim-net"};
    OrbsimProcess sim;
    PortClient client;
};

} // namespace

TEST_F(Network, EachCommandAnsweredByTheAddressedNodeAloneWithThePlainCode)
{
    ASSERT_TRUE(start("1,2,4,6,9,15"));
    const unsigned nodes[] = {1, 2, 4, 6, 9, 15};
    for (unsigned code = 1; code <= 14; ++code) {
        if (code == ORB_CMD_EEPROM_READ_SHORT || code == ORB_CMD_EEPROM_WRITE_SHORT) continue;
        size_t length = static_cast<size_t>(orb_net_reply_length(code));
        for (unsigned node : nodes) {
            SCOPED_TRACE("code " + std::to_string(code) + " node " + std::to_string(node));
            Bytes r = client.exchange({req(code, node)}, length);
            ASSERT_EQ(r.size(), length);
            EXPECT_EQ(r[0], code);
            EXPECT_TRUE(checksumOk(r));
        }
        // An address with no node: silence.
        EXPECT_TRUE(client.silentAfter({req(code, 5)}, 40)) << code;
    }
    // 0x12 is raw bits of node 2 (23 bytes), not the RS-232 31-byte reply.
    EXPECT_EQ(client.exchange({0x12}, 23).size(), 23u);
    // Node 15's Euler angles (0xEF), node 1's temperature (0x71), node 9's
    // quaternion (0x59, echo 0x05).
    EXPECT_EQ(client.exchange({0xEF}, 11)[0], 0x0E);
    EXPECT_EQ(client.exchange({0x71}, 7)[0], 0x07);
    EXPECT_EQ(client.exchange({0x59}, 13)[0], 0x05);
    // Codes 0 and 15 are never answered, by any node.
    for (uint8_t b : {0x01, 0x02, 0x00, 0xF1, 0xF4, 0xFF}) EXPECT_TRUE(client.silentAfter({b}, 40)) << int(b);
    // Each node has its own attitude.
    Bytes one = client.exchange({req(14, 1)}, 11), two = client.exchange({req(14, 2)}, 11);
    EXPECT_NE(Bytes(one.begin() + 1, one.begin() + 7), Bytes(two.begin() + 1, two.begin() + 7));
}

// A node's values landing in another node's columns must show: nodes 1 and 4
// answer different data words for every data code, held still (as the view
// tests run them) or moving.
TEST_F(Network, Nodes1And4AnswerDifferentDataWordsForEveryDataCode)
{
    const unsigned codes[] = {1, 2, 3, 4, 5, 7, 10, 11, 12, 13, 14};
    for (bool still : {true, false}) {
        SCOPED_TRACE(still ? "still" : "moving");
        ASSERT_TRUE(start("1,4", still ? std::vector<std::string>{"--still"} : std::vector<std::string>{}));
        for (unsigned code : codes) {
            const size_t length = static_cast<size_t>(orb_net_reply_length(code));
            const Bytes one = client.exchange({req(code, 1)}, length), four = client.exchange({req(code, 4)}, length);
            ASSERT_EQ(one.size(), length) << code;
            ASSERT_EQ(four.size(), length) << code;
            // The data words: after the echo, before the ticks and checksum.
            const Bytes wordsOne(one.begin() + 1, one.end() - 4), wordsFour(four.begin() + 1, four.end() - 4);
            EXPECT_NE(wordsOne, wordsFour) << "code " << code;
        }
        // 20 degrees plus the address: 21.0 and 24.0.
        EXPECT_EQ(word(client.exchange({req(7, 1)}, 7), 1), 9306u);
        EXPECT_EQ(word(client.exchange({req(7, 4)}, 7), 1), 9699u);
        client.close();
        sim.stop();
    }
}

TEST_F(Network, ShortReadAnswersTwoBytesFromTheNodeAskedAcrossAParitySwitch)
{
    ASSERT_TRUE(start("1,2,4", {"--node-set", "2:134=300"}));
    // 0x82 then 0x86 (134) reads node 2's serial number: 0x01 0x2C = 300.
    EXPECT_EQ(shortRead(2, ORB_ADDR_SERIAL_NUMBER), (Bytes{0x01, 0x2C}));
    // Every node has its own serial number and its address in word 64.
    EXPECT_EQ(shortWord(1, ORB_ADDR_SERIAL_NUMBER), 2101);
    EXPECT_EQ(shortWord(4, ORB_ADDR_SERIAL_NUMBER), 2104);
    EXPECT_EQ(shortWord(4, ORB_ADDR_NODE_ADDRESS), 4);
    EXPECT_EQ(shortWord(1, ORB_ADDR_GYRO_GAIN_SCALE), 10000);
    EXPECT_EQ(shortWord(1, ORB_ADDR_ACCEL_GAIN_SCALE), 8500);
    EXPECT_EQ(shortWord(1, ORB_ADDR_MAG_GAIN_SCALE), 2000);
    EXPECT_EQ(shortWord(1, ORB_ADDR_FIRMWARE_VERSION), 3101);
    // A node that is not there: silence.
    EXPECT_EQ(shortWord(3, ORB_ADDR_SERIAL_NUMBER), -1);
    // The address byte is read as an address, whatever request byte it
    // looks like: 0xE6 after 0x82 is word 230 of node 2, not a poll of node 6.
    EXPECT_EQ(client.exchange({0x82, 0xE6}, 2), (Bytes{0x21, 0x34}));
    // A reopen slower than the RS-232 gap still completes the request.
    EXPECT_EQ(shortRead(2, ORB_ADDR_SERIAL_NUMBER, 300), (Bytes{0x01, 0x2C}));
}

TEST_F(Network, ShortWriteWithGoodGuardsChangesOnlyThatNodesWordAndIsNotAnswered)
{
    ASSERT_TRUE(start("1,4,9"));
    // -1 to byte address 64 of node 4: 0x94, A, 0x40, 0xFF, 0xFF, B.
    EXPECT_TRUE(client.silentAfter({0x94, A, 0x40, 0xFF, 0xFF, B}, 60));
    EXPECT_EQ(shortWord(4, 64), 0xFFFF);
    EXPECT_EQ(shortWord(1, 64), 1);
    EXPECT_EQ(shortWord(9, 64), 9);
    // Wrong guards: nothing changes, and the line goes on.
    EXPECT_TRUE(client.silentAfter({0x99, B, 0x86, 0x00, 0x07, A}, 60));
    EXPECT_EQ(shortWord(9, ORB_ADDR_SERIAL_NUMBER), 2109);
    EXPECT_TRUE(client.silentAfter({0x99, A, 0x86, 0x00, 0x07, B}, 60));
    EXPECT_EQ(shortWord(9, ORB_ADDR_SERIAL_NUMBER), 7);
    EXPECT_EQ(shortWord(1, ORB_ADDR_SERIAL_NUMBER), 2101);
    // The node keeps answering at its address until its next power cycle.
    EXPECT_EQ(client.exchange({req(14, 4)}, 11).size(), 11u);
}

TEST_F(Network, AddressAndRateChangesTakeEffectAtThePowerCycle)
{
    ASSERT_TRUE(start("1,4", {"--log", dir.file("log"), "--node-set", "1:44=129"}));
    // Node 1 runs at 19200: silent at 38400, answering at 19200.
    EXPECT_TRUE(client.silentAfter({req(14, 1)}, 60));
    ASSERT_TRUE(client.setSpeed(19200));
    EXPECT_EQ(client.exchange({req(14, 1)}, 11).size(), 11u);
    EXPECT_TRUE(client.silentAfter({req(14, 4)}, 60));
    ASSERT_TRUE(client.setSpeed(38400));

    EXPECT_TRUE(client.silentAfter({0x94, A, ORB_ADDR_NODE_ADDRESS, 0x00, 0x07, B}, 60));
    EXPECT_TRUE(client.silentAfter({0x94, A, ORB_ADDR_BAUD, 0x00, ORB_BAUD_CODE_115200, B}, 60));
    EXPECT_EQ(client.exchange({req(14, 4)}, 11).size(), 11u);
    ASSERT_TRUE(hangUpAndWait());
    EXPECT_TRUE(client.silentAfter({req(14, 4)}, 60));
    EXPECT_TRUE(client.silentAfter({req(14, 7)}, 60));
    ASSERT_TRUE(client.setSpeed(115200));
    EXPECT_EQ(client.exchange({req(14, 7)}, 11).size(), 11u);
    EXPECT_TRUE(client.silentAfter({req(14, 4)}, 60));
}

TEST_F(Network, FaultsPerNodeAndPerCommand)
{
    ASSERT_TRUE(start("1,2,3,4",
                      {"--fault", "3:checksum", "--fault", "2:none+3", "--fault", "4:none@8/198", "--node-set",
                       "1:134=0xFFFF", "--node-set", "1:230=0"}));
    // Node 3 answers with a bad checksum, the others with good ones.
    EXPECT_FALSE(checksumOk(client.exchange({req(14, 3)}, 11)));
    EXPECT_TRUE(checksumOk(client.exchange({req(14, 1)}, 11)));
    // Node 2 answers three times, then falls silent; node 1 goes on.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client.exchange({req(13, 2)}, 11).size(), 11u) << i;
    EXPECT_TRUE(client.silentAfter({req(13, 2)}, 60));
    EXPECT_TRUE(client.silentAfter({req(7, 2)}, 60));
    EXPECT_EQ(client.exchange({req(13, 1)}, 11).size(), 11u);
    // Node 4 answers its serial-number read but not its firmware word.
    EXPECT_EQ(shortWord(4, ORB_ADDR_SERIAL_NUMBER), 2104);
    EXPECT_EQ(shortWord(4, ORB_ADDR_FIRMWARE_VERSION), -1);
    EXPECT_EQ(shortWord(4, ORB_ADDR_GYRO_GAIN_SCALE), 10000);
    EXPECT_EQ(shortWord(3, ORB_ADDR_FIRMWARE_VERSION), 3101);
    // Words set per node at start.
    EXPECT_EQ(shortWord(1, ORB_ADDR_SERIAL_NUMBER), 0xFFFF);
    EXPECT_EQ(shortWord(1, ORB_ADDR_ACCEL_GAIN_SCALE), 0);
    EXPECT_EQ(shortWord(3, ORB_ADDR_ACCEL_GAIN_SCALE), 8500);
}

TEST_F(Network, ControlFileSilencesANodeInTheMiddleOfARun)
{
    std::string control = dir.file("control");
    ASSERT_TRUE(start("1,2,3", {"--control", control}));
    EXPECT_EQ(client.exchange({req(14, 2)}, 11).size(), 11u);
    std::string tmp = control + ".new";
    orbtest::writeFile(tmp, "fault 2:none\neeprom 3:134 40000\nticks 7\nticks 3:1500\nwords 3:0x0E 1 2 3\n");
    ASSERT_EQ(rename(tmp.c_str(), control.c_str()), 0);
    EXPECT_TRUE(client.silentAfter({req(14, 2)}, 60));
    // Ticks of every node, then node 3's own: node 1 asked first, so node 3
    // is ahead by 1493 plus what ticked between the two requests.
    const Bytes one = client.exchange({req(14, 1)}, 11), three = client.exchange({req(14, 3)}, 11);
    ASSERT_EQ(one.size(), 11u);
    ASSERT_EQ(three.size(), 11u);
    const long ahead = static_cast<long>(word(three, 7)) - static_cast<long>(word(one, 7));
    EXPECT_GE(ahead, 1493) << word(one, 7) << " " << word(three, 7);
    EXPECT_LT(ahead, 1493 + 3000) << word(one, 7) << " " << word(three, 7);
    // Node 3's own words; node 1 keeps its attitude.
    EXPECT_EQ(Bytes(three.begin() + 1, three.begin() + 7), (Bytes{0, 1, 0, 2, 0, 3}));
    EXPECT_NE(Bytes(one.begin() + 1, one.begin() + 7), (Bytes{0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(shortWord(3, ORB_ADDR_SERIAL_NUMBER), 40000);
    EXPECT_EQ(shortWord(1, ORB_ADDR_SERIAL_NUMBER), 2101);
}

TEST_F(Network, StrictParityWantsMarkAndTheShortReadAddressInSpace)
{
    ASSERT_TRUE(start("2", {"--strict-parity"}));
    ASSERT_TRUE(client.setParity('n'));
    EXPECT_TRUE(client.silentAfter({req(14, 2)}, 60));
    ASSERT_TRUE(client.setParity('m'));
    EXPECT_EQ(client.exchange({req(14, 2)}, 11).size(), 11u);
    // The address byte of a short read in mark: dropped.
    EXPECT_TRUE(client.silentAfter({0x82, 0x86}, 60));
    ASSERT_TRUE(client.send({0x82}));
    usleep(20000);
    ASSERT_TRUE(client.setParity('s'));
    EXPECT_EQ(client.exchange({0x86}, 2), (Bytes{0x08, 0x36}));
}

// A request the emulator reads only after its writer closed the port shows
// the setting put back on close, not the writer's: it is not judged.
TEST_F(Network, StrictParityDoesNotJudgeBytesReadAfterTheirWriterClosed)
{
    ASSERT_TRUE(start("2", {"--strict-parity", "--log", dir.file("log")}));
    // Written in no parity; the setting stays on the pty after the close.
    ASSERT_TRUE(client.setParity('n'));
    sim.signal(SIGSTOP);
    ASSERT_TRUE(client.send({req(14, 2)}));
    client.close();
    sim.signal(SIGCONT);
    std::string log;
    for (int i = 0; i < 500 && log.find("rx ") == std::string::npos; ++i) {
        usleep(10000);
        log = orbtest::readFile(dir.file("log"));
    }
    EXPECT_NE(log.find("port closed by the last client"), std::string::npos) << log;
    EXPECT_NE(log.find("rx "), std::string::npos) << log;
    EXPECT_EQ(log.find("parity"), std::string::npos) << log;
}

TEST_F(Network, EepromFilePerNode)
{
    std::string file = dir.file("net.eeprom");
    orbtest::writeFile(file + ".4", "134 777\n");
    ASSERT_TRUE(start("1,4", {"--eeprom", file}));
    EXPECT_EQ(shortWord(4, ORB_ADDR_SERIAL_NUMBER), 777);
    EXPECT_TRUE(client.silentAfter({0x91, A, 0x86, 0x00, 0x2A, B}, 60));
    EXPECT_EQ(shortWord(1, ORB_ADDR_SERIAL_NUMBER), 42);
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_NE(orbtest::readFile(file + ".1").find("\n134 42\n"), std::string::npos);
}
