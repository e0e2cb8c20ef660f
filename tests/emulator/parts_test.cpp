// The emulator's smaller parts: request framing, faults, the EEPROM file,
// the control file and the command line.
#include <gtest/gtest.h>

#include <random>

#include "emulator/bus.h"
#include "emulator/control.h"
#include "emulator/eeprom.h"
#include "common/eeprom/eeprom_field_table.h"
#include "emulator/faults.h"
#include "emulator/options.h"
#include "protocol/orbisk_protocol.h"
#include "tests/emulator/port_client.h"
#include "emulator/request_parser.h"
#include "emulator/sensor.h"

using namespace orbsim;
using orbtest::checksumOk;

namespace {

std::vector<ParserEvent> feedAll(RequestParser &p, const Bytes &bytes, double t)
{
    std::vector<ParserEvent> out;
    for (uint8_t b : bytes) p.feed(b, t, out);
    return out;
}

Reply framedReply()
{
    Sensor s;
    s.powerUp(0);
    return *s.handle({0x0E}, 0.2);
}

} // namespace

// The constructor argument is the quiet gap in seconds after which a partial request is dropped:
// below, bytes 40 ms apart still join, while a byte 60 ms later starts afresh.
TEST(RequestParser, CutsRequestsSkipsUnknownBytesAndDropsCutShortOnes)
{
    RequestParser p(0.05);
    // Unknown bytes are skipped; a request with arguments waits for them.
    auto ev = feedAll(p, {0x00, 0x55, 0x0E, 0x28, 0x00}, 0.0);
    // Three events: 0x00 and 0x55 are each dropped on their own, 0x0E is a complete one-byte
    // request, and 0x28 0x00 produce no event yet because 0x28 still waits for a third byte.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, ParserEvent::Dropped);
    EXPECT_EQ(ev[1].kind, ParserEvent::Dropped);
    EXPECT_EQ(ev[2].kind, ParserEvent::Request);
    EXPECT_EQ(ev[2].bytes, (Bytes{0x0E}));
    EXPECT_TRUE(p.pending());
    // Within the gap the rest completes it.
    ev = feedAll(p, {0x82}, 0.04);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].bytes, (Bytes{0x28, 0x00, 0x82}));

    // After more than 50 ms of quiet the partial request is dropped and the
    // next byte starts afresh.
    feedAll(p, {0x29, ORB_GUARD_A, 0x00}, 1.0);
    ev.clear();
    // Expiry at 1.04 is only 40 ms after the bytes fed at 1.0, under the 50 ms gap, so the partial
    // write must survive it.
    p.expire(1.04, ev);
    EXPECT_TRUE(ev.empty());
    // At 1.06 the quiet has lasted 60 ms, so this single feed first reports the three stale bytes
    // as dropped and then the complete 0xF0 request, in that order.
    ev = feedAll(p, {0xF0}, 1.06);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, ParserEvent::Dropped);
    EXPECT_EQ(ev[0].bytes, (Bytes{0x29, ORB_GUARD_A, 0x00}));
    EXPECT_EQ(ev[1].bytes, (Bytes{0xF0}));
    EXPECT_FALSE(p.pending());
}

TEST(Faults, EachKindChangesTheReplyAsDocumented)
{
    const Reply good = framedReply();
    ASSERT_EQ(good.bytes.size(), 11u);
    struct Case {
        const char *rule;
        size_t length;
        bool checksum;
        uint8_t echo;
        size_t chunks;
        double firstDelay, secondDelay;
    };
    // Each row gives the rule text, the total reply length over all chunks, whether the checksum
    // should hold, the expected first byte, the chunk count and the delays of the first two
    // chunks.
    const Case cases[] = {
        {"checksum", 11, false, 0x0E, 1, 0, 0},
        {"echo", 11, true, 0x0F, 1, 0, 0},
        {"short", 10, false, 0x0E, 1, 0, 0},
        {"extra", 12, false, 0x0E, 1, 0, 0},
        {"split", 11, true, 0x0E, 2, 0, 0.1},
        {"late", 11, true, 0x0E, 1, 0.5, 0},
        {"none", 0, false, 0, 0, 0, 0},
        {"eeprom-echo", 11, true, 0x0E, 1, 0, 0}, // not an EEPROM write: untouched
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        FaultRule rule;
        ASSERT_TRUE(parseFault(c.rule, &rule, nullptr));
        FaultSet set;
        set.set({rule});
        // The last two arguments show up as the delays: "late" holds its single chunk for 0.5 s,
        // and "split" sends its second chunk 0.1 s after the first.
        auto chunks = set.apply(good, 0.5, 0.1);
        ASSERT_EQ(chunks.size(), c.chunks);
        if (chunks.empty()) continue;
        Bytes all;
        for (const auto &ch : chunks) all.insert(all.end(), ch.bytes.begin(), ch.bytes.end());
        EXPECT_EQ(all.size(), c.length);
        // Only "echo" alters the first byte, turning the 0x0E echo into 0x0F.
        EXPECT_EQ(all[0], c.echo);
        // The checksum expectation is compared only at full length, so the false in the "short"
        // and "extra" rows goes unchecked.
        if (c.length == 11) {
            EXPECT_EQ(checksumOk(all), c.checksum);
        }
        EXPECT_DOUBLE_EQ(chunks[0].delay, c.firstDelay);
        if (chunks.size() > 1) {
            EXPECT_DOUBLE_EQ(chunks[1].delay, c.secondDelay);
        }
    }
}

TEST(Faults, EepromEchoDiffersFromTheValueWrittenInBothForms)
{
    Sensor s;
    FaultRule rule;
    ASSERT_TRUE(parseFault("eeprom-echo", &rule, nullptr));
    FaultSet set;
    set.set({rule});
    // Long-form write of 129 to word 44 (high byte 0, low byte 129): the fault makes the echoed
    // word 130, one more than written, and the checksum is still valid.
    auto longForm = set.apply(*s.handle({0x29, ORB_GUARD_A, 0, 44, 0, 129, ORB_GUARD_B}, 0), 0, 0);
    ASSERT_EQ(longForm.size(), 1u);
    EXPECT_EQ(orbtest::word(longForm[0].bytes, 1), 130u);
    EXPECT_TRUE(checksumOk(longForm[0].bytes));
    // The short-form write of 64 echoes {0x00, 65}: again one more than written.
    auto shortForm = set.apply(*s.handle({0x09, ORB_GUARD_A, 44, 0, 64, ORB_GUARD_B}, 0), 0, 0);
    EXPECT_EQ(shortForm[0].bytes, (Bytes{0x00, 65}));
    // The fault changes only the reply; the sensor's EEPROM holds the value that was actually
    // written.
    EXPECT_EQ(s.eeprom().word(44), 64u); // the word itself is stored
}

TEST(Faults, EveryAndCommandChooseTheReplies)
{
    const Reply good = framedReply();
    FaultRule rule;
    ASSERT_TRUE(parseFault("none:3", &rule, nullptr));
    FaultSet set;
    set.set({rule});
    std::vector<bool> missing;
    // With "none:3" every third reply vanishes, so six calls give the pattern false, false, true
    // twice.
    for (int i = 0; i < 6; ++i) missing.push_back(set.apply(good, 0, 0).empty());
    EXPECT_EQ(missing, (std::vector<bool>{false, false, true, false, false, true}));

    // "@0xF0" limits the rule to command 0xF0, so the 0x0E reply passes through intact.
    ASSERT_TRUE(parseFault("checksum@0xF0", &rule, nullptr));
    set.set({rule});
    EXPECT_TRUE(checksumOk(set.apply(good, 0, 0)[0].bytes));
    EXPECT_EQ(rule.command, 0xF0);

    // Every text in this list is rejected: empty, an unknown kind, an every-count of 0, a
    // non-numeric count, "late@300" and a missing command after '@'.
    for (const char *bad : {"", "wrong", "checksum:0", "checksum:x", "late@300", "echo@"})
        EXPECT_FALSE(parseFault(bad, &rule, nullptr)) << bad;
    ASSERT_TRUE(parseFault("none-reply", &rule, nullptr));
    EXPECT_EQ(rule.kind, FaultKind::None);
}

TEST(EepromFile, LoadsWordsAndRefusesAMalformedFileWhole)
{
    Eeprom e;
    std::string error;
    // '#' starts a comment, blank lines are skipped, hex is accepted, and -1 is stored as the
    // 16-bit pattern 0xFFFF.
    ASSERT_TRUE(e.loadText("# gains\n230 2000\n\n232 0x07D0  # hex\n172 -1\n", "f.txt", &error)) << error;
    EXPECT_EQ(e.word(230), 2000u);
    EXPECT_EQ(e.word(232), 2000u);
    EXPECT_EQ(e.word(172), 0xFFFFu);
    EXPECT_EQ(e.word(130), 10000u); // not named: untouched

    struct Bad {
        const char *text;
        const char *where;
    };
    // Each bad text fails on the named line: odd address 231, address 256, a missing value, 70000
    // above 16 bits, a third field, a non-numeric address, and -40000 below the signed 16-bit
    // range.
    const Bad bad[] = {
        {"230 100\n231 5\n", "f.txt:2:"},
        {"230 100\n\n256 5\n", "f.txt:3:"},
        {"230\n", "f.txt:1:"},
        {"230 70000\n", "f.txt:1:"},
        {"230 1 2\n", "f.txt:1:"},
        {"2x0 1\n", "f.txt:1:"},
        {"130 5\n230 -40000\n", "f.txt:2:"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.text);
        Eeprom f;
        // The copy shows that a refused load changes nothing, even when earlier lines, such as
        // "130 5", were valid.
        const Eeprom before = f;
        EXPECT_FALSE(f.loadText(b.text, "f.txt", &error));
        EXPECT_EQ(error.rfind(b.where, 0), 0u) << error;
        EXPECT_TRUE(f == before); // not half a file
    }
    // What is saved loads back the same.
    Eeprom g;
    g.setWord(100, 1234);
    Eeprom h;
    // Text written by text() must parse back to an equal EEPROM.
    ASSERT_TRUE(h.loadText(g.text(), "saved", &error));
    EXPECT_TRUE(h == g);
}

// The emulator keeps its own factory words; where the desktop's field table
// names a default too, the two independent tables must agree.
TEST(EepromFile, FactoryWordsAgreeWithTheFieldTableDefaults)
{
    // Even addresses 0 to 254 are checked, but only those for which the field table reports a
    // default are compared.
    for (int addr = 0; addr < 256; addr += 2) {
        int value = 0;
        if (orbisk::eepromFieldDefault(addr, &value)) {
            EXPECT_EQ(Eeprom::defaultWord(addr), value) << addr;
        }
    }
    Eeprom e;
    EXPECT_EQ(e.word(ORB_ADDR_BAUD), 64u);
    EXPECT_EQ(e.word(198), 3101u);
    EXPECT_EQ(e.word(ORB_ADDR_TIMER_PRESCALER), 16u);
    EXPECT_EQ(e.word(ORB_ADDR_TIMER_POSTSCALER), 16u);
    EXPECT_EQ(e.word(ORB_ADDR_TIMER_COMPARE), 256u);
    EXPECT_EQ(e.word(ORB_ADDR_TIMER_TICKS_INTERVAL), 1u);
    EXPECT_EQ(e.word(120), 1u); // normal mode, not vertical gyro
    EXPECT_EQ(e.word(126), 100u);
    // The five calibration matrices differ from one another and from their
    // own transposes.
    std::vector<std::vector<int>> seen;
    for (int first : {66, 84, 102, 154, 178}) {
        std::vector<int> m;
        // Nine consecutive words, two bytes apart, read as a row-major 3x3 matrix, so m[1]/m[3],
        // m[2]/m[6] and m[5]/m[7] are mirror pairs.
        for (int k = 0; k < 9; ++k) m.push_back(e.signedWord(first + 2 * k));
        EXPECT_TRUE(m[1] != m[3] || m[2] != m[6] || m[5] != m[7]) << first;
        for (const auto &other : seen) EXPECT_NE(m, other) << first;
        seen.push_back(m);
    }
}

TEST(ControlFile, ParsesSettingsAndNamesTheBadLine)
{
    ControlSettings s;
    std::string error;
    // A words line names a command and lists its reply words; "words 2" takes ten values, and
    // -16384 is kept as 0xC000.
    ASSERT_TRUE(parseControlText("# words for a test\nwords 0x07 9830\nfault split:2@0x0e\nstill on\n"
                                 "ticks 65530\neeprom 230 2000\nwords 2 0x4000 -16384 0x8000 32767 0 0 0 0 0\n"
                                 "words 4:0x0E 1 2 3\nticks 4:1500\n",
                                 "ctl", &s, &error))
        << error;
    EXPECT_EQ(s.words.at(7), (std::vector<uint16_t>{9830}));
    EXPECT_EQ(s.words.at(2)[1], 0xC000);
    ASSERT_EQ(s.faults.size(), 1u);
    EXPECT_EQ(s.faults[0].kind, FaultKind::Split);
    EXPECT_EQ(s.faults[0].every, 2u);
    EXPECT_EQ(s.faults[0].command, 0x0E);
    EXPECT_EQ(s.still, true);
    EXPECT_EQ(s.ticks, 65530u);
    ASSERT_EQ(s.eeprom.size(), 1u);
    EXPECT_EQ(s.eeprom[0], (std::pair<int, uint16_t>{230, 2000}));
    // One node's words and ticks, beside every node's.
    EXPECT_EQ(s.nodeWords.at({4, 0x0E}), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(s.nodeTicks.at(4), 1500u);

    // Each bad line follows a valid first line, so its error must begin "ctl:2:". The cases
    // include a word count that does not match the command (command 0x0E takes three words, so two
    // are refused), node numbers 0 and 16, 70000 ticks, and odd EEPROM address 231.
    for (const char *bad : {"words 7 1 2\n", "bogus 1\n", "still maybe\n", "fault nothing\n", "ticks 70000\n",
                            "eeprom 231 1\n", "words 0x27\n", "words 16:0x0E 1 2 3\n",
                            "ticks 0:5\n", "words 4:0x0E 1 2\n"}) {
        SCOPED_TRACE(bad);
        std::string text = std::string("still off\n") + bad;
        EXPECT_FALSE(parseControlText(text, "ctl", &s, &error));
        EXPECT_EQ(error.rfind("ctl:2:", 0), 0u) << error;
    }
}

TEST(CommandLine, OptionsAndTheirErrors)
{
    Config c;
    std::string error;
    const char *good[] = {"orbsim", "--port-dir", "/tmp/x", "--com", "3", "--baud", "115200", "--no-pacing",
                          "--eeprom", "e.txt", "--log", "l.txt", "--ticks", "65530", "--fault", "late:2",
                          "--fault", "checksum@0x0E", "--still", "--late-ms", "250", "--gap-ms", "80",
                          "--words", "0x07=9830", "--set", "230=2000", "--seed", "7", "--control", "c.txt"};
    // The array size divided by its element size gives argc.
    ASSERT_EQ(parseOptions(sizeof good / sizeof *good, good, &c, &error), ParseResult::Ok) << error;
    EXPECT_EQ(c.portDir, "/tmp/x");
    EXPECT_EQ(c.com, 3);
    EXPECT_EQ(c.baud, 115200);
    EXPECT_FALSE(c.pacing);
    EXPECT_EQ(c.ticks, 65530u);
    EXPECT_EQ(c.faults.size(), 2u);
    // Millisecond options are kept in seconds: 250 ms becomes 0.25.
    EXPECT_DOUBLE_EQ(c.lateSeconds, 0.25);
    EXPECT_DOUBLE_EQ(c.gapSeconds, 0.08);
    EXPECT_EQ(c.words.at(7), (std::vector<uint16_t>{9830}));
    EXPECT_EQ(c.sets.at(0).first, 230);
    EXPECT_EQ(c.seed, 7u);

    // Refused: no --com, --com 0, an unsupported baud rate, 65536 ticks (past 16 bits), an unknown
    // fault kind, a malformed --words, an odd --set address, an unknown option, and --com without
    // its value.
    const std::vector<std::vector<const char *>> bad = {
        {"orbsim", "--port-dir", "/tmp/x"},
        {"orbsim", "--port-dir", "/tmp/x", "--com", "0"},
        {"orbsim", "--port-dir", "/tmp/x", "--com", "1", "--baud", "12345"},
        {"orbsim", "--port-dir", "/tmp/x", "--com", "1", "--ticks", "65536"},
        {"orbsim", "--port-dir", "/tmp/x", "--com", "1", "--fault", "sometimes"},
        {"orbsim", "--port-dir", "/tmp/x", "--com", "1", "--words", "2=1,2"},
        {"orbsim", "--port-dir", "/tmp/x", "--com", "1", "--set", "3=1"},
        {"orbsim", "--port-dir", "/tmp/x", "--com", "1", "--frobnicate"},
        {"orbsim", "--port-dir", "/tmp/x", "--com"},
    };
    for (const auto &args : bad) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(parseOptions(static_cast<int>(args.size()), args.data(), &c, &error), ParseResult::Error);
        EXPECT_FALSE(error.empty());
    }
    const char *help[] = {"orbsim", "--help"};
    EXPECT_EQ(parseOptions(2, help, &c, &error), ParseResult::Help);
    EXPECT_NE(usageText("orbsim").find("--port-dir"), std::string::npos);
}

TEST(CommandLine, NetworkOptionsAndTheirErrors)
{
    Config c;
    std::string error;
    const char *good[] = {"orbsim", "--port-dir", "/tmp/x", "--com", "3", "--network", "1,4,9", "--node-set",
                          "4:134=0xFFFF", "--fault", "2:none+10@8/198", "--strict-parity", "--baud", "19200"};
    ASSERT_EQ(parseOptions(sizeof good / sizeof *good, good, &c, &error), ParseResult::Ok) << error;
    EXPECT_EQ(c.network, (std::vector<int>{1, 4, 9}));
    ASSERT_EQ(c.nodeSets.size(), 1u);
    // "4:134=0xFFFF" means node 4, word address 134, value 0xFFFF.
    EXPECT_EQ(c.nodeSets[0], (NodeWord{4, 134, 0xFFFF}));
    // "2:none+10@8/198" sets the node (2), the after-count (10), the command (8) and the address
    // (198) in that order.
    ASSERT_EQ(c.faults.size(), 1u);
    EXPECT_EQ(c.faults[0].node, 2);
    EXPECT_EQ(c.faults[0].after, 10u);
    EXPECT_EQ(c.faults[0].command, 8);
    EXPECT_EQ(c.faults[0].address, 198);
    EXPECT_TRUE(c.strictParity);

    // Each tail is appended after a valid port folder and --com 1. The cases: nodes 0, 16 and
    // duplicates; node-sets for absent nodes, at odd addresses or without a node; network-only
    // options without --network; and 9600 baud on a network.
    const std::vector<std::vector<const char *>> bad = {
        {"--network", "0,1"},          {"--network", "1,16"},       {"--network", "4,4"},
        {"--network", "1,x"},          {"--network", ""},           {"--network", "1", "--node-set", "2:134=1"},
        {"--network", "1", "--node-set", "1:135=1"}, {"--network", "1", "--node-set", "134=1"},
        {"--node-set", "1:134=1"},     {"--strict-parity"},         {"--network", "1", "--baud", "9600"},
        {"--fault", "16:none"},        {"--fault", "none@8/199"},   {"--fault", "none+x"},
    };
    for (const auto &tail : bad) {
        std::vector<const char *> args = {"orbsim", "--port-dir", "/tmp/x", "--com", "1"};
        args.insert(args.end(), tail.begin(), tail.end());
        SCOPED_TRACE(std::string(tail.front()) + " " + tail.back());
        EXPECT_EQ(parseOptions(static_cast<int>(args.size()), args.data(), &c, &error), ParseResult::Error);
        EXPECT_FALSE(error.empty());
    }
}

TEST(NetworkBus, FramesEveryByteByProtocolStateAndAnswersFromTheAddressedNode)
{
    auto bus = makeNetworkBus({2, 6}, SensorOptions{});
    bus->powerUp(0);
    std::vector<ParserEvent> events;
    // As the replies and the note below show, the first byte's low four bits select the node (0x82
    // to node 2, 0x96 and 0xE6 to node 6, 0x75 to address 5), and 0x01 and 0xF3 are dropped.
    for (uint8_t b : Bytes{0x82, 0xE6, 0x01, 0xF3, 0x96, ORB_GUARD_A, 0x40, 0xFF, 0xFF, ORB_GUARD_B, 0xE6, 0x75})
        bus->parser().feed(b, 0.0, events);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].bytes, (Bytes{0x82, 0xE6}));
    EXPECT_EQ(events[1].kind, ParserEvent::Dropped);
    EXPECT_EQ(events[2].kind, ParserEvent::Dropped);
    EXPECT_EQ(events[3].bytes.size(), 6u);
    EXPECT_EQ(events[4].bytes, (Bytes{0xE6}));
    EXPECT_EQ(events[5].bytes, (Bytes{0x75}));
    EXPECT_FALSE(bus->parser().pending());

    std::string note;
    // The 0xE6 argument of the first request is 230, the address the reply reports for node 2.
    auto r = bus->handle(events[0].bytes, 38400, 0.1, &note);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].node, 2);
    EXPECT_EQ(r[0].bytes, (Bytes{0x21, 0x34}));
    EXPECT_EQ(r[0].address, 230);
    // The six-byte write gets no reply, yet it sets word 64 on node 6 only; node 2 keeps its own
    // value.
    EXPECT_TRUE(bus->handle(events[3].bytes, 38400, 0.1, &note).empty());
    EXPECT_EQ(bus->node(6)->sensor.eeprom().word(64), 0xFFFFu);
    EXPECT_EQ(bus->node(2)->sensor.eeprom().word(64), 2u);
    r = bus->handle(events[4].bytes, 38400, 0.1, &note);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].node, 6);
    EXPECT_EQ(r[0].bytes.size(), 11u);
    EXPECT_EQ(r[0].bytes[0], 0x0E);
    EXPECT_TRUE(bus->handle(events[5].bytes, 38400, 0.1, &note).empty());
    EXPECT_NE(note.find("no node at address 5"), std::string::npos) << note;
    // At another rate the node keeps quiet.
    EXPECT_TRUE(bus->handle(events[4].bytes, 19200, 0.1, &note).empty());
    EXPECT_EQ(bus->bitsPerByte(), 11);
}

TEST(CommandLine, PortFolderDefaultsToTheEnvironment)
{
    // The last argument 1 overwrites any value the variable already has.
    setenv("ORBISK_PORTS", "/tmp/from-env", 1);
    Config c;
    std::string error;
    const char *args[] = {"orbsim", "--com", "2"};
    ASSERT_EQ(parseOptions(3, args, &c, &error), ParseResult::Ok) << error;
    EXPECT_EQ(c.portDir, "/tmp/from-env");
    unsetenv("ORBISK_PORTS");
    // With the variable unset and no --port-dir, the same arguments are refused.
    EXPECT_EQ(parseOptions(3, args, &c, &error), ParseResult::Error);
}

TEST(BadInput, RandomBytesAreSurvivedAndTheNextRequestIsAnswered)
{
    // Garbage of every kind, fed in with random gaps: the sensor must neither
    // crash nor stay out of step afterwards.
    std::mt19937 rng(12345);
    Sensor s;
    RequestParser p(0.05);
    double t = 0;
    std::vector<ParserEvent> events;
    for (int i = 0; i < 200000; ++i) {
        // About one byte in a hundred comes after 60 ms, past the parser's 50 ms gap, so partial
        // requests also get expired; the rest come 0.1 ms apart.
        t += (rng() % 100 == 0) ? 0.06 : 0.0001;
        events.clear();
        p.feed(static_cast<uint8_t>(rng()), t, events);
        // Only complete requests reach the sensor; dropped bytes are ignored here.
        for (const auto &e : events)
            if (e.kind == ParserEvent::Request) s.handle(e.bytes, t);
    }
    // After a quiet gap, a plain request is understood again.
    t += 0.1;
    events.clear();
    p.feed(0xF1, t, events);
    // The last event is checked because a drop of stale bytes can come first.
    ASSERT_EQ(events.back().kind, ParserEvent::Request);
    auto r = s.handle(events.back().bytes, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes.size(), 5u);
    EXPECT_TRUE(checksumOk(r->bytes));
}

TEST(BadInput, RandomBytesOnTheNetworkAreSurvivedAndTheNextRequestIsAnswered)
{
    std::mt19937 rng(54321);
    auto bus = makeNetworkBus({1, 2, 3}, SensorOptions{});
    bus->powerUp(0);
    double t = 0;
    std::vector<ParserEvent> events;
    std::string note;
    for (int i = 0; i < 100000; ++i) {
        // The long gaps here last 1.1 s, and the final quiet below uses the same length.
        t += (rng() % 100 == 0) ? 1.1 : 0.0001;
        events.clear();
        bus->parser().feed(static_cast<uint8_t>(rng()), t, events);
        for (const auto &e : events)
            if (e.kind == ParserEvent::Request) bus->handle(e.bytes, 38400, t, &note);
    }
    // Random short writes may have moved a node's address or rate: power
    // up with known words, then after a quiet gap a poll is understood.
    for (Node &n : bus->nodes()) {
        n.sensor.eeprom().setWord(ORB_ADDR_NODE_ADDRESS, static_cast<uint16_t>(n.id));
        n.sensor.eeprom().setWord(ORB_ADDR_BAUD, ORB_BAUD_CODE_38400);
    }
    // Powering up after resetting each node's address and baud words lets every node answer at its
    // own id and at 38400.
    bus->powerUp(t);
    t += 1.1;
    events.clear();
    // 0xE2 must be answered by node 2, since its low four bits pick the node.
    bus->parser().feed(0xE2, t, events);
    ASSERT_EQ(events.back().kind, ParserEvent::Request);
    auto r = bus->handle(events.back().bytes, 38400, t, &note);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].node, 2);
    EXPECT_TRUE(checksumOk(r[0].bytes));
}
