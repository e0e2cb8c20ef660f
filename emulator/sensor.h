// The emulated sensor itself: its EEPROM, its timer and its answers, with no
// I/O. Every reply is computed from one attitude model (see README.md).
#ifndef ORBSIM_SENSOR_H
#define ORBSIM_SENSOR_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "emulator/eeprom.h"
#include "emulator/orbsim_math.h"

namespace orbsim {

using Bytes = std::vector<uint8_t>;

// Byte 0 plus every word between it and the last two bytes, modulo 65536.
// Written here on purpose rather than taken from the code under test.
uint16_t frameChecksum(const uint8_t *p, size_t n);

struct Reply {
    unsigned command = 0;
    Bytes bytes;
    bool framed = true;       // echo byte first, checksum last
    bool eepromWrite = false; // a reply to 0x09 or 0x29
    int address = -1;         // the EEPROM byte address of an EEPROM reply
    int node = 0;             // the network node that sent it (0 on RS-232)
};

// One moment of the model, in physical units (gauss, g, rad/s).
struct Measurements {
    Mat3 stab;            // reported earth-to-sensor matrix, gyro-stabilized (tare applied)
    Mat3 inst;            // the same from the measured vectors
    Vec3 magStab, accelStab;
    Vec3 magInst, accelInst;
    Vec3 magUncorrected;  // measured field before the hard-iron offsets
    Vec3 rateComp, rateInst;
    double celsius = 25.0;
};

struct SensorOptions {
    bool still = false;
    unsigned seed = 1;
    unsigned ticksStart = 0;
    double phase = 0;         // seconds ahead in the motion; held there when still
    double celsius = 25.0;    // what the temperature word says
};

class Sensor {
public:
    // Earth's field in the earth frame (north, east, down), gauss.
    static const Vec3 kEarthField;
    // The magnetometer's true hard-iron bias, gauss, sensor frame.
    static const Vec3 kHardIron;
    // The gyros' true bias, rad/s.
    static const Vec3 kGyroBias;

    explicit Sensor(SensorOptions options = {});

    Eeprom &eeprom() { return eeprom_; }
    const Eeprom &eeprom() const { return eeprom_; }

    // Power-up at time t: volatile state from the EEPROM, ticks from the
    // start value, no self-test shift, no hard-iron samples.
    void powerUp(double t);

    // Answers one complete request received at time t. No value when the
    // sensor stays silent (no reply, or a request it refuses); *note then
    // says why when it refused.
    std::optional<Reply> handle(const Bytes &request, double t, std::string *note = nullptr);

    // The continuous-mode code in word 132 when it is a data command, else 0.
    unsigned continuousCode() const;
    static bool isStreamCode(unsigned code);
    // The unasked reply of the continuous mode at time t.
    std::optional<Reply> streamReply(double t);

    // Timer: one tick per calculation cycle (prescaler x postscaler x compare
    // x ticks interval x 0.1 us; a zero word counts as 1).
    double tickSeconds() const { return tickSeconds_; }
    uint16_t ticksAt(double t) const;
    double nextTickTime(double t) const;
    void setTicks(unsigned value, double t);

    // Stores an EEPROM word as a write command would, with its effects.
    void writeWord(int byteAddress, uint16_t value, double t);

    void setStill(bool still) { still_ = still; }
    bool still() const { return still_; }

    // Fixed data words for a command's replies (the words between the echo
    // byte and the ticks word, or the checksum when there is no ticks word).
    // Returns false when the command has no such reply or the count differs.
    bool setWordOverride(unsigned command, const std::vector<uint16_t> &words, std::string *error = nullptr);
    void clearWordOverrides() { overrides_.clear(); }
    // Number of data words of a command's reply, -1 when it has no framed reply.
    static int dataWordCount(unsigned command);
    // Whether words fit a command's reply as fixed data words.
    static bool checkWordOverride(unsigned command, const std::vector<uint16_t> &words, std::string *error);

    Measurements measure(double t);

    // Volatile state, visible for tests.
    uint8_t selfTestShift() const { return selfTest_; }
    Mat3 tareMatrix() const;

    // Counts of a physical vector component through a gain scale:
    // value x 32768000 / gain, rounded and held to -32768..32767.
    static int16_t vectorCounts(double value, unsigned gainScale);

private:
    struct Frame {
        unsigned command;
        std::vector<uint16_t> words;
        bool ticks;
    };
    Reply seal(Frame f, double t) const;
    std::optional<Frame> dataFrame(unsigned command, double t);
    std::optional<Reply> eepromRead(unsigned address, bool shortForm, double t);
    std::optional<Reply> eepromWrite(unsigned address, uint16_t value, bool shortForm, double t);
    void wordWritten(int address, double t);
    void retime(double t);
    double noise(double sigma);
    Mat3 attitude(double t) const;
    void tare(const Mat3 &reference);

    SensorOptions options_;
    Eeprom eeprom_;
    bool still_ = false;
    std::mt19937 rng_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    std::map<unsigned, std::vector<uint16_t>> overrides_;

    double motionStart_ = 0;
    bool started_ = false;
    // Timer: ticks = base + whole cycles since baseTime.
    double tickSeconds_ = 0.0065536;
    uint32_t ticksBase_ = 0;
    double ticksBaseTime_ = 0;

    uint8_t selfTest_ = 0;
    std::array<uint16_t, 3> gains_{};
    Vec3 capturedBias_;
    unsigned tareCount_ = 0;
    bool collected_ = false;
    std::array<int, 3> ironMin_{}, ironMax_{};
};

} // namespace orbsim

#endif
