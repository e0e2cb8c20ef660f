// The sensor model in-process: reply layouts, EEPROM, timer, attitude
// consistency and the documented tare, self-test, hard-iron and gains models.
#include <gtest/gtest.h>

#include <cmath>

#include "protocol/orbisk_protocol.h"
#include "tests/emulator/port_client.h"
#include "emulator/sensor.h"

using orbsim::Sensor;
using orbsim::SensorOptions;
using orbtest::Bytes;
using orbtest::checksumOk;
using orbtest::sword;
using orbtest::word;

namespace {

// Short names for the guard bytes that EEPROM and hard-iron requests must carry; swapping them
// builds the rejected requests tested below.
const uint8_t A = ORB_GUARD_A, B = ORB_GUARD_B, C = ORB_GUARD_HARD_IRON;
const double kPi = 3.14159265358979323846;

// Later tests expect this sensor's Euler reply to read roll 20, pitch -10 and yaw 135 degrees,
// with a compensated rate of zero.
Sensor stillSensor()
{
    SensorOptions o;
    o.still = true;
    return Sensor(o);
}

// An empty result stands for no reply at all; t is the simulated time in seconds handed to the
// sensor.
Bytes ask(Sensor &s, const Bytes &req, double t = 0)
{
    auto r = s.handle(req, t);
    return r ? r->bytes : Bytes{};
}

struct Att {
    double m[3][3];
};

// The documented conventions, written out independently of the emulator:
// M maps earth vectors into the sensor frame, M = (Rz(yaw) Ry(pitch) Rx(roll))^T.
Att fromEuler(double rollDeg, double pitchDeg, double yawDeg)
{
    // Degrees are converted to radians. The entries are the transposed product Rz Ry Rx, so all
    // three angles at zero give the identity.
    double r = rollDeg * kPi / 180, p = pitchDeg * kPi / 180, y = yawDeg * kPi / 180;
    double cr = cos(r), sr = sin(r), cp = cos(p), sp = sin(p), cy = cos(y), sy = sin(y);
    return {{{cp * cy, cp * sy, -sp},
             {sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp},
             {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp}}};
}

// q0 scalar; M is the quaternion's rotation matrix by the standard formula.
Att fromQuat(double w, double x, double y, double z)
{
    // The formula assumes a unit quaternion. One decoded from 8192-scaled words is only close to
    // unit length, and the tolerances absorb the difference.
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
             {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
             {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

Att eulerReply(const Bytes &r)
{
    // Each angle word is a signed fraction of a full turn: 16384 counts is 90 degrees and -32768
    // is -180.
    return fromEuler(sword(r, 1) * 360.0 / 65536, sword(r, 3) * 360.0 / 65536, sword(r, 5) * 360.0 / 65536);
}

Att quatReply(const Bytes &r)
{
    // The four words are q0 to q3 scaled by 8192, so 8192 decodes to 1.0.
    return fromQuat(sword(r, 1) / 8192.0, sword(r, 3) / 8192.0, sword(r, 5) / 8192.0, sword(r, 7) / 8192.0);
}

// Column by column on the wire.
Att matrixReply(const Bytes &r)
{
    Att a;
    // k runs down each column: k = 0, 1, 2 fill rows 0 to 2 of column 0, and k = 3 starts column
    // 1. The words begin at byte 1, after the echoed code.
    for (int k = 0; k < 9; ++k) a.m[k % 3][k / 3] = sword(r, 1 + 2 * k) / 8192.0;
    return a;
}

// Comparing matrices rather than words means q and -q, which give the same matrix by the formula
// above, compare equal.
double maxDiff(const Att &a, const Att &b)
{
    double d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d = std::max(d, std::fabs(a.m[i][j] - b.m[i][j]));
    return d;
}

// The decoded value is counts times gain divided by 32768000. At gain 2000, a reading of 16384
// counts gives exactly 1.0.
double vectorValue(const Bytes &r, size_t at, unsigned gain) { return sword(r, at) * double(gain) / 32768000.0; }

// Gives the length of three consecutive signed words, so gravity decodes to about 1.0 whatever the
// attitude.
double length3(const Bytes &r, size_t at, unsigned gain)
{
    double x = vectorValue(r, at, gain), y = vectorValue(r, at + 2, gain), z = vectorValue(r, at + 4, gain);
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

// One row per command: the request, the total reply length, whether the reply is framed (echoed
// code first, checksum word last), and whether the word before the checksum is the timer.
struct LayoutCase {
    Bytes request;
    size_t length;
    bool framed;
    bool ticks;
};

TEST(SensorReplies, EveryCommandHasItsLengthEchoChecksumAndTicks)
{
    // The two short EEPROM forms reply with only the two data bytes. The tare and version replies
    // carry no timer word.
    const LayoutCase cases[] = {
        {{0x01}, 23, true, true},
        {{0x02}, 23, true, true},
        {{0x03}, 23, true, true},
        {{0x04}, 13, true, true},
        {{0x05}, 13, true, true},
        {{0x06}, 5, true, true},
        {{0x07}, 7, true, true},
        {{0x08, 0x82}, 2, false, false},
        {{0x09, A, 200, 0x00, 0x01, B}, 2, false, false},
        {{0x0A}, 23, true, true},
        {{0x0B}, 23, true, true},
        {{0x0C}, 31, true, true},
        {{0x0D}, 11, true, true},
        {{0x0E}, 11, true, true},
        {{0x0F, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2}, 5, true, false},
        {{0x11, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2}, 5, true, false},
        {{0x12}, 31, true, true},
        {{0x24, 0, 1, 0, 2, 0, 3}, 5, true, true},
        {{0x25}, 11, true, true},
        {{0x28, 0x00, 0x82}, 7, true, true},
        {{0x29, A, 0x00, 200, 0x00, 0x01, B}, 7, true, true},
        {{0x31}, 23, true, true},
        {{0x40, A, C}, 5, true, true},
        {{0x41}, 23, true, true},
        {{0x42, A, C, 1, 0x02, 0x08}, 11, true, true},
        {{0xF0}, 5, true, false},
        {{0xF1}, 5, true, false},
    };
    Sensor s;
    // Every request is made at one moment, so each timer word can be compared with ticksAt of that
    // same time.
    const double t = 1.2345;
    for (const auto &c : cases) {
        SCOPED_TRACE(orbtest::hex(c.request));
        Bytes r = ask(s, c.request, t);
        ASSERT_EQ(r.size(), c.length);
        // Unframed replies have no echo or checksum to check.
        if (!c.framed) continue;
        EXPECT_EQ(r[0], c.request[0]);
        EXPECT_TRUE(checksumOk(r));
        // The protocol header's length table must agree with the emulator for every framed code.
        EXPECT_EQ(static_cast<size_t>(orb_reply_length(c.request[0])), c.length);
        if (c.ticks) {
            // The timer occupies the two bytes just before the checksum word.
            EXPECT_EQ(word(r, r.size() - 4), s.ticksAt(t));
        }
    }
    // The self-test shift has no reply.
    EXPECT_FALSE(s.handle({0x27, 0x05}, t));
}

TEST(SensorReplies, FixedWordsOfFirmwareSerialTemperatureAndTare)
{
    Sensor s = stillSensor();
    EXPECT_EQ(word(ask(s, {0xF0}), 1), 3101u);
    EXPECT_EQ(word(ask(s, {0xF1}), 1), 2045u);
    EXPECT_EQ(word(ask(s, {0x07}), 1), 9830u); // 25 degrees Celsius
    // Both come from their EEPROM words.
    ask(s, {0x29, A, 0, 198, 0x0C, 0x1B, B});
    ask(s, {0x29, A, 0, 134, 0x01, 0x02, B});
    EXPECT_EQ(word(ask(s, {0xF0}), 1), 3099u);
    EXPECT_EQ(ask(s, {0xF1}), (Bytes{0xF1, 0x01, 0x02, 0x01, 0xF3}));
    // Tare replies: the word counts the tare commands since power-up, and the
    // test word is byte 0 plus it, unreduced.
    Bytes tare = ask(s, {0x0F, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2});
    EXPECT_TRUE(orb_tare_reply_ok(tare.data(), tare.size()));
    // The tare counts 1 and the later removal counts 2, so both commands advance one counter.
    EXPECT_EQ(word(tare, 1), 1u);
    Bytes remove = ask(s, {0x11, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2});
    EXPECT_EQ(word(remove, 1), 2u);
}

TEST(SensorTimer, TicksCountAtTheCalculationCycleAndWrap)
{
    SensorOptions o;
    o.ticksStart = 65533;
    Sensor s(o);
    // 0.0065536 s is 65536 x 1e-7. Later tests use half ticks so each check sits midway between
    // count changes.
    const double tick = 0.0065536;
    EXPECT_DOUBLE_EQ(s.tickSeconds(), tick);
    EXPECT_EQ(s.ticksAt(0), 65533u);
    // Starting at 65533, 2.5 ticks reach 65535 and 3.5 ticks wrap the 16-bit count to 0, so 10.5
    // ticks give 7.
    EXPECT_EQ(s.ticksAt(2.5 * tick), 65535u);
    EXPECT_EQ(s.ticksAt(3.5 * tick), 0u);
    EXPECT_EQ(s.ticksAt(10.5 * tick), 7u);
    Bytes r = ask(s, {0x0E}, 3.5 * tick);
    // The Euler reply's timer word, at byte 7, shows the same wrapped value.
    EXPECT_EQ(word(r, 7), 0u);

    // A new prescaler takes effect at once, counting on from where it was.
    double t = 10.5 * tick;
    ask(s, {0x29, A, 0, ORB_ADDR_TIMER_PRESCALER, 0, 4, B}, t);
    // Prescaler 4 gives 4 x 16 x 256 x 1e-7 = 1.6384 ms, a quarter of the default tick.
    EXPECT_DOUBLE_EQ(s.tickSeconds(), 4 * 16 * 256 * 1e-7);
    EXPECT_EQ(s.ticksAt(t), 7u);
    // The count stays at 7 at the moment of the change, and 10.5 new ticks later it reads 17.
    EXPECT_EQ(s.ticksAt(t + 10.5 * s.tickSeconds()), 17u);

    // Power-up starts again from the start value.
    s.powerUp(1.0);
    EXPECT_EQ(s.ticksAt(1.0), 65533u);
}

TEST(SensorEeprom, RoundTripThroughBothCommandForms)
{
    Sensor s;
    // Short write, desktop read.
    EXPECT_EQ(ask(s, {0x09, A, 124, 0x12, 0x34, B}), (Bytes{0x12, 0x34}));
    // The desktop read takes the address as a high byte, then a low byte.
    Bytes r = ask(s, {0x28, 0, 124});
    EXPECT_EQ(word(r, 1), 0x1234u);
    // Desktop write, short read; -1 in a signed field.
    r = ask(s, {0x29, A, 0, 172, 0xFF, 0xFF, B});
    EXPECT_EQ(word(r, 1), 0xFFFFu);
    EXPECT_TRUE(checksumOk(r));
    EXPECT_EQ(ask(s, {0x08, 172}), (Bytes{0xFF, 0xFF}));
    // An odd short address names the word holding that byte.
    EXPECT_EQ(ask(s, {0x08, 173}), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(s.eeprom().word(172), 0xFFFFu);
}

TEST(SensorEeprom, WritesWithWrongGuardBytesAreIgnored)
{
    const Bytes bad[] = {
        {0x09, B, 124, 0x12, 0x34, B},
        {0x09, A, 124, 0x12, 0x34, A},
        {0x29, 0x00, 0, 124, 0x12, 0x34, B},
        {0x29, A, 0, 124, 0x12, 0x34, 0x00},
        {0x29, A, 1, 124, 0x12, 0x34, B}, // address beyond 255
        {0x28, 1, 124},
        {0x40, A, A},
        {0x40, C, C},
        {0x42, A, B, 0, 0, 0},
        {0x0F, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, 0x00},
        {0x11, 0x00, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2},
        {0x0F, ORB_TARE_CONFIRM_2, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_0},
    };
    Sensor s;
    ask(s, {0x29, A, 0, 136, 0x10, 0x00, B}); // a tare word to see a change
    // Each bad request must give no reply, leave a note explaining the rejection, and leave the
    // whole EEPROM equal to this snapshot.
    const orbsim::Eeprom before = s.eeprom();
    for (const auto &req : bad) {
        SCOPED_TRACE(orbtest::hex(req));
        std::string note;
        EXPECT_FALSE(s.handle(req, 0.5, &note));
        EXPECT_FALSE(note.empty());
        EXPECT_TRUE(s.eeprom() == before);
    }
}

TEST(SensorAttitude, EulerQuaternionAndMatrixOfOneMomentAgree)
{
    Sensor moving;
    // Several moments are used so the attitude has moved between checks.
    for (double t : {0.0, 0.7, 2.2, 4.9, 8.3, 11.1, 13.6}) {
        SCOPED_TRACE(t);
        Att euler = eulerReply(ask(moving, {0x0E}, t));
        EXPECT_LT(maxDiff(euler, quatReply(ask(moving, {0x05}, t))), 0.001);
        // The matrix tolerance is tighter because entries are sent directly; one count is 1/8192,
        // about 0.00012.
        EXPECT_LT(maxDiff(euler, matrixReply(ask(moving, {0x0B}, t))), 0.0005);
        EXPECT_LT(maxDiff(euler, quatReply(ask(moving, {0x0C}, t))), 0.001);
        EXPECT_LT(maxDiff(euler, quatReply(ask(moving, {0x12}, t))), 0.001);
        // 0x31 carries the same angles, with the yaw unsigned.
        Bytes e = ask(moving, {0x0E}, t), c = ask(moving, {0x31}, t);
        // Equal words: a negative yaw is the same 16 bits read as signed or as unsigned.
        EXPECT_EQ(word(c, 1), word(e, 1));
        EXPECT_EQ(word(c, 3), word(e, 3));
        EXPECT_EQ(word(c, 5), word(e, 5));
    }
    // The instantaneous replies carry noise; held still they have none and
    // agree the same way.
    Sensor still = stillSensor();
    Att euler = eulerReply(ask(still, {0x0D}));
    EXPECT_LT(maxDiff(euler, quatReply(ask(still, {0x04}))), 0.001);
    EXPECT_LT(maxDiff(euler, matrixReply(ask(still, {0x0A}))), 0.0005);
    // and describe the gyro-stabilized attitude up to the hard-iron residue.
    EXPECT_LT(maxDiff(euler, eulerReply(ask(still, {0x0E}))), 0.002);
}

TEST(SensorAttitude, StillAttitudeAndUnsignedYaw)
{
    Sensor s = stillSensor();
    Bytes e = ask(s, {0x0E});
    // One count is 360/65536, about 0.0055 degrees, so 0.01 allows roughly two counts.
    EXPECT_NEAR(sword(e, 1) * 360.0 / 65536, 20.0, 0.01);
    EXPECT_NEAR(sword(e, 3) * 360.0 / 65536, -10.0, 0.01);
    EXPECT_NEAR(sword(e, 5) * 360.0 / 65536, 135.0, 0.01);
    // While the yaw is negative the signed and unsigned forms differ by 65536.
    Sensor moving;
    int seen = 0;
    // Sixty samples over 15 s; requiring more than five with negative yaw keeps the check from
    // passing vacuously.
    for (double t = 0; t < 15; t += 0.25) {
        Bytes se = ask(moving, {0x0E}, t), ue = ask(moving, {0x31}, t);
        if (sword(se, 5) < 0) {
            // For example, signed -16384 (-90 degrees) appears as 49152 unsigned.
            EXPECT_EQ(word(ue, 5), static_cast<unsigned>(sword(se, 5) + 65536));
            ++seen;
        }
    }
    EXPECT_GT(seen, 5);
}

TEST(SensorVectors, AccelerationHasTheLengthOfGravityAndRateFollowsTheAttitude)
{
    Sensor moving;
    const unsigned accelGain = moving.eeprom().word(ORB_ADDR_ACCEL_GAIN_SCALE);
    const unsigned magGain = moving.eeprom().word(ORB_ADDR_MAG_GAIN_SCALE);
    const unsigned gyroGain = moving.eeprom().word(ORB_ADDR_GYRO_GAIN_SCALE);
    // Expected field magnitude: sqrt(0.22^2 + 0.52^2), about 0.5646.
    const double field = std::sqrt(0.22 * 0.22 + 0.52 * 0.52);
    for (double t : {0.0, 1.3, 5.5, 9.9}) {
        SCOPED_TRACE(t);
        // The stabilized reply holds the magnetometer vector at byte 1, acceleration at byte 7 and
        // rate at byte 13, three words each.
        Bytes stab = ask(moving, {0x02}, t);
        EXPECT_NEAR(length3(stab, 7, accelGain), 1.0, 0.001);
        EXPECT_NEAR(length3(stab, 1, magGain), field, 0.001);
        Bytes inst = ask(moving, {0x03}, t);
        // The instantaneous reply carries noise, hence the looser tolerance.
        EXPECT_NEAR(length3(inst, 7, accelGain), 1.0, 0.01);
        // The gravity vector is the third row of M, negated: "up" in the sensor frame.
        Att m = matrixReply(ask(moving, {0x0B}, t));
        EXPECT_NEAR(vectorValue(stab, 7, accelGain), -m.m[0][2], 0.001);
        EXPECT_NEAR(vectorValue(stab, 9, accelGain), -m.m[1][2], 0.001);
        EXPECT_NEAR(vectorValue(stab, 11, accelGain), -m.m[2][2], 0.001);

        // Compensated rate against the change of the matrix over 20 ms:
        // M(t+h) M(t-h)^T = I - 2h [w x].
        const double h = 0.01;
        // Central difference: the matrix 10 ms before and 10 ms after t.
        Att a = matrixReply(ask(moving, {0x0B}, t - h)), b = matrixReply(ask(moving, {0x0B}, t + h));
        double d[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                d[i][j] = 0;
                // d = B times A transposed, the rotation between the two moments.
                for (int k = 0; k < 3; ++k) d[i][j] += b.m[i][k] * a.m[j][k];
            }
        // For a small rotation, d = I - 2h[w x] gives d[1][2] - d[2][1] = 4h wx, so dividing by 4h
        // recovers the rate; the other two axes use the matching pairs.
        EXPECT_NEAR(vectorValue(stab, 13, gyroGain), (d[1][2] - d[2][1]) / (4 * h), 0.02);
        EXPECT_NEAR(vectorValue(stab, 15, gyroGain), (d[2][0] - d[0][2]) / (4 * h), 0.02);
        EXPECT_NEAR(vectorValue(stab, 17, gyroGain), (d[0][1] - d[1][0]) / (4 * h), 0.02);
    }
    // At rest the compensated rate is zero and gravity is still 1 g.
    Sensor still = stillSensor();
    Bytes r = ask(still, {0x02});
    EXPECT_EQ(sword(r, 13), 0);
    EXPECT_EQ(sword(r, 15), 0);
    EXPECT_EQ(sword(r, 17), 0);
    EXPECT_NEAR(length3(r, 7, accelGain), 1.0, 0.001);
}

TEST(SensorVectors, CountsFollowTheGainScalesSoDecodedValuesStay)
{
    Sensor s = stillSensor();
    Bytes before = ask(s, {0x02});
    ask(s, {0x29, A, 0, ORB_ADDR_ACCEL_GAIN_SCALE, 0x07, 0xD0, B}); // 2000
    Bytes after = ask(s, {0x02});
    // before was read under gain 8500, so with the counts rescaled the decoded values must match.
    for (size_t at : {7u, 9u, 11u})
        EXPECT_NEAR(vectorValue(after, at, 2000), vectorValue(before, at, 8500), 0.0005);
    // 1 g at gain 2000 is 16384 counts.
    EXPECT_NEAR(length3(after, 7, 2000) * 16384, 16384, 3);
}

TEST(SensorModel, CaptureBiasZeroesTheCompensatedRateOfThatMoment)
{
    Sensor moving;
    const double t = 3.3;
    Bytes before = ask(moving, {0x02}, t);
    // A z-rate magnitude above 100 counts confirms there is rate at t for the capture to cancel.
    EXPECT_GT(std::abs(sword(before, 17)), 100); // yawing
    Bytes reply = ask(moving, {0x06}, t);
    EXPECT_EQ(reply.size(), 5u);
    Bytes after = ask(moving, {0x02}, t);
    // At the same moment, every compensated rate word is now within one count of zero.
    EXPECT_LE(std::abs(sword(after, 13)), 1);
    EXPECT_LE(std::abs(sword(after, 15)), 1);
    EXPECT_LE(std::abs(sword(after, 17)), 1);
}

TEST(SensorModel, TareMakesTheCurrentAttitudeTheReferenceUntilRemoved)
{
    Sensor s = stillSensor();
    const Bytes tare = {0x0F, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2};
    const Bytes remove = {0x11, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2};
    Bytes original = ask(s, {0x0E});
    // The still attitude, built independently, to compare with the tare words stored at 136
    // onward.
    Att attitude = fromEuler(20, -10, 135);
    ASSERT_EQ(ask(s, tare).size(), 5u);
    // The tare matrix words hold the attitude at the tare, column by column.
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(s.eeprom().signedWord(136 + 2 * k) / 8192.0, attitude.m[k % 3][k / 3], 0.0002);
    Bytes tared = ask(s, {0x0E});
    // After the tare every angle is within two counts of zero.
    for (size_t at : {1u, 3u, 5u}) EXPECT_LE(std::abs(sword(tared, at)), 2);
    Bytes q = ask(s, {0x05});
    // A scalar of about 8192 means a unit quaternion with no rotation.
    EXPECT_NEAR(sword(q, 1), 8192, 2);
    // Vectors stay in the sensor frame.
    EXPECT_EQ(ask(s, {0x02}).size(), 23u);
    ASSERT_EQ(ask(s, remove).size(), 5u);
    Bytes back = ask(s, {0x0E});
    for (size_t at : {1u, 3u, 5u}) EXPECT_NEAR(sword(back, at), sword(original, at), 2);
    // Removal puts back the identity: word 136 holds 8192 (1.0) and word 138 holds 0.
    EXPECT_EQ(s.eeprom().word(136), 8192u);
    EXPECT_EQ(s.eeprom().word(138), 0u);
}

TEST(SensorModel, SelfTestShiftMovesTheRawCounts)
{
    struct Case {
        uint8_t shift;
        int mag, accel, gyro;
    };
    // Effects add up: 3 = 1 + 2 gives gyro -2000 + 2000 = 0, and bit 8 moves nothing alone but
    // with bit 4 turns +1500 into -1500.
    const Case cases[] = {
        {0, 0, 0, 0},        {1, 0, 0, -2000},    {2, 0, 2000, 2000}, {3, 0, 2000, 0},
        {4, 1500, 0, 0},     {12, -1500, 0, 0},   {8, 0, 0, 0},       {15, -1500, 2000, 0},
    };
    Sensor s = stillSensor();
    Bytes base = ask(s, {0x01});
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.shift));
        // The shift command gives no reply, yet the sensor stores the shift.
        EXPECT_FALSE(s.handle({0x27, c.shift}, 0));
        EXPECT_EQ(s.selfTestShift(), c.shift);
        Bytes r = ask(s, {0x01});
        for (int k = 0; k < 9; ++k) {
            // Words 0 to 2 are magnetometer counts, 3 to 5 accelerometer and 6 to 8 gyro.
            int expect = k < 3 ? c.mag : (k < 6 ? c.accel : c.gyro);
            EXPECT_EQ(static_cast<int>(word(r, 1 + 2 * k)) - static_cast<int>(word(base, 1 + 2 * k)), expect)
                << "count " << k;
        }
    }
    // Power-up clears the shift.
    s.powerUp(1);
    EXPECT_EQ(s.selfTestShift(), 0);
}

TEST(SensorModel, RawCountsAreTheUncorrectedVectorsAboutMidScale)
{
    Sensor s = stillSensor();
    Bytes raw = ask(s, {0x01}), collect = ask(s, {0x41}), inst = ask(s, {0x03});
    for (int k = 0; k < 3; ++k) {
        // Raw unsigned counts are 32768 plus the signed value; signed -100 reads as raw 32668.
        EXPECT_EQ(static_cast<int>(word(raw, 1 + 2 * k)), 32768 + sword(collect, 1 + 2 * k));
        EXPECT_EQ(static_cast<int>(word(raw, 7 + 2 * k)), 32768 + sword(inst, 7 + 2 * k));
    }
}

TEST(SensorModel, HardIronOffsetsAreTheMidpointsOfTheCollectedExtremes)
{
    Sensor s;
    const unsigned magGain = s.eeprom().word(ORB_ADDR_MAG_GAIN_SCALE);
    // Initialize erases the stored offsets: the vectors then show the bias.
    ASSERT_EQ(ask(s, {0x40, A, C}, 0).size(), 5u);
    // After initialize, all three offset words read zero.
    for (int a : {172, 174, 176}) EXPECT_EQ(s.eeprom().word(a), 0u);
    // Compute with nothing collected keeps the offsets.
    Bytes none = ask(s, {0x42, A, C, 0, 0, 0}, 0);
    EXPECT_EQ(word(none, 1), 0u);

    Bytes last;
    // 300 samples over 15 s. The collect reply holds per-axis minima at byte 7 and maxima at byte
    // 13.
    for (double t = 0; t < 15; t += 0.05) last = ask(s, {0x41}, t);
    ASSERT_TRUE(checksumOk(last));
    int mid[3];
    for (int i = 0; i < 3; ++i) {
        int lo = sword(last, 7 + 2 * i), hi = sword(last, 13 + 2 * i);
        EXPECT_LT(lo, hi);
        // lround rounds halves away from zero: lo -300 and hi 501 give 100.5, which becomes 101.
        mid[i] = static_cast<int>(std::lround((lo + hi) / 2.0));
    }
    // 3-D: all three midpoints, stored in words 172, 174, 176.
    Bytes r3 = ask(s, {0x42, A, C, 0, 0x02, 0x08}, 15);
    ASSERT_EQ(r3.size(), 11u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sword(r3, 1 + 2 * i), mid[i]);
        EXPECT_EQ(s.eeprom().signedWord(172 + 2 * i), mid[i]);
    }
    // 2-D: X and Y the same, Z the midpoint less the vertical field
    // (520 milligauss = 520 x 32768 / MagGainScale counts).
    Bytes r2 = ask(s, {0x42, A, C, 1, 0x02, 0x08}, 15);
    EXPECT_EQ(sword(r2, 1), mid[0]);
    EXPECT_EQ(sword(r2, 3), mid[1]);
    EXPECT_EQ(sword(r2, 5), static_cast<int>(std::lround((sword(last, 11) + sword(last, 17)) / 2.0 -
                                                         520 * 32768.0 / magGain)));
    // A negative vertical field is sent as its two's complement word.
    Bytes rn = ask(s, {0x42, A, C, 1, 0xFD, 0xF8}, 15); // -520 mG
    EXPECT_EQ(sword(rn, 5), static_cast<int>(std::lround((sword(last, 11) + sword(last, 17)) / 2.0 +
                                                         520 * 32768.0 / magGain)));
}

TEST(SensorModel, GainsAreHeldUntilPowerUpReloadsThemFromTheEeprom)
{
    Sensor s;
    // Default live gains are 40, 100 and 10; the first matches EEPROM word 124.
    Bytes r = ask(s, {0x25});
    EXPECT_EQ(word(r, 1), 40u);
    EXPECT_EQ(word(r, 3), 100u);
    EXPECT_EQ(word(r, 5), 10u);
    // The three new gains are sent as words: 1000, 2000 and 65535.
    ASSERT_EQ(ask(s, {0x24, 0x03, 0xE8, 0x07, 0xD0, 0xFF, 0xFF}).size(), 5u);
    r = ask(s, {0x25});
    EXPECT_EQ(word(r, 1), 1000u);
    EXPECT_EQ(word(r, 3), 2000u);
    EXPECT_EQ(word(r, 5), 65535u);
    EXPECT_EQ(s.eeprom().word(124), 40u); // the EEPROM is not touched
    ask(s, {0x29, A, 0, 124, 0, 7, B});
    // Power-up reloads the gains from the EEPROM, so the first becomes 7 and the second returns to
    // 100.
    s.powerUp(1);
    r = ask(s, {0x25}, 1);
    EXPECT_EQ(word(r, 1), 7u);
    EXPECT_EQ(word(r, 3), 100u);
}

TEST(SensorModel, ContinuousModeCodes)
{
    Sensor s;
    for (unsigned code : {0x01u, 0x02u, 0x03u, 0x04u, 0x05u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x0Eu, 0x12u, 0x31u}) {
        SCOPED_TRACE(code);
        // EEPROM word 132 selects the continuous code; streamReply then builds a full framed reply
        // for it.
        ask(s, {0x29, A, 0, 132, 0, static_cast<uint8_t>(code), B});
        EXPECT_EQ(s.continuousCode(), code);
        auto r = s.streamReply(0.3);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->bytes.size(), static_cast<size_t>(orb_reply_length(code)));
        EXPECT_EQ(r->bytes[0], code);
        EXPECT_TRUE(checksumOk(r->bytes));
    }
    // Codes outside the streamable set leave the continuous code at 0 and produce no stream reply.
    for (unsigned code : {0x00u, 0x07u, 0x13u, 0xF0u}) {
        ask(s, {0x29, A, 0, 132, 0, static_cast<uint8_t>(code), B});
        EXPECT_EQ(s.continuousCode(), 0u);
        EXPECT_FALSE(s.streamReply(0.3));
    }
}

TEST(SensorModel, FixedWordsReplaceTheDataWords)
{
    Sensor s;
    std::vector<uint16_t> words = {0x4000, 0xC000, 0x8000, 0x7FFF, 1, 2, 3, 4, 5};
    // An override needs exactly dataWordCount words, 9 for 0x02; the timer and checksum are still
    // computed around them.
    ASSERT_TRUE(s.setWordOverride(0x02, words));
    Bytes r = ask(s, {0x02}, 0.1);
    for (size_t k = 0; k < words.size(); ++k) EXPECT_EQ(word(r, 1 + 2 * k), words[k]);
    EXPECT_EQ(word(r, 19), s.ticksAt(0.1));
    EXPECT_TRUE(checksumOk(r));
    ASSERT_TRUE(s.setWordOverride(0x07, {9830}));
    // The code byte 0x0F plus 0xFFF5 is 0x10004, which does not fit in 16 bits.
    ASSERT_TRUE(s.setWordOverride(0x0F, {0xFFF5}));
    // byte 0 + word above 65535: the test word wraps and the tare test fails.
    Bytes tare = ask(s, {0x0F, ORB_TARE_CONFIRM_0, ORB_TARE_CONFIRM_1, ORB_TARE_CONFIRM_2});
    EXPECT_FALSE(orb_tare_reply_ok(tare.data(), tare.size()));
    std::string error;
    EXPECT_FALSE(s.setWordOverride(0x02, {1, 2}, &error));
    // The error names the required count of 9.
    EXPECT_NE(error.find("9"), std::string::npos);
    // 0x27 has no reply, so it takes no override.
    EXPECT_FALSE(s.setWordOverride(0x27, {}));
    EXPECT_EQ(Sensor::dataWordCount(0xF0), 1);
    EXPECT_EQ(Sensor::dataWordCount(0x06), 0);
    EXPECT_EQ(Sensor::dataWordCount(0x0C), 13);
}
