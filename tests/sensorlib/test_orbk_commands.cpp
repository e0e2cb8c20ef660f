// Sensor command functions against a line this test answers itself, so each
// conversion can be checked on chosen words.
#include "sensorlib/orbk.h"
#include "tests/sensorlib/line_support.h"
#include "tests/support/tempdir.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orbtest;

namespace {

// Each test gets its own folder, ORBISK_PORTS set to it and an answering line linked there as
// COM2, built in declaration order.
class Commands : public ::testing::Test {
protected:
    TempDir dir{"orbkcmd"};
    PortsEnv env{dir.path()};
    AnsweringLine line{dir.path(), 2};

    void SetUp() override
    {
        ASSERT_TRUE(line.ok());
        int rc = 0;
        // Every test starts with port 2 open and device 1 bound to it; whatever the open prints is
        // captured and dropped.
        captureStdout([&] { rc = orbk_open_port(2, 38400, 8, 0, 1); });
        ASSERT_EQ(rc, 2);
        ASSERT_EQ(orbk_map_device(1, 2), 1);
    }
    void TearDown() override
    {
        // Every device is unbound and every port closed, so no binding or open port carries into
        // the next test.
        for (int d = 0; d < ORBK_DEVICES; ++d) orbk_unmap_device(d);
        for (int p = 0; p < ORBK_PORTS; ++p) orbk_com_close(p);
    }
};

// ---- Conversions ----

struct Values {
    // One record of 16 floats holds all outputs; each call gets slices of it, and entries it does
    // not write stay 0.
    float a[16] = {};
};

struct Conversion {
    const char *name;
    uint8_t command;           // request byte expected
    Bytes reply;               // what the sensor answers
    std::function<int(Values &)> call;
    std::vector<double> expect; // expected outputs in Values::a
    double tolerance;
};

// Arrays are handed over as slices of one value record.
int vectors(Values &v, int mode) { return orbk_get_vectors(1, v.a, v.a + 3, v.a + 6, mode); }
int euler(Values &v, int mode) { return orbk_get_euler(1, v.a, v.a + 1, v.a + 2, mode); }
int matrix(Values &v, int mode) { return orbk_get_matrix(1, reinterpret_cast<float(*)[3]>(v.a), mode); }

// Word 3436 over 3435.973876953125, the divisor the mode-2 case uses, is about 1.0000076, not
// exactly 1.
const double rate3436 = 3436.0 / 3435.973876953125;

TEST_F(Commands, Conversions)
{
    // Vectors, quaternions and matrices are words over 8192 (8192 gives 1, -1 gives -1/8192),
    // rates are words over 3435.973876953125, angles are words times 360/65536, and raw words are
    // kept unsigned, so 65535 stays 65535. The last word of each frame is ticks, not an output.
    // The matrix arrives column by column and is read out row by row: word 4, 28672, is M12 and
    // becomes output 1, 3.5. Temperature and timer share request 0x07: word 1 times 0.12207 and
    // word 2 times 0.0065536.
    const Conversion cases[] = {
        {"vectors mode 1", 0x03,
         frame(0x03, {8192, -8192, 4096, 16384, -1, 0, 3436, -3436, 0, 1234}),
         [](Values &v) { return vectors(v, 1); },
         {1.0, -1.0, 0.5, 2.0, -1.0 / 8192, 0, rate3436, -rate3436, 0}, 1e-6},
        {"vectors mode 2", 0x02, frame(0x02, {0, 0, 0, 0, 0, 0, 32767, -32768, 1, 7}),
         [](Values &v) { return vectors(v, 2); },
         {0, 0, 0, 0, 0, 0, 32767 / 3435.973876953125, -32768 / 3435.973876953125, 1 / 3435.973876953125},
         1e-5},
        {"vectors other mode", 0x02, frame(0x02, {8192, 0, 0, 0, 0, 0, 0, 0, 0, 7}),
         [](Values &v) { return vectors(v, 0); }, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"raw", 0x01, frame(0x01, {65535, 32768, 0, 1, 2, 3, 40000, 50000, 60000, 9}),
         [](Values &v) { return orbk_get_raw(1, v.a, v.a + 3, v.a + 6); },
         {65535, 32768, 0, 1, 2, 3, 40000, 50000, 60000}, 0},
        {"quaternion mode 1", 0x04, frame(0x04, {8192, -4096, 0, 32767, 5}),
         [](Values &v) { return orbk_get_quaternion(1, v.a, 1); }, {1.0, -0.5, 0, 32767 / 8192.0}, 0},
        {"quaternion mode 2", 0x05, frame(0x05, {-8192, 0, 2048, 0, 5}),
         [](Values &v) { return orbk_get_quaternion(1, v.a, 2); }, {-1.0, 0, 0.25, 0}, 0},
        // Column by column on the wire: words 1..9 are M11 M21 M31 M12 ...
        {"matrix mode 1", 0x0A, frame(0x0A, {8192, 2 * 8192, 3 * 8192, 28672, -8192, 0, 4096, 1, -2, 3}),
         [](Values &v) { return matrix(v, 1); },
         {1, 3.5, 0.5, 2, -1, 1.0 / 8192, 3, 0, -2.0 / 8192}, 0},
        {"matrix mode 2", 0x0B, frame(0x0B, {1, 2, 3, 4, 5, 6, 7, 8, 9, 3}),
         [](Values &v) { return matrix(v, 2); },
         {1 / 8192.0, 4 / 8192.0, 7 / 8192.0, 2 / 8192.0, 5 / 8192.0, 8 / 8192.0, 3 / 8192.0, 6 / 8192.0,
          9 / 8192.0},
         0},
        // Wire order roll, pitch, yaw; outputs pitch, roll, yaw.
        {"euler mode 1", 0x0D, frame(0x0D, {16384, -32768, 100, 77}),
         [](Values &v) { return euler(v, 1); }, {-180.0, 90.0, 100 * 360.0 / 65536}, 0},
        {"euler mode 2", 0x0E, frame(0x0E, {-1, 32767, -16384, 77}),
         [](Values &v) { return euler(v, 2); }, {32767 * 360.0 / 65536, -360.0 / 65536, -90.0}, 0},
        {"temperature", 0x07, frame(0x07, {200, 1000}),
         [](Values &v) { return orbk_get_temperature(1, v.a); }, {200 * 0.12207f}, 0},
        {"timer", 0x07, frame(0x07, {200, 1000}), [](Values &v) { return orbk_get_timer(1, v.a); },
         {1000 * 0.0065536f}, 0},
        {"timer at wrap", 0x07, frame(0x07, {0, 65535}), [](Values &v) { return orbk_get_timer(1, v.a); },
         {65535 * 0.0065536f}, 0},
        {"quat vectors", 0x0C,
         frame(0x0C, {8192, 0, -8192, 4096, 8192, 0, 0, 0, 16384, 0, 3436, 0, -3436, 321}),
         [](Values &v) { return orbk_get_quat_vectors(1, v.a, v.a + 4, v.a + 7, v.a + 10); },
         {1, 0, -1, 0.5, 1, 0, 0, 0, 2, 0, rate3436, 0, -rate3436}, 1e-6},
    };
    // Each case queues its reply, calls once and checks the single request byte; received() need
    // not wait, because the reply goes out only after the request is stored. A zero tolerance
    // demands exact equality with the expectation cast to float.
    for (const Conversion &c : cases) {
        SCOPED_TRACE(c.name);
        line.answer(c.reply);
        Values v;
        EXPECT_EQ(c.call(v), 1);
        EXPECT_EQ(line.received(), Bytes{c.command});
        for (size_t i = 0; i < c.expect.size(); ++i) {
            if (c.tolerance == 0) EXPECT_EQ(v.a[i], (float)c.expect[i]) << "output " << i;
            else EXPECT_NEAR(v.a[i], c.expect[i], c.tolerance) << "output " << i;
        }
    }
}

TEST_F(Commands, RateWord3436AndEdgeAngles)
{
    float mag[3], acc[3], rate[3];
    line.answer(frame(0x03, {8192, 0, 0, 0, 0, 0, 3436, 0, 0, 0}));
    ASSERT_EQ(orbk_get_vectors(1, mag, acc, rate, 1), 1);
    EXPECT_FLOAT_EQ(mag[0], 1.0f);
    // The 5e-7 tolerance tells 1.0000076 apart from the 1.0 that dividing by 3436 would give.
    EXPECT_NEAR(rate[0], 1.0000076, 5e-7);

    float pitch, roll, yaw;
    line.answer(frame(0x0D, {16384, -32768, 0, 0}));
    ASSERT_EQ(orbk_get_euler(1, &pitch, &roll, &yaw, 1), 1);
    // Word 16384 must give exactly 90 degrees and -32768 exactly -180, with roll and pitch swapped
    // from their wire order.
    EXPECT_EQ(roll, 90.0f);
    EXPECT_EQ(pitch, -180.0f);
}

TEST_F(Commands, SerialAndFirmwareTexts)
{
    struct Case { int version; const char *text; };
    // A version splits into thousands, hundreds and the last two digits: 12345 is 12.3.45 and 100
    // is 0.1.0, while 0 must give the empty text.
    const Case cases[] = {{3101, "3.1.1"}, {12345, "12.3.45"}, {65535, "65.5.35"}, {100, "0.1.0"}, {0, ""}};
    for (const Case &c : cases) {
        line.answer(frame(0xF0, {c.version}));
        char text[8];
        // Filling with '#' makes a missing terminator fail the comparison; "65.5.35" plus its
        // terminator fills all 8 bytes.
        std::memset(text, '#', sizeof text);
        EXPECT_EQ(orbk_get_firmware(1, text), 1) << c.version;
        EXPECT_STREQ(text, c.text) << c.version;
        EXPECT_EQ(line.received(), Bytes{0xF0});
    }
    // 258 is the word 01 02.
    line.answer(frame(0xF1, {258}));
    int serial = -1;
    EXPECT_EQ(orbk_get_serial(1, &serial), 1);
    EXPECT_EQ(serial, 258);
    EXPECT_EQ(line.received(), Bytes{0xF1});
}

TEST_F(Commands, CaptureBiasReadsAndChecksItsReply)
{
    line.answer(frame(0x06, {55}));
    EXPECT_EQ(orbk_command06(1), 1);
    EXPECT_EQ(line.received(), Bytes{0x06});
    Bytes bad = frame(0x06, {55});
    // Byte 4 is the checksum's low byte (06 00 37 00 3D), so flipping one bit gives the checksum
    // failure, -7.
    bad[4] ^= 1;
    line.answer(bad);
    EXPECT_EQ(orbk_command06(1), -7);
}

TEST_F(Commands, WrongEchoWithGoodChecksumIsAccepted)
{
    // Only the checksum decides: an echo of 0x99 to request 0xF1 still gives status 1.
    line.answer(frame(0x99, {258}));
    int serial = 0;
    EXPECT_EQ(orbk_get_serial(1, &serial), 1);
    EXPECT_EQ(serial, 258);
}

// ---- Failures ----

struct Outputs {
    // Sentinel values show what a failing call writes: 77, "keep" and 42.0 stay unless
    // overwritten.
    int serial = 77;
    char text[12] = "keep";
    float f[12];
    Outputs() { for (float &x : f) x = 42.0f; }
};

// Each command function with the reply length it reads; checks what a
// failure leaves in its outputs.
struct Command {
    const char *name;
    uint8_t code;
    // The reply length in bytes is the echo, the data words and a two-byte checksum: 5 holds one
    // word and 23 holds ten.
    int length;
    std::function<int(int, Outputs &)> call;
    std::function<void(const Outputs &)> onFailure;
};

const std::vector<Command> &commands()
{
    // Commands whose float outputs a failure must leave untouched.
    auto untouched = [](const Outputs &o) {
        for (float x : o.f) EXPECT_EQ(x, 42.0f);
    };
    static const std::vector<Command> all = {
        {"serial", 0xF1, 5, [](int d, Outputs &o) { return orbk_get_serial(d, &o.serial); },
         [](const Outputs &o) { EXPECT_EQ(o.serial, 0); }},
        {"firmware", 0xF0, 5, [](int d, Outputs &o) { return orbk_get_firmware(d, o.text); },
         [](const Outputs &o) { EXPECT_STREQ(o.text, "UNK"); }},
        {"temperature", 0x07, 7, [](int d, Outputs &o) { return orbk_get_temperature(d, o.f); },
         [](const Outputs &o) { EXPECT_EQ(o.f[0], 0.0f); }},
        {"timer", 0x07, 7, [](int d, Outputs &o) { return orbk_get_timer(d, o.f); },
         [](const Outputs &o) { EXPECT_EQ(o.f[0], 0.0f); }},
        {"raw", 0x01, 23, [](int d, Outputs &o) { return orbk_get_raw(d, o.f, o.f + 3, o.f + 6); }, untouched},
        {"vectors", 0x03, 23, [](int d, Outputs &o) { return orbk_get_vectors(d, o.f, o.f + 3, o.f + 6, 1); },
         untouched},
        {"quaternion", 0x05, 13, [](int d, Outputs &o) { return orbk_get_quaternion(d, o.f, 2); }, untouched},
        {"bias", 0x06, 5, [](int d, Outputs &) { return orbk_command06(d); }, untouched},
        {"matrix", 0x0B, 23,
         [](int d, Outputs &o) { return orbk_get_matrix(d, reinterpret_cast<float(*)[3]>(o.f), 2); }, untouched},
        {"quat vectors", 0x0C, 31,
         [](int d, Outputs &o) { return orbk_get_quat_vectors(d, o.f, o.f + 4, o.f + 7, o.f + 10); }, untouched},
        {"euler", 0x0E, 11, [](int d, Outputs &o) { return orbk_get_euler(d, o.f, o.f + 1, o.f + 2, 2); },
         untouched},
    };
    return all;
}

Bytes goodReply(const Command &c)
{
    // (length - 3) / 2 words of 0x0102 with a correct checksum: 23 bytes gives 10 words.
    return frame(c.code, std::vector<int>((size_t)(c.length - 3) / 2, 0x0102));
}

TEST_F(Commands, SpoiltRepliesFailAndLeaveOutputsAsAFailureDoes)
{
    struct Spoil {
        const char *name;
        std::function<void(Bytes &)> spoil;
        int status;
    };
    // Each spoil is applied to every command's good reply.
    const Spoil spoils[] = {
        {"checksum differs", [](Bytes &r) { r.back() ^= 0x40; }, -7},
        // The read times out short; the library says -4, never -5.
        {"short by one byte", [](Bytes &r) { r.pop_back(); }, -4},
    };
    for (const Spoil &s : spoils) {
        for (const Command &c : commands()) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.name);
            Bytes r = goodReply(c);
            s.spoil(r);
            line.answer(r);
            Outputs o;
            EXPECT_EQ(c.call(1, o), s.status);
            // On failure, serial becomes 0, the firmware text "UNK", and temperature and timer 0;
            // the rest keep their 42s.
            c.onFailure(o);
        }
    }
}

TEST_F(Commands, UnboundDeviceFailsAtTheWrite)
{
    // Device 5 was never bound: its port is 0, which was never opened.
    for (const Command &c : commands()) {
        SCOPED_TRACE(c.name);
        Outputs o;
        EXPECT_EQ(c.call(5, o), -3);
        c.onFailure(o);
    }
    int16_t v = 0;
    EXPECT_EQ(orbk_read_eeprom(5, 134, &v), -3);
    EXPECT_EQ(orbk_write_eeprom(5, 134, &v), -3);
    // The 20 ms wait confirms that no request reached the line.
    EXPECT_TRUE(line.received(20).empty());
}

TEST_F(Commands, DeviceOutsideTableGivesMinus8AndSendsNothing)
{
    // Devices past either end of the table fail with -8 before anything is written.
    for (int device : {17, -1, 1000}) {
        for (const Command &c : commands()) {
            SCOPED_TRACE(std::string(c.name) + " device " + std::to_string(device));
            Outputs o;
            EXPECT_EQ(c.call(device, o), -8);
            c.onFailure(o);
        }
        unsigned char r[8];
        EXPECT_EQ(orbk_send(device, 0xF1, r, 5), -8);
        int16_t v = 5;
        EXPECT_EQ(orbk_read_eeprom(device, 134, &v), -8);
        EXPECT_EQ(orbk_write_eeprom(device, 134, &v), -8);
        int scale = 3;
        EXPECT_EQ(orbk_read_gyro_scale(device, &scale), -8);
        // The failed EEPROM read left its output at 5.
        EXPECT_EQ(v, 5);
    }
    EXPECT_TRUE(line.received(20).empty());
}

TEST_F(Commands, SendWithoutReplyLengthOnlyWrites)
{
    unsigned char r[1] = {0x33};
    // A reply length of 0 or below writes the request, returns 0 and leaves the buffer alone; both
    // requests arrive back to back.
    EXPECT_EQ(orbk_send(1, 0x06, r, 0), 0);
    EXPECT_EQ(orbk_send(1, 0x07, r, -1), 0);
    EXPECT_EQ(line.received(50), (Bytes{0x06, 0x07}));
    EXPECT_EQ(r[0], 0x33);
}

TEST_F(Commands, SendWithReplyTooShortForAChecksumGivesMinus7)
{
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // Exactly n bytes, so a look outside the buffer would be caught.
        std::unique_ptr<unsigned char[]> r(new unsigned char[n]);
        // n zero bytes answer request 0x08; the request still goes out before the short reply is
        // refused.
        line.answer(Bytes((size_t)n, 0));
        EXPECT_EQ(orbk_send(1, 0x08, r.get(), n), -7);
        EXPECT_EQ(line.received(), Bytes{0x08});
    }
}

TEST_F(Commands, InputWaitingBeforeARequestIsDiscarded)
{
    // A late reply, an extra byte, the tail of a split reply: none of them
    // may be read as the answer to the next request.
    struct Case { const char *name; Bytes stale; };
    const Case cases[] = {
        {"late serial reply", frame(0xF1, {1})},
        {"one extra byte", {0xEE}},
        {"tail of a split reply", {0x07, 0xF8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // send() puts the stale bytes on the line at once, while answer() holds the good reply
        // until the request starts arriving, so the stale bytes are already waiting before the
        // request.
        line.send(c.stale);
        line.answer(frame(0xF1, {2045}));
        int serial = 0;
        EXPECT_EQ(orbk_get_serial(1, &serial), 1);
        EXPECT_EQ(serial, 2045);
        EXPECT_EQ(line.received(), Bytes{0xF1});
        // The short EEPROM reply has no checksum to catch a shifted word.
        line.send(c.stale);
        // An EEPROM read gets two bare bytes: 00 40 is 64, and the request is 0x08 followed by the
        // address.
        line.answer({0x00, 0x40});
        int16_t v = 0;
        EXPECT_EQ(orbk_read_eeprom(1, 130, &v), 1);
        EXPECT_EQ(v, 64);
        EXPECT_EQ(line.received(), (Bytes{0x08, 130}));
    }
}

TEST_F(Commands, ReplyTooLateFailsAndIsNotTakenByTheNextExchange)
{
    int serial = 7;
    // With no reply queued the read times out with -4, and the serial is set to 0.
    EXPECT_EQ(orbk_get_serial(1, &serial), -4);
    EXPECT_EQ(serial, 0);
    // Drops the request already seen, so later checks start empty.
    line.received();
    // The reply comes after the read gave up.
    line.send(frame(0xF1, {1}));
    line.answer(frame(0xF0, {3101}));
    char text[12];
    // Getting 3.1.1 shows the late serial frame was discarded before the firmware request.
    EXPECT_EQ(orbk_get_firmware(1, text), 1);
    EXPECT_STREQ(text, "3.1.1");
}

// ---- EEPROM ----

TEST_F(Commands, EepromReadSendsAddressAndGivesSignedWord)
{
    struct Case { int16_t address; Bytes reply; int16_t value; };
    // The two reply bytes are a big-endian signed word: FF FF is -1 and 80 00 is -32768.
    const Case cases[] = {{134, {0xFF, 0xFF}, -1}, {0, {0x01, 0x02}, 258}, {255, {0x80, 0x00}, -32768}, {131, {0x00, 0x40}, 64}};
    for (const Case &c : cases) {
        line.answer(c.reply);
        int16_t v = 0;
        EXPECT_EQ(orbk_read_eeprom(1, c.address, &v), 1);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(line.received(), (Bytes{0x08, (uint8_t)c.address}));
    }
}

TEST_F(Commands, EepromAddressOutsideRangeSendsNothing)
{
    // Only 0 to 255 are addresses; any other gives -10, sends nothing and leaves v at 9.
    for (int16_t address : {(int16_t)256, (int16_t)-1, (int16_t)-32768, (int16_t)1000}) {
        int16_t v = 9;
        EXPECT_EQ(orbk_read_eeprom(1, address, &v), -10) << address;
        EXPECT_EQ(v, 9);
        EXPECT_EQ(orbk_write_eeprom(1, address, &v), -10) << address;
    }
    EXPECT_TRUE(line.received(30).empty());
}

TEST_F(Commands, EepromWrite)
{
    struct Case { int16_t address; int16_t value; Bytes echo; int result; };
    const Case cases[] = {
        {44, 129, {0x00, 0x81}, 1},
        {44, 129, {0x00, 0x40}, -9},
        {200, -1, {0xFF, 0xFF}, 1},
        {2, 0x1234, {0x12, 0x35}, -9},
        {2, 0x1234, {0x12}, -4},
        // The echo has no checksum: a byte after it may be the start of a
        // shifted word, so the write is not taken as done.
        {44, 129, {0x00, 0x81, 0xEE}, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.address) + "=" + std::to_string(c.value));
        line.answer(c.echo);
        EXPECT_EQ(orbk_write_eeprom(1, c.address, &c.value), c.result);
        uint16_t w = (uint16_t)c.value;
        // The request is always 0x09 0xA5, the address, the value high then low, then 0x5A. An
        // echo that differs from the value gives -9 (00 40 for 129, 12 35 for 0x1234), and a short
        // echo gives -4.
        EXPECT_EQ(line.received(), (Bytes{0x09, 0xA5, (uint8_t)c.address, (uint8_t)(w >> 8), (uint8_t)(w & 0xFF), 0x5A}));
    }
}

TEST_F(Commands, EepromReadOfOtherThanTwoBytesGivesMinus4AndTheNextReadIsClean)
{
    // Replies of one, three and four bytes all give -4, and the next read of 00 40 must still give
    // 64, so no leftover byte shifts it.
    const Bytes replies[] = {{0x01}, {0x01, 0x2C, 0xEE}, {0x01, 0x2C, 0x01, 0x2C}};
    for (const Bytes &reply : replies) {
        SCOPED_TRACE(reply.size());
        int16_t v = 3;
        line.answer(reply);
        EXPECT_EQ(orbk_read_eeprom(1, 10, &v), -4);
        EXPECT_EQ(v, 3);
        line.answer({0x00, 0x40});
        EXPECT_EQ(orbk_read_eeprom(1, 130, &v), 1);
        EXPECT_EQ(v, 64);
        line.received();
    }
}

TEST_F(Commands, GyroScale)
{
    // The scale is the signed word at EEPROM address 130: 00 80 is 128 and FF FF is -1.
    line.answer({0x00, 0x80});
    int scale = 0;
    EXPECT_EQ(orbk_read_gyro_scale(1, &scale), 1);
    EXPECT_EQ(scale, 128);
    EXPECT_EQ(line.received(), (Bytes{0x08, 130}));
    line.answer({0xFF, 0xFF});
    EXPECT_EQ(orbk_read_gyro_scale(1, &scale), 1);
    EXPECT_EQ(scale, -1);
    line.received();
    // No word: the scale the conversions use, and its own status.
    scale = 0;
    EXPECT_EQ(orbk_read_gyro_scale(1, &scale), -11);
    EXPECT_EQ(scale, 64);
    line.received();
    // The conversions keep the scale set at binding.
    float m[3], a[3], r[3];
    line.answer(frame(0x02, {0, 0, 0, 0, 0, 0, 3436, 0, 0, 0}));
    ASSERT_EQ(orbk_get_vectors(1, m, a, r, 2), 1);
    // Rate word 3436 still gives 1.0000076 after the scale reads of 128 and -1.
    EXPECT_NEAR(r[0], 1.0000076, 5e-7);
}

TEST_F(Commands, UnmapClosesThePortBoundToTheDevice)
{
    orbk_unmap_device(17); // ignored
    int serial = 0;
    line.answer(frame(0xF1, {5}));
    EXPECT_EQ(orbk_get_serial(1, &serial), 1);
    line.received();
    // Unbinding the only device on port 2 closes it: the next request fails with -3 and nothing
    // reaches the line.
    orbk_unmap_device(1);
    EXPECT_EQ(orbk_get_serial(1, &serial), -3);
    EXPECT_TRUE(line.received(20).empty());
    // Binding again without opening the port does not revive the handle.
    ASSERT_EQ(orbk_map_device(1, 2), 1);
    EXPECT_EQ(orbk_get_serial(1, &serial), -3);
}

TEST_F(Commands, UnmapClosesNothingThatAnotherDeviceUses)
{
    // Port 0 is bound like any other; the unbound entries hold 0 as well.
    PtyLine zero(dir.path(), 0);
    ASSERT_TRUE(zero.ok());
    int rc = 0;
    captureStdout([&] { rc = orbk_open_port(0, 38400, 8, 0, 1); });
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(orbk_map_device(2, 0), 2);
    ASSERT_EQ(orbk_map_device(3, 2), 3); // shares device 1's port
    int serial = 0;
    struct Step { const char *name; int unmap; };
    // Unbinding device 5 or 0, whose entries hold port 0, must not close port 0; unbinding device
    // 3, once or twice, must not close port 2, which device 1 still uses.
    const Step steps[] = {{"never bound", 5}, {"never bound, 0", 0}, {"shares the port", 3}, {"twice", 3}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        orbk_unmap_device(s.unmap);
        line.answer(frame(0xF1, {11}));
        EXPECT_EQ(orbk_get_serial(1, &serial), 1);
        EXPECT_EQ(serial, 11);
        // The frame goes onto port 0 ahead of the request, so an open port discards it and device
        // 2 times out, where a closed port would give -3.
        zero.send(frame(0xF1, {22}));
        EXPECT_EQ(orbk_get_serial(2, &serial), -4); // its input was discarded: the port is open
        EXPECT_EQ(zero.received(50), Bytes{0xF1});
    }
    // The last device on a port closes it.
    orbk_unmap_device(1);
    orbk_unmap_device(2);
    // Binding new devices to both ports after their last users left gives -3, since neither port
    // is open any more.
    ASSERT_EQ(orbk_map_device(4, 2), 4);
    ASSERT_EQ(orbk_map_device(5, 0), 5);
    EXPECT_EQ(orbk_get_serial(4, &serial), -3);
    EXPECT_EQ(orbk_get_serial(5, &serial), -3);
}

TEST_F(Commands, TwoDevicesOnTwoPorts)
{
    // A second line on COM3 answers only its own port with a different serial, so a request sent
    // down the wrong port would show as a swapped or missing value.
    AnsweringLine second(dir.path(), 3);
    ASSERT_TRUE(second.ok());
    int rc = 0;
    captureStdout([&] { rc = orbk_open_port(3, 38400, 8, 0, 1); });
    ASSERT_EQ(rc, 3);
    ASSERT_EQ(orbk_map_device(2, 3), 2);
    line.answer(frame(0xF1, {11}));
    second.answer(frame(0xF1, {22}));
    int a = 0, b = 0;
    EXPECT_EQ(orbk_get_serial(1, &a), 1);
    EXPECT_EQ(orbk_get_serial(2, &b), 1);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
}

} // namespace
