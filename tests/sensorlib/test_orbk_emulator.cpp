// The library against the emulator: conversions of chosen words, the
// failure paths the emulator can be told to produce, and the EEPROM commands.
#include "sensorlib/orbk.h"
#include "tests/support/orbsim_process.h"
#include "tests/sensorlib/line_support.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace orbtest;

namespace {

// Ticks stay put: a calculation cycle of days.
const std::vector<std::string> kFrozenTicks = {"--set", "242=65535", "--set", "246=65535", "--ticks", "1000"};

// Each test gets its own temporary directory, a PortsEnv built on it and an emulator process.
// Members are built in declaration order, so dir must stay above env, which reads dir.path().
class Emulated : public ::testing::Test {
protected:
    TempDir dir{"orbkemu"};
    PortsEnv env{dir.path()};
    OrbsimProcess sim;

    // The case loops call this between cases, and the test framework calls it again at the end.
    // Repeated calls are expected, and each one leaves every device unbound and every port closed,
    // so the next case starts clean.
    void TearDown() override
    {
        for (int d = 0; d < ORBK_DEVICES; ++d) orbk_unmap_device(d);
        for (int p = 0; p < ORBK_PORTS; ++p) orbk_com_close(p);
    }

    // Starts the emulator on COM1 and binds device 1 to it.
    void start(std::vector<std::string> args, int baud = 38400, bool paced = false)
    {
        // Only StrayOrLateBytesNeverPassAsAnEepromWord passes paced as true. Every other start
        // lets the emulator send its replies without pacing.
        if (!paced) args.push_back("--no-pacing");
        args.push_back("--still");
        // A failed ASSERT here returns only from start, not from the calling test, so the caller's
        // checks still run against whatever state start reached.
        ASSERT_TRUE(sim.start(dir.path(), 1, args)) << sim.error();
        int rc = 0;
        // The arguments ask for 8 data bits, parity code 0 and 1 stop bit. The capture swallows
        // the "trying to open port" line that every open prints. On success the open returns the
        // port number, which is why 1 is expected.
        captureStdout([&] { rc = orbk_open_port(1, baud, 8, 0, 1); });
        ASSERT_EQ(rc, 1);
        // Mapping returns the device number on success, so 1 here means device 1 now talks through
        // port 1.
        ASSERT_EQ(orbk_map_device(1, 1), 1);
    }

    // Returns the rest of each log line whose text after the first space starts with kind and a
    // space. For kind "rx", the line "T rx 08 86" gives "08 86".
    std::vector<std::string> logged(const std::string &log, const std::string &kind)
    {
        std::vector<std::string> lines;
        std::string text = readFile(log);
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(pos, end - pos);
            size_t sp = line.find(' ');
            // Comparing kind plus a space means "rx" does not match a word such as "rxx". The
            // substr offset skips the first space, kind and the space after it.
            if (sp != std::string::npos && line.compare(sp + 1, kind.size() + 1, kind + " ") == 0)
                lines.push_back(line.substr(sp + 2 + kind.size()));
            // A last line without a newline ends at text.size(), so pos moves past the end and the
            // loop stops.
            pos = end + 1;
        }
        return lines;
    }
};

// name labels the trace, args go to the emulator, and check runs against device 1 once it is
// bound.
struct Conversion {
    const char *name;
    std::vector<std::string> args;
    std::function<void()> check;
};

TEST_F(Emulated, ConversionsOfKnownWords)
{
    // The vectors case also pins this ratio near 1.0000076, so the two checks must agree.
    const double rate3436 = 3436.0 / 3435.973876953125;
    const std::vector<Conversion> cases = {
        {"vectors", {"--words", "3=8192,-8192,4096,16384,0,-1,3436,-3436,0"},
         [&] {
             // The nine words split three by three. Magnetic and acceleration words are divided by
             // 8192: 8192 gives 1, 16384 gives 2, and the word -1 gives -1/8192, so these words
             // are read as signed.
             float m[3], a[3], r[3];
             ASSERT_EQ(orbk_get_vectors(1, m, a, r, 1), 1);
             EXPECT_EQ(m[0], 1.0f);
             EXPECT_EQ(m[1], -1.0f);
             EXPECT_EQ(a[0], 2.0f);
             EXPECT_EQ(a[2], -1.0f / 8192);
             EXPECT_NEAR(r[0], rate3436, 5e-7);
             EXPECT_NEAR(r[0], 1.0000076, 5e-7);
             EXPECT_NEAR(r[1], -rate3436, 5e-7);
         }},
        {"stabilized vectors", {"--words", "2=0,0,0,0,0,0,3436,0,0", "--words", "3=0,0,0,0,0,0,0,0,0"},
         [&] {
             float m[3], a[3], r[3];
             // The last argument 2 selects the set stored at word 2. Word 3 holds only zeros, so a
             // nonzero r[0] shows that the read came from word 2.
             ASSERT_EQ(orbk_get_vectors(1, m, a, r, 2), 1);
             EXPECT_NEAR(r[0], rate3436, 5e-7);
         }},
        {"euler", {"--words", "0x0D=16384,-32768,100"},
         [&] {
             float pitch, roll, yaw;
             // Each word is multiplied by 180/32768. The first word, 16384, lands in roll as 90,
             // and the second, -32768, lands in pitch as -180. The word order therefore differs
             // from the order of the pointer arguments.
             ASSERT_EQ(orbk_get_euler(1, &pitch, &roll, &yaw, 1), 1);
             EXPECT_EQ(roll, 90.0f);
             EXPECT_EQ(pitch, -180.0f);
             EXPECT_EQ(yaw, 100 * 0.0054931640625f);
         }},
        {"temperature and timer", [] {
             // The frozen ticks fix the timer at 1000 ticks, so the timer check below has an exact
             // value to compare against.
             std::vector<std::string> a = {"--words", "7=200"};
             a.insert(a.end(), kFrozenTicks.begin(), kFrozenTicks.end());
             return a;
         }(),
         [&] {
             float c = 0, s = 0;
             ASSERT_EQ(orbk_get_temperature(1, &c), 1);
             EXPECT_NEAR(c, 24.414, 1e-3);
             ASSERT_EQ(orbk_get_timer(1, &s), 1);
             // 1000 ticks at 0.0065536 s each read as 6.5536 s.
             EXPECT_EQ(s, 1000 * 0.0065536f);
         }},
        {"firmware 3101 and serial from the EEPROM", {},
         [&] {
             // With no arguments, the emulator's defaults supply firmware word 3101 and serial
             // 2045. The word 3101 prints as "3.1.1": the part above the hundreds, then the
             // hundreds digit, then the last two digits without a leading zero.
             char text[12];
             ASSERT_EQ(orbk_get_firmware(1, text), 1);
             EXPECT_STREQ(text, "3.1.1");
             int serial = 0;
             ASSERT_EQ(orbk_get_serial(1, &serial), 1);
             EXPECT_EQ(serial, 2045);
         }},
        {"firmware 12345", {"--words", "0xF0=12345"},
         [&] {
             // Traced the same way, 12345 splits into 12, 3 and 45.
             char text[12];
             ASSERT_EQ(orbk_get_firmware(1, text), 1);
             EXPECT_STREQ(text, "12.3.45");
         }},
        {"firmware 0", {"--words", "0xF0=0"},
         [&] {
             // A firmware word of 0 still returns 1, but it overwrites the buffer with an empty
             // string.
             char text[12] = "left over";
             ASSERT_EQ(orbk_get_firmware(1, text), 1);
             EXPECT_STREQ(text, "");
         }},
        {"quaternions", {"--words", "4=8192,-4096,0,2048", "--words", "5=-8192,0,0,0"},
         [&] {
             // Each word is divided by 8192: 8192 gives 1, -4096 gives -0.5 and 2048 gives 0.25.
             // Set 2 comes from word 5.
             float q[4];
             ASSERT_EQ(orbk_get_quaternion(1, q, 1), 1);
             EXPECT_EQ(q[0], 1.0f);
             EXPECT_EQ(q[1], -0.5f);
             EXPECT_EQ(q[3], 0.25f);
             ASSERT_EQ(orbk_get_quaternion(1, q, 2), 1);
             EXPECT_EQ(q[0], -1.0f);
         }},
        {"matrices column by column", {"--words", "0x0A=1,2,3,4,5,6,7,8,9", "--words", "0x0B=9,8,7,6,5,4,3,2,1"},
         [&] {
             // The words fill the matrix column by column. The fourth word, 4, goes to m[0][1] and
             // the second, 2, goes to m[1][0]. In set 2 the same positions hold 6 and 8.
             float m[3][3];
             ASSERT_EQ(orbk_get_matrix(1, m, 1), 1);
             EXPECT_EQ(m[0][1], 4 / 8192.0f);
             EXPECT_EQ(m[1][0], 2 / 8192.0f);
             EXPECT_EQ(m[2][2], 9 / 8192.0f);
             ASSERT_EQ(orbk_get_matrix(1, m, 2), 1);
             EXPECT_EQ(m[0][1], 6 / 8192.0f);
             EXPECT_EQ(m[1][0], 8 / 8192.0f);
         }},
        {"raw", {"--words", "1=1,2,3,4,5,6,7,8,65535"},
         [&] {
             float m[3], a[3], r[3];
             // Raw words are not scaled and are read as unsigned, so 65535 arrives as 65535.0
             // rather than -1.
             ASSERT_EQ(orbk_get_raw(1, m, a, r), 1);
             EXPECT_EQ(m[0], 1.0f);
             EXPECT_EQ(a[2], 6.0f);
             EXPECT_EQ(r[2], 65535.0f);
         }},
        {"quaternion with vectors", {"--words", "0x0C=8192,0,0,-8192,1,2,3,4,5,6,3436,0,-3436"},
         [&] {
             // Thirteen words in order: four for the quaternion, then three each for m, a and r.
             float q[4], m[3], a[3], r[3];
             ASSERT_EQ(orbk_get_quat_vectors(1, q, m, a, r), 1);
             EXPECT_EQ(q[0], 1.0f);
             EXPECT_EQ(q[3], -1.0f);
             EXPECT_EQ(m[0], 1 / 8192.0f);
             EXPECT_EQ(a[2], 6 / 8192.0f);
             EXPECT_NEAR(r[0], rate3436, 5e-7);
             EXPECT_NEAR(r[2], -rate3436, 5e-7);
         }},
        {"capture bias", {}, [&] { EXPECT_EQ(orbk_command06(1), 1); }},
        {"gyro scale", {"--set", "130=300"},
         [&] {
             int scale = 0;
             ASSERT_EQ(orbk_read_gyro_scale(1, &scale), 1);
             EXPECT_EQ(scale, 300);
         }},
    };
    // Each case starts its own emulator, then unbinds, closes and stops it before the next case,
    // so no reply is left over to spill into the following case.
    for (const Conversion &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.args);
        c.check();
        TearDown();
        sim.stop();
    }
}

// fault is handed to the emulator's --fault option, call makes one library call, and result is the
// return code it must give.
struct Failure {
    const char *fault;
    std::function<int()> call;
    int result;
};

TEST_F(Emulated, FailurePaths)
{
    const std::vector<Failure> cases = {
        {"checksum", [] { int s = 9; int rc = orbk_get_serial(1, &s); return s == 0 ? rc : 99; }, -7},
        {"checksum", [] { float p, r, y; return orbk_get_euler(1, &p, &r, &y, 1); }, -7},
        {"short", [] { float m[3], a[3], r[3]; return orbk_get_vectors(1, m, a, r, 1); }, -4},
        {"short", [] { float q[4]; return orbk_get_quaternion(1, q, 1); }, -4},
        {"none", [] { float c = 5; int rc = orbk_get_temperature(1, &c); return c == 0 ? rc : 99; }, -4},
        {"late", [] { char t[12]; int rc = orbk_get_firmware(1, t); return std::strcmp(t, "UNK") == 0 ? rc : 99; }, -4},
        {"split", [] { int s; return orbk_get_serial(1, &s); }, -4},
        // The echo byte is not looked at.
        {"echo", [] { int s = 0; int rc = orbk_get_serial(1, &s); return s == 2045 ? rc : 99; }, 1},
        {"eeprom-echo", [] { int16_t v = 129; return orbk_write_eeprom(1, 44, &v); }, -9},
        {"none", [] { int16_t v = 0; return orbk_read_eeprom(1, 134, &v); }, -4},
    };
    for (const Failure &c : cases) {
        SCOPED_TRACE(c.fault);
        // Every case gets the same timing options, so only the fault differs between cases.
        start({"--fault", c.fault, "--late-ms", "400", "--gap-ms", "120"});
        EXPECT_EQ(c.call(), c.result);
        TearDown();
        sim.stop();
    }
}

TEST_F(Emulated, StrayOrLateBytesNeverPassAsAnEepromWord)
{
    // The short read's reply has no echo and no checksum: a byte too many, or
    // the tail of a split reply arriving after the read gave up, must fail
    // the read it falls into instead of shifting a word. Paced, so the bytes
    // come at their wire time as from a real sensor.
    struct Word { int16_t address; int16_t value; };
    // 0x1234 and 0x5678 are 4660 and 22136, the values the emulator is given below.
    const Word words[] = {{134, 0x1234}, {2, 0x5678}};
    for (const char *fault : {"extra:3", "extra:4", "split:5"}) {
        SCOPED_TRACE(fault);
        start({"--fault", fault, "--set", "134=4660", "--set", "2=22136"}, 38400, true);
        int good = 0;
        std::string seen;
        // The reads alternate between two words. A reply shifted by a stray byte would show up as
        // a wrong value on a read that still returns 1.
        for (int i = 0; i < 40; ++i) {
            const Word &w = words[i % 2];
            // A failed read must leave the -7 in place.
            int16_t v = -7;
            int rc = orbk_read_eeprom(1, w.address, &v);
            seen += " " + std::to_string(rc) + ":" + std::to_string(v);
            if (rc == 1) {
                ++good;
                EXPECT_EQ(v, w.value) << "read " << i << " of word " << w.address;
            } else {
                EXPECT_EQ(rc, -4) << "read " << i;
                EXPECT_EQ(v, -7) << "read " << i;
            }
        }
        // Each spoilt reply costs its own read; the reads between them stay good.
        EXPECT_GE(good, 20) << "results:" << seen;
        TearDown();
        sim.stop();
    }
}

TEST_F(Emulated, EepromAddressOutsideRangeSendsNothing)
{
    // The emulator logs every byte it receives, so the test can see exactly what reached the
    // sensor.
    std::string log = dir.file("sim.log");
    start({"--log", log});
    int16_t v = 7;
    // Addresses run from 0 to 255. Both 256 and -1 give -10 before anything is sent, and v keeps
    // its 7.
    EXPECT_EQ(orbk_read_eeprom(1, 256, &v), -10);
    EXPECT_EQ(orbk_read_eeprom(1, -1, &v), -10);
    EXPECT_EQ(orbk_write_eeprom(1, 256, &v), -10);
    EXPECT_EQ(orbk_write_eeprom(1, -1, &v), -10);
    EXPECT_EQ(v, 7);
    // A good read after them is the first thing the sensor heard.
    ASSERT_EQ(orbk_read_eeprom(1, 134, &v), 1);
    EXPECT_EQ(v, 2045);
    // Address 134 is 0x86, so the one command heard is a read request "08" followed by the address
    // byte.
    EXPECT_EQ(logged(log, "rx"), std::vector<std::string>{"08 86"});
}

TEST_F(Emulated, EepromRoundTripAndSignedWords)
{
    // 65535 stored in the EEPROM reads back as -1, because EEPROM words are signed, unlike raw
    // words.
    start({"--set", "134=65535"});
    int16_t v = 0;
    ASSERT_EQ(orbk_read_eeprom(1, 134, &v), 1);
    EXPECT_EQ(v, -1);
    // The values include both extremes of int16_t and zero. Each one is written to word 2 and read
    // back.
    const int16_t values[] = {0x1234, -1, -32768, 0};
    for (int16_t value : values) {
        ASSERT_EQ(orbk_write_eeprom(1, 2, &value), 1) << value;
        int16_t back = 99;
        ASSERT_EQ(orbk_read_eeprom(1, 2, &back), 1);
        EXPECT_EQ(back, value);
    }
}

TEST_F(Emulated, UnboundDeviceFailsAtTheWrite)
{
    start({});
    int serial = 5;
    // Device 3 was never mapped, so the call fails at the write with -3 and still zeroes the
    // serial.
    EXPECT_EQ(orbk_get_serial(3, &serial), -3);
    EXPECT_EQ(serial, 0);
}

TEST_F(Emulated, WrongLineSpeedGetsNoAnswer)
{
    // The emulator's line stays at its own speed while the library opens at 19200, so no usable
    // reply arrives and the read gives -4.
    start({}, 19200);
    int serial = 5;
    EXPECT_EQ(orbk_get_serial(1, &serial), -4);
}

TEST_F(Emulated, SecondOpenOfTheSensorsPortFails)
{
    start({});
    int rc = 0;
    // The refused open still prints its trying line before returning -1.
    std::string out = captureStdout([&] { rc = orbk_open_port(1, 38400, 8, 0, 1); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out, "trying to open port: COM1 # 1\n");
    // The first handle still talks to the sensor.
    int serial = 0;
    EXPECT_EQ(orbk_get_serial(1, &serial), 1);
}

} // namespace
