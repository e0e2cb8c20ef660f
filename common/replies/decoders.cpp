/*
 * Turns reply bytes into values. readReply splits a reply into its header byte, its 16-bit words,
 * its ticks word and its checksum word, and computes the sum over the same bytes. checkedReply
 * marks a reply ok only when it was read and its envelope checks out. converted then passes each
 * word through a per-word conversion, and the public decoders choose the word count and the
 * scaling. Every scaled value is rounded half-even; network vector words with a zero gain become
 * NaN and are counted as empty.
 */
#include "common/replies/decoders.h"

#include "common/replies/rounding.h"
#include "protocol/orbisk_protocol.h"

#include <cmath>
#include <limits>

namespace orbisk::replies {

namespace {

constexpr double VectorDivisor = ORB_VECTOR_DIVISOR;
// Quaternion and matrix words are scaled by this divisor: a signed word of 8192 becomes 1.0.
constexpr double QuaternionDivisor = 8192.0;

Reply checkedReply(const unsigned char* bytes, std::size_t size, int words)
{
    Reply r = readReply(bytes, size, words);
    r.ok = r.read && r.envelope.valid();
    return r;
}

// Each word through `convert` when the checksum matched.
template <typename Convert>
Reply converted(const unsigned char* bytes, std::size_t size, int words, Convert convert)
{
    // When the checksum fails, values keep their raw words and ok stays false, so callers must
    // test ok first.
    Reply r = checkedReply(bytes, size, words);
    if (r.ok)
        for (int i = 0; i < words; ++i) r.values[size_t(i)] = convert(i, r.values[size_t(i)]);
    return r;
}

} // namespace

Reply readReply(const unsigned char* bytes, std::size_t size, int words)
{
    Reply r;
    const int length = replyBytes(words);
    // Bad input returns a default Reply with read false: a null pointer, a negative or too-large
    // word count, or fewer bytes than the reply needs. Bytes beyond the length are ignored, and
    // the sum covers only the first length bytes.
    if (!bytes || words < 0 || words > MaxWords || size < std::size_t(length)) return r;
    r.read = true;
    r.count = words;
    r.envelope.header = bytes[0];
    // Byte 0 is the header, so word k starts at byte 2k+1; with 3 words the values sit at bytes 1,
    // 3 and 5, and ticks at byte 7.
    for (int k = 0; k < words; ++k) r.values[size_t(k)] = orb_word(bytes + 2 * k + 1);
    r.envelope.ticks = orb_word(bytes + 2 * words + 1);
    r.envelope.checksum = orb_word(bytes + length - 2);
    r.envelope.sum = orb_checksum(bytes, size_t(length));
    return r;
}

double signedWord(double word)
{
    // Two's complement on a 16-bit word held as a double: 65535 gives -1, 32768 gives -32768, and
    // 32767 stays.
    return word > 32767 ? word - 65536 : word;
}

double vectorValue(double word, double gainScale, int decimals)
{
    return roundHalfEven(signedWord(word) * gainScale / VectorDivisor, decimals);
}

double quaternionValue(double word)
{
    return roundHalfEven(signedWord(word) / QuaternionDivisor, QuaternionDecimals);
}

// A word of 16384 gives 90.0; a signed word of 49152 is read as -16384 and gives -90.0.
double angleValue(double word, bool isSigned)
{
    // 360 / 65536 is exact, so every angle before rounding is.
    return roundHalfEven(360.0 / 65536.0 * (isSigned ? signedWord(word) : word), AngleDecimals);
}

bool networkVectorValue(double word, double gainScale, double& out)
{
    // With a zero gain, out is left untouched and the caller decides what an empty word holds.
    if (gainScale == 0) return false;
    out = roundHalfEven(signedWord(word) / (VectorDivisor / gainScale), VectorDecimals);
    return true;
}

Reply decodeRawBits(const unsigned char* bytes, std::size_t size)
{
    return checkedReply(bytes, size, RawBitsWords);
}

Reply decodeVectors(const unsigned char* bytes, std::size_t size, const GainScales& gains)
{
    const double g[3] = {gains.mag, gains.accel, gains.gyro};
    // g[i / 3] gives the words in groups of three: 0–2 take the mag gain, 3–5 accel and 6–8 gyro.
    return converted(bytes, size, VectorsWords, [&g](int i, double w) { return vectorValue(w, g[i / 3]); });
}

double temperatureCelsius(double word)
{
    // A word of 32768 gives 5 × 0.5 − 0.5 = 2.0, times 100, so 200.
    return roundHalfEven((word * 5.0 / 65536.0 - 0.5) * 100.0, TemperatureDecimals);
}

Reply decodeTemperature(const unsigned char* bytes, std::size_t size)
{
    return converted(bytes, size, TemperatureWords, [](int, double w) { return temperatureCelsius(w); });
}

Reply decodeHardIron(const unsigned char* bytes, std::size_t size, int words, double magGainScale)
{
    return converted(bytes, size, words, [magGainScale](int, double w) { return vectorValue(w, magGainScale); });
}

Reply decodeQuaternion(const unsigned char* bytes, std::size_t size)
{
    return converted(bytes, size, QuaternionWords, [](int, double w) { return quaternionValue(w); });
}

Reply decodeMatrix(const unsigned char* bytes, std::size_t size)
{
    Reply r = checkedReply(bytes, size, MatrixWords);
    if (!r.ok) return r;
    auto& m = r.values;
    for (int i = 0; i < MatrixWords; ++i) m[size_t(i)] = signedWord(m[size_t(i)]) / QuaternionDivisor;
    // Wire order: M11 M21 M31 M12 M22 M32 M13 M23 M33. Multiples of 1/8192:
    // every product and partial sum is exact.
    const double M11 = m[0], M21 = m[1], M31 = m[2], M12 = m[3], M22 = m[4], M32 = m[5], M13 = m[6],
                 M23 = m[7], M33 = m[8];
    // The determinant of the 3×3 matrix by cofactor expansion, on the values already divided by
    // 8192.
    const double D = M22 * M11 * M33 + M23 * M12 * M31 + M13 * M21 * M32 - M13 * M22 * M31 -
                     M23 * M32 * M11 - M33 * M12 * M21;
    r.determinant = D;
    // A singular matrix keeps its scaled values and its determinant, but ok turns false.
    if (D == 0) {
        r.ok = false;
        return r;
    }
    // Each element is divided by the determinant before rounding.
    for (int i = 0; i < MatrixWords; ++i) m[size_t(i)] = roundHalfEven(m[size_t(i)] / D, MatrixDecimals);
    return r;
}

Reply decodeEulerAngles(const unsigned char* bytes, std::size_t size)
{
    return converted(bytes, size, EulerAnglesWords, [](int, double w) { return angleValue(w); });
}

Reply decodeAnglesAccRate(const unsigned char* bytes, std::size_t size, const GainScales& gains)
{
    return converted(bytes, size, AnglesAccRateWords, [&gains](int i, double w) {
        // Roll and pitch are signed; words 3–5 use the accel gain, and the rest use the gyro gain
        // with their own decimals.
        if (i < 3) return angleValue(w, i != 2);   // yaw runs 0..360
        if (i < 6) return vectorValue(w, gains.accel, VectorDecimals);
        return vectorValue(w, gains.gyro, AnglesAccRateRateDecimals);
    });
}

Reply decodeQuatVec(const unsigned char* bytes, std::size_t size, const GainScales& gains)
{
    const double g[3] = {gains.mag, gains.accel, gains.gyro};
    return converted(bytes, size, QuatVecWords,
                     [&g](int i, double w) { return i < 4 ? quaternionValue(w) : vectorValue(w, g[(i - 4) / 3]); });
}

bool isEmptyValue(double value)
{
    return std::isnan(value);
}

Reply decodeNodeVectors(const unsigned char* bytes, std::size_t size, int quaternionWords, const GainScales& gains)
{
    // ok stays true even when some vector words are empty; r.empty counts them, and isEmptyValue
    // finds them by NaN.
    Reply r = checkedReply(bytes, size, quaternionWords + VectorsWords);
    if (!r.ok) return r;
    for (int i = 0; i < quaternionWords; ++i) r.values[size_t(i)] = quaternionValue(r.values[size_t(i)]);
    const double g[3] = {gains.mag, gains.accel, gains.gyro};
    for (int i = 0; i < VectorsWords; ++i) {
        double& v = r.values[size_t(quaternionWords + i)];
        if (!networkVectorValue(v, g[i / 3], v)) {
            v = std::numeric_limits<double>::quiet_NaN();
            ++r.empty;
        }
    }
    return r;
}

} // namespace orbisk::replies
