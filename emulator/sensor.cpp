/*
 * Simulates an orientation sensor that answers binary requests. handle checks a request's length
 * and guard bytes, then either changes state (EEPROM words, tare, gains, self-test bits, captured
 * gyro bias, hard-iron min/max) or builds a Frame. Data commands go through dataFrame, which calls
 * measure to combine the Motion attitude, fixed errors, noise and EEPROM gains, offsets and tare.
 * seal then applies any word override, appends the tick count and adds the checksum. The tick
 * counter is kept as a base value plus a base time and is rebased by retime whenever a timer word
 * changes, so ticks stay continuous across period changes.
 */
#include "emulator/sensor.h"

#include <algorithm>
#include <cmath>

#include "emulator/motion.h"
#include "protocol/orbisk_protocol.h"

namespace orbsim {

// Fixed truths of the model: the earth field in earth axes, a hard-iron error added in sensor
// axes, and a gyro bias in rad/s that capture-bias can remove.
const Vec3 Sensor::kEarthField{0.22, 0.0, 0.52};
const Vec3 Sensor::kHardIron{0.060, -0.045, 0.030};
const Vec3 Sensor::kGyroBias{0.012, -0.008, 0.005};

namespace {

const double kAccelNoise = 0.002;  // g
const double kMagNoise = 0.0015;   // gauss
const double kRateNoise = 0.004;   // rad/s
// 65536 counts per turn: 90 degrees is 16384 counts, and one degree is about 182 counts.
const double kAngleScale = 65536.0 / 360.0;
// 1.0 becomes 8192 counts, so unitCounts can hold values from about -4 to +4 before it saturates.
const double kUnitScale = 8192.0;  // quaternion and matrix elements
const int kSelfTestShift = 2000;   // gyro and accelerometer counts
const int kSelfTestMagShift = 1500;

uint16_t word16(long v) { return static_cast<uint16_t>(v & 0xFFFF); }

uint16_t unitCounts(double v)
{
    // Clamped before the 16-bit mask so out-of-range values saturate instead of wrapping; for
    // example 0.5 gives 4096 (0x1000) and -1 gives -8192 (0xE000).
    long c = std::lround(v * kUnitScale);
    return word16(std::clamp(c, -32768L, 32767L));
}

// Signed angle counts: degrees x 65536 / 360, wrapped into -32768..32767.
uint16_t angleCounts(double radians)
{
    // Not clamped: the mask wraps, so 180 degrees gives 32768 (0x8000, read as -32768), and 270
    // degrees gives 0xC000, which reads as -90 degrees.
    long c = std::lround(rad2deg(radians) * kAngleScale);
    return word16(c);
}

// Degrees to 0..65535 counts, for the unsigned yaw of 0x31.
uint16_t unsignedAngleCounts(double radians)
{
    // fmod keeps the sign, hence the +360: -90 degrees becomes 270, which is 49152 counts.
    double deg = std::fmod(rad2deg(radians), 360.0);
    if (deg < 0) deg += 360.0;
    long c = std::lround(deg * kAngleScale);
    return word16(c);
}

void pushVec(std::vector<uint16_t> &w, Vec3 v, unsigned gain)
{
    // vectorCounts is signed; the cast keeps its two's-complement bit pattern in the word.
    for (int i = 0; i < 3; ++i) w.push_back(static_cast<uint16_t>(Sensor::vectorCounts(v[i], gain)));
}

void pushQuat(std::vector<uint16_t> &w, const Mat3 &c)
{
    // matToQuat returns w >= 0, so the first word never has its sign bit set.
    Quat q = matToQuat(c);
    w.push_back(unitCounts(q.w));
    w.push_back(unitCounts(q.x));
    w.push_back(unitCounts(q.y));
    w.push_back(unitCounts(q.z));
}

// Column by column: M11, M21, M31, M12, ...
void pushMatrix(std::vector<uint16_t> &w, const Mat3 &c)
{
    // Column-major order: words 0 to 2 are the first column, the same layout that tareMatrix and
    // tare use for the EEPROM.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) w.push_back(unitCounts(c.m[row][col]));
}

void pushEuler(std::vector<uint16_t> &w, const Mat3 &c, bool unsignedYaw)
{
    Euler e = matToEuler(c);
    w.push_back(angleCounts(e.roll));
    w.push_back(angleCounts(e.pitch));
    w.push_back(unsignedYaw ? unsignedAngleCounts(e.yaw) : angleCounts(e.yaw));
}

// Roll and pitch from the measured specific force, yaw from the field
// turned into the level frame.
Mat3 attitudeFromVectors(Vec3 accel, Vec3 mag)
{
    Euler e;
    // For the level sensor the specific force here is (0, 0, -1), which gives roll atan2(0, 1) = 0
    // and pitch 0.
    e.roll = std::atan2(-accel.y, -accel.z);
    e.pitch = std::atan2(accel.x, std::sqrt(accel.y * accel.y + accel.z * accel.z));
    double cr = std::cos(e.roll), sr = std::sin(e.roll);
    double cp = std::cos(e.pitch), sp = std::sin(e.pitch);
    // Level frame: Ry(pitch) * Rx(roll) * m.
    double my = cr * mag.y - sr * mag.z;
    double mz1 = sr * mag.y + cr * mag.z;
    double hx = cp * mag.x + sp * mz1;
    double hy = my;
    // With the hard-iron error removed and the sensor level at yaw psi, the field (0.22, 0, 0.52)
    // gives hx = 0.22 cos psi and hy = -0.22 sin psi, so atan2(-hy, hx) returns psi.
    e.yaw = std::atan2(-hy, hx);
    return eulerToMat(e);
}

// The reply of a short EEPROM command: the word alone, high byte first.
Reply shortReply(unsigned command, uint16_t w)
{
    Reply r;
    r.command = command;
    r.framed = false;
    // A short reply has no command byte and no checksum: two bytes only.
    r.bytes = {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w & 0xFF)};
    return r;
}

} // namespace

uint16_t frameChecksum(const uint8_t *p, size_t n)
{
    // Sums the command byte and each big-endian word after it, stopping before the last two bytes,
    // which hold the checksum. Example: {0x10, 0x01, 0x02, cs, cs} gives 0x10 + 0x0102 = 0x0112.
    unsigned long sum = p[0];
    for (size_t i = 1; i + 2 < n; i += 2) sum += (static_cast<unsigned>(p[i]) << 8) | p[i + 1];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

int16_t Sensor::vectorCounts(double value, unsigned gainScale)
{
    // A zero gain would divide by zero, so the result saturates by sign instead.
    if (gainScale == 0) return value > 0 ? 32767 : (value < 0 ? -32768 : 0);
    // counts = value x ORB_VECTOR_DIVISOR / gain, rounded, then clamped to the int16 range.
    long c = std::lround(value * ORB_VECTOR_DIVISOR / gainScale);
    return static_cast<int16_t>(std::clamp(c, -32768L, 32767L));
}

Sensor::Sensor(SensorOptions options) : options_(options), still_(options.still), rng_(options.seed)
{
    powerUp(0);
}

void Sensor::powerUp(double t)
{
    // The motion origin is fixed only at the first power-up, so a later power-up resets the
    // sensor's state while the simulated motion carries on without a jump.
    if (!started_) {
        motionStart_ = t - options_.phase;
        started_ = true;
    }
    selfTest_ = 0;
    // Working copies of the three gains; SET_GAINS changes only these copies and leaves the EEPROM
    // words alone.
    gains_ = {eeprom_.word(kAddrAccelErrorGain), eeprom_.word(kAddrMagErrorGain),
              eeprom_.word(kAddrBiasTrackingGain)};
    capturedBias_ = kGyroBias;
    tareCount_ = 0;
    collected_ = false;
    // Called here for tickSeconds_; the tick base it sets is overwritten on the next two lines by
    // the configured start value.
    retime(t);
    ticksBase_ = options_.ticksStart & 0xFFFF;
    ticksBaseTime_ = t;
}

void Sensor::retime(double t)
{
    uint16_t now = ticksAt(t);
    double product = 1;
    for (int addr : {ORB_ADDR_TIMER_PRESCALER, ORB_ADDR_TIMER_POSTSCALER, ORB_ADDR_TIMER_COMPARE,
                     ORB_ADDR_TIMER_TICKS_INTERVAL})
        product *= std::max<unsigned>(1u, eeprom_.word(addr));
    // Tick period = product of the four timer words x 100 ns, with a zero word counted as 1.
    // Example: words 1, 1, 10000 and 10 give 1e5 x 1e-7 = 0.01 s.
    tickSeconds_ = product * 1e-7;
    // Rebasing keeps the count continuous: ticks already counted under the old period stay, and
    // new ticks accrue at the new period.
    ticksBase_ = now;
    ticksBaseTime_ = t;
}

uint16_t Sensor::ticksAt(double t) const
{
    // The epsilon keeps a time that lands exactly on a tick boundary from rounding down. Example:
    // base 100, period 0.01 s, 0.05 s later gives 105; 65535 + 1 wraps to 0.
    double cycles = std::floor((t - ticksBaseTime_) / tickSeconds_ + 1e-9);
    if (cycles < 0) cycles = 0;
    return static_cast<uint16_t>((ticksBase_ + static_cast<uint64_t>(cycles)) & 0xFFFF);
}

double Sensor::nextTickTime(double t) const
{
    double cycles = std::floor((t - ticksBaseTime_) / tickSeconds_ + 1e-9);
    // Before the base time the next tick is the base time itself.
    if (cycles < 0) cycles = -1;
    return ticksBaseTime_ + (cycles + 1) * tickSeconds_;
}

void Sensor::setTicks(unsigned value, double t)
{
    ticksBase_ = value & 0xFFFF;
    ticksBaseTime_ = t;
}

bool Sensor::isStreamCode(unsigned code)
{
    switch (code) {
    case ORB_CMD_RAW_BITS: case ORB_CMD_STAB_VECTORS: case ORB_CMD_INST_VECTORS:
    case ORB_CMD_INST_QUATERNION: case ORB_CMD_STAB_QUATERNION:
    case ORB_CMD_INST_MATRIX: case ORB_CMD_STAB_MATRIX: case ORB_CMD_QUAT_VECTORS:
    case ORB_CMD_INST_EULER: case ORB_CMD_STAB_EULER:
    case ORB_CMD_QUAT_INST_VECTORS: case ORB_CMD_EULER_ACC_RATE:
        return true;
    default:
        return false;
    }
}

unsigned Sensor::continuousCode() const
{
    unsigned code = eeprom_.word(ORB_ADDR_CONTINUOUS_MODE);
    return isStreamCode(code) ? code : 0;
}

int Sensor::dataWordCount(unsigned command)
{
    int n = orb_reply_length(command);
    // A framed reply is at least 5 bytes: the command byte, one word and the checksum. Between the
    // command byte and the checksum are (n - 3) / 2 words. Example: n = 23 gives 10 words, which
    // are 9 data words plus ticks.
    if (n < 5) return -1;
    // These four are the frames handle seals with ticks off, so they have no ticks word to
    // subtract.
    bool ticks = !(command == ORB_CMD_FIRMWARE || command == ORB_CMD_SERIAL || command == ORB_CMD_TARE ||
                   command == ORB_CMD_REMOVE_TARE);
    return (n - 3) / 2 - (ticks ? 1 : 0);
}

bool Sensor::checkWordOverride(unsigned command, const std::vector<uint16_t> &words, std::string *error)
{
    int want = dataWordCount(command);
    if (want < 0) {
        if (error) *error = "command " + std::to_string(command) + " has no framed reply";
        return false;
    }
    if (static_cast<int>(words.size()) != want) {
        if (error)
            *error = "command " + std::to_string(command) + " takes " + std::to_string(want) + " data words, not " +
                     std::to_string(words.size());
        return false;
    }
    return true;
}

bool Sensor::setWordOverride(unsigned command, const std::vector<uint16_t> &words, std::string *error)
{
    if (!checkWordOverride(command, words, error)) return false;
    // A later call for the same command replaces the earlier words; seal still appends ticks after
    // them.
    overrides_[command] = words;
    return true;
}

double Sensor::noise(double sigma)
{
    // Returns early without drawing, so still mode also leaves the random sequence untouched.
    if (still_) return 0;
    return sigma * normal_(rng_);
}

Mat3 Sensor::tareMatrix() const
{
    Mat3 m;
    // Word k at kAddrTareMatrix + 2k holds row k % 3, column k / 3, the same order tare writes.
    for (int k = 0; k < 9; ++k) m.m[k % 3][k / 3] = eeprom_.signedWord(kAddrTareMatrix + 2 * k) / kUnitScale;
    // Only a rotation can be a reference; anything else counts as no tare.
    Mat3 mmT = m * transpose(m);
    double err = std::fabs(determinant(m) - 1.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) err = std::max(err, std::fabs(mmT.m[i][j] - (i == j ? 1.0 : 0.0)));
    // Anything more than 0.05 away from a rotation counts as no tare; for example, twice the
    // identity has determinant 8 and is rejected.
    if (err > 0.05) return Mat3{};
    // The round trip through a quaternion re-orthonormalises a matrix that the 1/8192 quantisation
    // left slightly off.
    return quatToMat(matToQuat(m));
}

void Sensor::tare(const Mat3 &reference)
{
    // Stores the reference column by column. measure multiplies by its transpose, so right after a
    // tare at attitude c0 the stabilized attitude is c0 x c0^T, the identity.
    for (int k = 0; k < 9; ++k)
        eeprom_.setWord(kAddrTareMatrix + 2 * k, unitCounts(reference.m[k % 3][k / 3]));
}

Mat3 Sensor::attitude(double t) const
{
    // A still node keeps the attitude of its own place in the motion, so
    // nodes held still still answer different words.
    if (still_) return eulerToMat(options_.phase == 0 ? Motion::stillAttitude() : Motion::at(options_.phase));
    // The motion clock counts from motionStart_, which powerUp fixes once.
    return eulerToMat(Motion::at(t - motionStart_));
}

Measurements Sensor::measure(double t)
{
    Measurements m;
    Mat3 c = attitude(t);
    Mat3 tareT = transpose(tareMatrix());
    double tm = t - motionStart_;
    Vec3 rate = still_ ? Vec3{} : Motion::rate(tm);

    double magGain = eeprom_.word(ORB_ADDR_MAG_GAIN_SCALE);
    // The offsets are stored in counts at the current mag gain; counts x gain / ORB_VECTOR_DIVISOR
    // is the inverse of vectorCounts and turns them back into field units.
    Vec3 offset{eeprom_.signedWord(kAddrIronOffsetX) * magGain / ORB_VECTOR_DIVISOR,
                eeprom_.signedWord(kAddrIronOffsetY) * magGain / ORB_VECTOR_DIVISOR,
                eeprom_.signedWord(kAddrIronOffsetZ) * magGain / ORB_VECTOR_DIVISOR};

    // Earth's down vector seen in sensor axes, which is what the model reports as the
    // accelerometer reading.
    Vec3 gravity = c * Vec3{0, 0, -1};
    Vec3 field = c * kEarthField + kHardIron;
    m.accelStab = gravity;
    m.magStab = field - offset;
    m.accelInst = gravity + Vec3{noise(kAccelNoise), noise(kAccelNoise), noise(kAccelNoise)};
    m.magUncorrected = field + Vec3{noise(kMagNoise), noise(kMagNoise), noise(kMagNoise)};
    m.magInst = m.magUncorrected - offset;
    m.rateInst = rate + kGyroBias + Vec3{noise(kRateNoise), noise(kRateNoise), noise(kRateNoise)};
    // At power-up capturedBias_ equals kGyroBias, so this is the true rate; after a capture taken
    // while moving, it is off by the rate at the moment of capture.
    m.rateComp = rate + kGyroBias - capturedBias_;
    // Attitude relative to the tare reference; with no valid tare, tareMatrix is the identity and
    // this is c.
    m.stab = c * tareT;
    m.inst = attitudeFromVectors(m.accelInst, m.magInst) * tareT;
    m.celsius = options_.celsius;
    return m;
}

Reply Sensor::seal(Frame f, double t) const
{
    // An override replaces only the data words; ticks are still appended and the checksum is still
    // computed.
    auto o = overrides_.find(f.command);
    if (o != overrides_.end()) f.words = o->second;
    if (f.ticks) f.words.push_back(ticksAt(t));
    Reply r;
    r.command = f.command;
    r.bytes.push_back(static_cast<uint8_t>(f.command));
    for (uint16_t w : f.words) {
        r.bytes.push_back(static_cast<uint8_t>(w >> 8));
        r.bytes.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    // Two placeholder bytes, so frameChecksum, which skips the last two bytes, sees exactly the
    // command byte and the words.
    r.bytes.push_back(0);
    r.bytes.push_back(0);
    uint16_t cs = frameChecksum(r.bytes.data(), r.bytes.size());
    r.bytes[r.bytes.size() - 2] = static_cast<uint8_t>(cs >> 8);
    r.bytes[r.bytes.size() - 1] = static_cast<uint8_t>(cs & 0xFF);
    return r;
}

std::optional<Sensor::Frame> Sensor::dataFrame(unsigned command, double t)
{
    Frame f{command, {}, true};
    unsigned magGain = eeprom_.word(ORB_ADDR_MAG_GAIN_SCALE);
    unsigned accelGain = eeprom_.word(ORB_ADDR_ACCEL_GAIN_SCALE);
    unsigned gyroGain = eeprom_.word(ORB_ADDR_GYRO_GAIN_SCALE);
    Measurements m = measure(t);
    // The instantaneous commands report the attitude found from the measured
    // vectors, the others the gyro-stabilized one.
    bool instantAttitude = command == ORB_CMD_INST_QUATERNION || command == ORB_CMD_INST_MATRIX ||
                           command == ORB_CMD_INST_EULER;
    // Binds to a member of the local m, which stays alive for the whole switch.
    const Mat3 &att = instantAttitude ? m.inst : m.stab;
    switch (command) {
    case ORB_CMD_RAW_BITS: {
        // Offset binary around 32768. Self-test bit 4 shifts the mag channels and bit 8 reverses
        // that shift. Bit 2 shifts the accelerometer and adds to the gyros, while bit 1 subtracts
        // from the gyros, so bits 1 and 2 together cancel on the gyros.
        int shift[9] = {0};
        if (selfTest_ & 4) {
            int magShift = (selfTest_ & 8) ? -kSelfTestMagShift : kSelfTestMagShift;
            shift[0] = shift[1] = shift[2] = magShift;
        }
        if (selfTest_ & 2) shift[3] = shift[4] = shift[5] = kSelfTestShift;
        int gyro = ((selfTest_ & 2) ? kSelfTestShift : 0) - ((selfTest_ & 1) ? kSelfTestShift : 0);
        shift[6] = shift[7] = shift[8] = gyro;
        Vec3 vecs[3] = {m.magUncorrected, m.accelInst, m.rateInst};
        unsigned gains[3] = {magGain, accelGain, gyroGain};
        for (int k = 0; k < 9; ++k) {
            long raw = 32768L + vectorCounts(vecs[k / 3][k % 3], gains[k / 3]) + shift[k];
            // Clamped so a shift cannot wrap past 0 or 65535.
            f.words.push_back(static_cast<uint16_t>(std::clamp(raw, 0L, 65535L)));
        }
        break;
    }
    case ORB_CMD_STAB_VECTORS:
    case ORB_CMD_INST_VECTORS: {
        bool inst = command == ORB_CMD_INST_VECTORS;
        pushVec(f.words, inst ? m.magInst : m.magStab, magGain);
        pushVec(f.words, inst ? m.accelInst : m.accelStab, accelGain);
        pushVec(f.words, inst ? m.rateInst : m.rateComp, gyroGain);
        break;
    }
    case ORB_CMD_INST_QUATERNION:
    case ORB_CMD_STAB_QUATERNION:
        pushQuat(f.words, att);
        break;
    case ORB_CMD_TEMPERATURE:
        // Celsius = (word x 5 / 65536 - 0.5) x 100.
        f.words.push_back(word16(std::lround((m.celsius / 100.0 + 0.5) * 65536.0 / 5.0)));
        break;
    case ORB_CMD_INST_MATRIX:
    case ORB_CMD_STAB_MATRIX:
        pushMatrix(f.words, att);
        break;
    case ORB_CMD_QUAT_VECTORS:
    case ORB_CMD_QUAT_INST_VECTORS:
        pushQuat(f.words, m.stab);
        pushVec(f.words, m.magInst, magGain);
        pushVec(f.words, m.accelInst, accelGain);
        // Both commands send the stabilized quaternion with the instantaneous mag and accel
        // vectors; they differ only in the rate, compensated for ORB_CMD_QUAT_VECTORS and raw for
        // ORB_CMD_QUAT_INST_VECTORS.
        pushVec(f.words, command == ORB_CMD_QUAT_VECTORS ? m.rateComp : m.rateInst, gyroGain);
        break;
    case ORB_CMD_INST_EULER:
    case ORB_CMD_STAB_EULER:
        pushEuler(f.words, att, false);
        break;
    case ORB_CMD_EULER_ACC_RATE:
        // Only this frame sends yaw as 0 to 65535 counts; the Euler commands send it signed.
        pushEuler(f.words, m.stab, true);
        pushVec(f.words, m.accelInst, accelGain);
        pushVec(f.words, m.rateComp, gyroGain);
        break;
    default:
        return std::nullopt;
    }
    return f;
}

std::optional<Reply> Sensor::streamReply(double t)
{
    // continuousCode returns 0 for any EEPROM mode word that is not a stream command, so such a
    // word produces no stream.
    unsigned code = continuousCode();
    if (!code) return std::nullopt;
    auto f = dataFrame(code, t);
    if (!f) return std::nullopt;
    return seal(*f, t);
}

std::optional<Reply> Sensor::eepromRead(unsigned address, bool shortForm, double t)
{
    uint16_t w = eeprom_.word(static_cast<int>(address));
    Reply r = shortForm ? shortReply(ORB_CMD_EEPROM_READ_SHORT, w) : seal(Frame{ORB_CMD_EEPROM_READ, {w}, true}, t);
    // The reported address is made even, naming the word that holds the byte.
    r.address = static_cast<int>(address & 0xFE);
    return r;
}

std::optional<Reply> Sensor::eepromWrite(unsigned address, uint16_t value, bool shortForm, double t)
{
    eeprom_.setWord(static_cast<int>(address), value);
    // Runs the timer check so that a write to a timer word changes the tick period from time t on.
    wordWritten(static_cast<int>(address & 0xFE), t);
    // The reply carries the word the EEPROM holds after the write, not the value the request sent.
    uint16_t held = eeprom_.word(static_cast<int>(address));
    Reply r = shortForm ? shortReply(ORB_CMD_EEPROM_WRITE_SHORT, held)
                        : seal(Frame{ORB_CMD_EEPROM_WRITE, {held}, true}, t);
    r.eepromWrite = true;
    r.address = static_cast<int>(address & 0xFE);
    return r;
}

void Sensor::writeWord(int byteAddress, uint16_t value, double t)
{
    eeprom_.setWord(byteAddress, value);
    wordWritten(byteAddress & 0xFE, t);
}

void Sensor::wordWritten(int address, double t)
{
    if (address == ORB_ADDR_TIMER_PRESCALER || address == ORB_ADDR_TIMER_POSTSCALER ||
        address == ORB_ADDR_TIMER_COMPARE || address == ORB_ADDR_TIMER_TICKS_INTERVAL)
        retime(t);
}

std::optional<Reply> Sensor::handle(const Bytes &req, double t, std::string *note)
{
    auto refuse = [&](const char *why) -> std::optional<Reply> {
        if (note) *note = why;
        return std::nullopt;
    };
    if (req.empty()) return std::nullopt;
    unsigned cmd = req[0];
    // The length check comes first, so the fixed indexes req[1] to req[6] below stay inside the
    // request.
    if (static_cast<int>(req.size()) != orb_request_length(cmd)) return refuse("request of the wrong length");

    switch (cmd) {
    case ORB_CMD_CAPTURE_BIAS: {
        // The bias is what the gyros read now, without their noise; it is
        // right only while the sensor is still.
        double tm = t - motionStart_;
        // If the sensor moves during capture, that rate is captured too and shows up as an offset
        // in every later compensated rate.
        capturedBias_ = (still_ ? Vec3{} : Motion::rate(tm)) + kGyroBias;
        return seal(Frame{cmd, {}, true}, t);
    }
    case ORB_CMD_EEPROM_READ_SHORT:
        return eepromRead(req[1], true, t);
    case ORB_CMD_EEPROM_WRITE_SHORT:
        // Short-form layout: guard, address, value high byte, value low byte, guard.
        if (req[1] != ORB_GUARD_A || req[5] != ORB_GUARD_B) return refuse("wrong guard bytes");
        return eepromWrite(req[2], static_cast<uint16_t>((req[3] << 8) | req[4]), true, t);
    case ORB_CMD_EEPROM_READ:
        // The long form carries a high address byte, which must be zero.
        if (req[1] != 0) return refuse("address beyond 255");
        return eepromRead(req[2], false, t);
    case ORB_CMD_EEPROM_WRITE:
        if (req[1] != ORB_GUARD_A || req[6] != ORB_GUARD_B) return refuse("wrong guard bytes");
        if (req[2] != 0) return refuse("address beyond 255");
        return eepromWrite(req[3], static_cast<uint16_t>((req[4] << 8) | req[5]), false, t);
    case ORB_CMD_TARE:
    case ORB_CMD_REMOVE_TARE: {
        if (req[1] != ORB_TARE_CONFIRM_0 || req[2] != ORB_TARE_CONFIRM_1 || req[3] != ORB_TARE_CONFIRM_2)
            return refuse("wrong confirmation bytes");
        // Remove-tare stores the identity, which makes the stabilized attitude the plain attitude
        // again.
        tare(cmd == ORB_CMD_TARE ? attitude(t) : Mat3{});
        ++tareCount_;
        // The counter word is sent without ticks and wraps at 16 bits.
        return seal(Frame{cmd, {static_cast<uint16_t>(tareCount_ & 0xFFFF)}, false}, t);
    }
    case ORB_CMD_SET_GAINS:
        // Three big-endian words taken from req[1..6].
        for (int i = 0; i < 3; ++i) gains_[i] = static_cast<uint16_t>((req[1 + 2 * i] << 8) | req[2 + 2 * i]);
        return seal(Frame{cmd, {}, true}, t);
    case ORB_CMD_READ_GAINS:
        return seal(Frame{cmd, {gains_[0], gains_[1], gains_[2]}, true}, t);
    case ORB_CMD_SELF_TEST:
        selfTest_ = req[1] & 0x0F;
        // Self-test only sets the bits; it sends no reply.
        return std::nullopt;
    case ORB_CMD_HARD_IRON_INIT:
        if (req[1] != ORB_GUARD_A || req[2] != ORB_GUARD_HARD_IRON) return refuse("wrong guard bytes");
        collected_ = false;
        // Starts a new calibration: the next collect resets min and max, and the offsets read as
        // zero meanwhile.
        for (int addr : {kAddrIronOffsetX, kAddrIronOffsetY, kAddrIronOffsetZ}) eeprom_.setWord(addr, 0);
        return seal(Frame{cmd, {}, true}, t);
    case ORB_CMD_HARD_IRON_COLLECT: {
        Measurements m = measure(t);
        unsigned magGain = eeprom_.word(ORB_ADDR_MAG_GAIN_SCALE);
        int field[3];
        for (int i = 0; i < 3; ++i) field[i] = vectorCounts(m.magUncorrected[i], magGain);
        for (int i = 0; i < 3; ++i) {
            // The first collect after init sets min and max to the sample itself.
            ironMin_[i] = collected_ ? std::min(ironMin_[i], field[i]) : field[i];
            ironMax_[i] = collected_ ? std::max(ironMax_[i], field[i]) : field[i];
        }
        collected_ = true;
        Frame f{cmd, {}, true};
        for (int v : field) f.words.push_back(word16(v));
        for (int v : ironMin_) f.words.push_back(word16(v));
        for (int v : ironMax_) f.words.push_back(word16(v));
        return seal(f, t);
    }
    case ORB_CMD_HARD_IRON_COMPUTE: {
        if (req[1] != ORB_GUARD_A || req[2] != ORB_GUARD_HARD_IRON) return refuse("wrong guard bytes");
        const int addrs[3] = {kAddrIronOffsetX, kAddrIronOffsetY, kAddrIronOffsetZ};
        // Without any collected samples, the offsets are left as they are and the reply just
        // reports them.
        if (collected_) {
            bool twoD = req[3] == 1;
            int milliGauss = static_cast<int16_t>((req[4] << 8) | req[5]);
            unsigned magGain = eeprom_.word(ORB_ADDR_MAG_GAIN_SCALE);
            for (int i = 0; i < 3; ++i) {
                // Midpoint per axis, in counts; for example, min -200 and max 600 give an offset
                // of 200.
                double mid = (ironMin_[i] + ironMax_[i]) / 2.0;
                // In 2-D mode the z offset also removes the vertical field given in milligauss:
                // 500 at gain 16384 is 500 x 32768 / 16384 = 1000 counts.
                if (i == 2 && twoD && magGain) mid -= milliGauss * 32768.0 / magGain;
                long off = std::clamp(std::lround(mid), -32768L, 32767L);
                eeprom_.setWord(addrs[i], word16(off));
            }
        }
        Frame f{cmd, {}, true};
        for (int a : addrs) f.words.push_back(eeprom_.word(a));
        return seal(f, t);
    }
    case ORB_CMD_FIRMWARE:
        return seal(Frame{cmd, {eeprom_.word(kAddrFirmwareVersion)}, false}, t);
    case ORB_CMD_SERIAL:
        return seal(Frame{cmd, {eeprom_.word(ORB_ADDR_SERIAL_NUMBER)}, false}, t);
    default: {
        // Every other code is tried as a data command, and one that dataFrame does not know is
        // refused.
        auto f = dataFrame(cmd, t);
        if (!f) return refuse("unknown command");
        return seal(*f, t);
    }
    }
}

} // namespace orbsim
