#pragma once

#include <array>
#include <cstddef>

// Pure decoders of the sensor's sampling replies: bytes in, values out.
//
// A reply of 2n + 5 bytes carries a header byte, n big-endian data words, a
// ticks word and a checksum word; the checksum is the header plus the n words
// plus the ticks, modulo 65536. Every decoder reads the envelope, keeps the n
// words unsigned in `values` and converts them (in reply order) only when the
// checksum matches. The callers check the length and the echo first.
namespace orbisk::replies {

constexpr int MaxWords = 13;

struct Envelope {
    double header = 0;
    double ticks = 0;
    double checksum = 0;   // as received
    double sum = 0;        // as computed
    bool valid() const { return sum == checksum; }
};

struct Reply {
    bool read = false;   // long enough for its words: envelope and words were read
    Envelope envelope;
    int count = 0;       // data words
    std::array<double, MaxWords> values{};   // raw words; converted when ok
    double determinant = 0;                  // matrix replies: D of the scaled elements
    bool ok = false;     // checksum matched and the conversion completed
    int empty = 0;       // values that have none (isEmptyValue), for example a gain scale of 0
};

// A value a decoder could not give: it is shown and saved as nothing.
bool isEmptyValue(double value);

struct GainScales {
    double mag = 0;
    double accel = 0;
    double gyro = 0;
};

// Data words of each reply kind (2n + 5 bytes a reply).
constexpr int RawBitsWords = 9;
constexpr int VectorsWords = 9;
constexpr int QuaternionWords = 4;
constexpr int MatrixWords = 9;
constexpr int EulerAnglesWords = 3;
constexpr int AnglesAccRateWords = 9;
constexpr int QuatVecWords = 13;
constexpr int TemperatureWords = 1;
constexpr int HardIronCollectWords = 9;   // field, minimum, maximum X, Y, Z
constexpr int HardIronComputeWords = 3;   // offset X, Y, Z
constexpr int replyBytes(int words) { return 2 * words + 5; }

// Decimals each value is rounded to (half to even).
constexpr int VectorDecimals = 4;
constexpr int QuaternionDecimals = 4;
constexpr int MatrixDecimals = 4;
constexpr int AngleDecimals = 1;
constexpr int TemperatureDecimals = 1;
constexpr int AnglesAccRateRateDecimals = 3;   // the angular rate of the 0x31 reply

// Header, n unsigned words, ticks, received checksum, computed sum. A reply
// too short for its words is not read (read = false).
Reply readReply(const unsigned char* bytes, std::size_t size, int words);

// A word above 32767 becomes word - 65536.
double signedWord(double word);
// Signed word x gain scale / 32768000 (product first), rounded.
double vectorValue(double word, double gainScale, int decimals = VectorDecimals);
// Signed word / 8192, 4 decimals.
double quaternionValue(double word);
// Word (signed or not) x (360 / 65536) degrees, 1 decimal.
double angleValue(double word, bool isSigned = true);
// The network's form: signed word / (32768000 / gain scale), 4 decimals. A
// gain scale of 0 has no quotient: false, `out` untouched.
bool networkVectorValue(double word, double gainScale, double& out);

// Degrees Celsius of a temperature word: (word x 5 / 65536 - 0.5) x 100,
// 1 decimal (0 is -50, 0x4000 is 75, 0x5000 is 106.2).
double temperatureCelsius(double word);

// Nine unsigned counts: Mag1..3, Acc1..3, AngRate1..3; no conversion.
Reply decodeRawBits(const unsigned char* bytes, std::size_t size);
// Magnetic field, acceleration, angular rate X, Y, Z, each with its gain scale.
Reply decodeVectors(const unsigned char* bytes, std::size_t size, const GainScales& gains);
// q0..q3.
Reply decodeQuaternion(const unsigned char* bytes, std::size_t size);
// M11, M21, M31, M12, M22, M32, M13, M23, M33 (column by column): each
// element / 8192, all divided by the determinant of that matrix, then
// rounded. D = 0 fails, leaving the elements / 8192 undivided.
Reply decodeMatrix(const unsigned char* bytes, std::size_t size);
// Roll, pitch, yaw (reply order), all signed.
Reply decodeEulerAngles(const unsigned char* bytes, std::size_t size);
// Roll, pitch (signed), yaw (unsigned, 0..360), acceleration X, Y, Z
// (4 decimals), angular rate X, Y, Z (3 decimals).
Reply decodeAnglesAccRate(const unsigned char* bytes, std::size_t size, const GainScales& gains);
// q0..q3, magnetic field, acceleration, angular rate X, Y, Z.
Reply decodeQuatVec(const unsigned char* bytes, std::size_t size, const GainScales& gains);

// A network node's reply: `quaternionWords` quaternion words, then the nine
// vectors with that node's gain scales. A kind whose gain scale is 0 has no
// values: its three are left empty (`empty` counts them), the others are
// converted; ok when the checksum matched.
Reply decodeNodeVectors(const unsigned char* bytes, std::size_t size, int quaternionWords, const GainScales& gains);

// The temperature word (0x07) in Celsius.
Reply decodeTemperature(const unsigned char* bytes, std::size_t size);

// A hard-iron collect (0x41) or compute (0x42) reply of `words` words: each
// in gauss, as a vector with the magnetometer's gain scale.
Reply decodeHardIron(const unsigned char* bytes, std::size_t size, int words, double magGainScale);

} // namespace orbisk::replies
