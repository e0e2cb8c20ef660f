// The reply decoders: tables of bytes -> values.
#include "common/replies/decoders.h"
#include "common/replies/rounding.h"
#include "tests/replies/reply_bytes.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

using namespace orbisk::replies;
using replytest::frame;

namespace {

using Bytes = std::vector<unsigned char>;

std::vector<double> valuesOf(const Reply& r)
{
    // A reply holds a fixed array of values; only the first count of them belong to it.
    return std::vector<double>(r.values.begin(), r.values.begin() + r.count);
}

TEST(ReplyFrame, ReadsHeaderWordsTicksChecksumAndSum)
{
    // Judging by check below, frame lays out the header byte, each word high byte first, the ticks
    // word and the checksum word: 1 + 2 × 4 + 4 = 13 bytes here. The checksum is 5 + 0x2000 + 0x10
    // = 0x2015.
    const Bytes b = frame(0x05, {0x2000, 0, 0, 0}, 0x10);
    const Reply r = readReply(b.data(), b.size(), 4);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.envelope.header, 5);
    EXPECT_EQ(valuesOf(r), (std::vector<double>{8192, 0, 0, 0}));
    EXPECT_EQ(r.envelope.ticks, 16);
    EXPECT_EQ(r.envelope.checksum, 0x2015);
    EXPECT_EQ(r.envelope.sum, 0x2015);
    EXPECT_TRUE(r.envelope.valid());

    // The sum wraps at 65536.
    const Bytes w = frame(0x0B, {0x6000, 0, 0, 0, 0x6000, 0, 0, 0, 0x6000}, 0);
    EXPECT_EQ(readReply(w.data(), w.size(), 9).envelope.checksum, 0x200B);

    // Too short for its words: nothing read.
    EXPECT_FALSE(readReply(b.data(), b.size() - 1, 4).read);
    EXPECT_FALSE(readReply(nullptr, 0, 4).read);
}

TEST(Rounding, HalfToEvenOnTheDecimalForm)
{
    const struct {
        double x;
        int decimals;
        double r;
    } cases[] = {{298.15, 1, 298.2}, {0.125, 2, 0.12}, {2.5, 0, 2},         {-0.03125, 4, -0.0312},
                 {0.09375, 4, 0.0938}, {1.99993896484375, 4, 1.9999}, {-0.0, 2, 0}, {0.00001, 2, 0}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.x, c.decimals), c.r) << c.x;
    // Small values take an exponent with two digits, and a negative zero prints as 0.
    EXPECT_EQ(decimalForm(1.5e-5), "1.5E-05");
    EXPECT_EQ(decimalForm(-0.0), "0");
}

// One decoder case: the reply bytes, the gains passed in, whether the reply is ok, and the values
// expected.
struct Case {
    const char* name;
    Bytes bytes;
    GainScales gains;
    bool ok;
    std::vector<double> values;
};

double wordAt(const Bytes& b, std::size_t at)
{
    // Words are read high byte first.
    return b[at] * 256.0 + b[at + 1];
}

// Every case's envelope too, as received (a spoilt checksum included): the
// header, the ticks, the checksum, and the sum of header, words and ticks.
void check(const char* kind, Reply (*decode)(const unsigned char*, std::size_t, const GainScales&),
           const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kind) + ": " + c.name);
        const Reply r = decode(c.bytes.data(), c.bytes.size(), c.gains);
        EXPECT_TRUE(r.read);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(valuesOf(r), c.values);
        const std::size_t n = c.bytes.size();
        // The sum runs over the header and every word up to the checksum, the ticks included,
        // because at + 2 < n stops just before the last two bytes.
        double sum = c.bytes[0];
        for (std::size_t at = 1; at + 2 < n; at += 2) sum += wordAt(c.bytes, at);
        EXPECT_EQ(r.envelope.header, c.bytes[0]);
        EXPECT_EQ(r.envelope.ticks, wordAt(c.bytes, n - 4));
        EXPECT_EQ(r.envelope.checksum, wordAt(c.bytes, n - 2));
        EXPECT_EQ(r.envelope.sum, std::fmod(sum, 65536));
    }
}

// Adapts a decoder that takes no gains to the signature check expects.
template <Reply (*F)(const unsigned char*, std::size_t)>
Reply noGains(const unsigned char* b, std::size_t n, const GainScales&)
{
    return F(b, n);
}

TEST(Decoders, Vectors)
{
    check("vectors", decodeVectors,
          {
              {"gain 2000", frame(2, {0x4000, 0xC000, 0x8000, 0x7FFF, 0, 0, 0, 0, 0}, 7), {2000, 2000, 2000},
               true, {1, -1, -2, 1.9999, 0, 0, 0, 0, 0}},
              {"each vector its own gain",
               frame(3, {0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0xC000}, 0x1234),
               {1000, 2000, 4000}, true, {0.5, 0.5, 0.5, 1, 1, 1, 2, 2, -2}},
              {"halves to even", frame(2, {0x0004, 0x000C, 0xFFFC, 1, 0, 0, 0xFFFF, 0, 0}, 0),
               {2048, 1000, 65535}, true, {0.0002, 0.0008, -0.0002, 0, 0, 0, -0.002, 0, 0}},
              {"checksum spoilt: raw words", frame(2, {0xC000, 1, 2, 3, 4, 5, 6, 7, 8}, 9, +1),
               {2000, 2000, 2000}, false, {0xC000, 1, 2, 3, 4, 5, 6, 7, 8}},
          });
}

TEST(Decoders, RawBitsStayUnsigned)
{
    check("raw bits", noGains<decodeRawBits>,
          {
              {"counts", frame(1, {0xFFFF, 0x8000, 3, 4, 5, 6, 7, 8, 9}, 1), {}, true,
               {65535, 32768, 3, 4, 5, 6, 7, 8, 9}},
              {"checksum spoilt", frame(1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, -1), {}, false,
               {1, 2, 3, 4, 5, 6, 7, 8, 9}},
              {"checksum spoilt, counts as received", frame(1, {0xFFFF, 0x8000, 3, 4, 5, 6, 7, 8, 9}, 11, +1), {},
               false, {65535, 32768, 3, 4, 5, 6, 7, 8, 9}},
          });
}

TEST(Decoders, Quaternion)
{
    check("quaternion", noGains<decodeQuaternion>,
          {
              {"unit", frame(5, {0x2000, 0, 0, 0}, 0x10), {}, true, {1, 0, 0, 0}},
              {"extremes", frame(5, {0x7FFF, 0x8000, 0xFFFF, 0x0001}, 0), {}, true, {3.9999, -4, -0.0001, 0.0001}},
              {"halves to even", frame(4, {0x0100, 0x0300, 0xFF00, 0x1000}, 0), {}, true,
               {0.0312, 0.0938, -0.0312, 0.5}},
              {"checksum spoilt", frame(5, {0x2000, 1, 2, 3}, 0, 1), {}, false, {0x2000, 1, 2, 3}},
              {"checksum spoilt, words unsigned", frame(5, {0x8000, 0xFFFF, 0x2000, 1}, 12, -1), {}, false,
               {32768, 65535, 8192, 1}},
              {"instantaneous, checksum spoilt", frame(4, {0xE000, 2, 3, 4}, 13, +1), {}, false,
               {57344, 2, 3, 4}},
          });
}

TEST(Decoders, MatrixDividesByItsDeterminant)
{
    check("matrix", noGains<decodeMatrix>,
          {
              {"identity", frame(0x0B, {0x2000, 0, 0, 0, 0x2000, 0, 0, 0, 0x2000}, 0), {}, true,
               {1, 0, 0, 0, 1, 0, 0, 0, 1}},
              {"diagonal 2, D = 8", frame(0x0B, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, 0), {}, true,
               {0.25, 0, 0, 0, 0.25, 0, 0, 0, 0.25}},
              {"diagonal 3, D = 27", frame(0x0A, {0x6000, 0, 0, 0, 0x6000, 0, 0, 0, 0x6000}, 0), {}, true,
               {0.1111, 0, 0, 0, 0.1111, 0, 0, 0, 0.1111}},
              {"30 degrees about the first axis",
               frame(0x0B, {0x2000, 0, 0, 0, 0x1BB6, 0x1000, 0, 0xF000, 0x1BB6}, 0), {}, true,
               {1.0001, 0, 0, 0, 0.8661, 0.5001, 0, -0.5001, 0.8661}},
              {"90 degrees about the third axis", frame(0x0B, {0, 0x2000, 0, 0xE000, 0, 0, 0, 0, 0x2000}, 0), {},
               true, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
              {"D = 0 fails, elements / 8192 only", frame(0x0B, {0x2000, 0x4000, 0, 0, 0, 0, 0, 0, 0}, 0), {},
               false, {1, 2, 0, 0, 0, 0, 0, 0, 0}},
              {"checksum spoilt", frame(0x0B, {0x2000, 0, 0, 0, 0x2000, 0, 0, 0, 0x2000}, 0, 1), {}, false,
               {0x2000, 0, 0, 0, 0x2000, 0, 0, 0, 0x2000}},
              {"checksum spoilt, words unsigned", frame(0x0B, {0xE000, 0, 0, 0, 0x2000, 0, 0, 0, 0x2000}, 14, +1),
               {}, false, {57344, 0, 0, 0, 8192, 0, 0, 0, 8192}},
              {"D = 0, a negative element / 8192", frame(0x0A, {0xE000, 0x4000, 0, 0, 0, 0, 0, 0, 0}, 15), {},
               false, {-1, 2, 0, 0, 0, 0, 0, 0, 0}},
          });
    const Bytes b = frame(0x0B, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, 0);
    // The determinant is kept on the reply as well.
    EXPECT_EQ(decodeMatrix(b.data(), b.size()).determinant, 8);
}

TEST(Decoders, EulerAngles)
{
    check("angles", noGains<decodeEulerAngles>,
          {
              {"extremes", frame(0x0E, {0x8000, 0x7FFF, 0x0001}, 0), {}, true, {-180, 180, 0}},
              {"halves to even", frame(0x0D, {0x0800, 0x1800, 0xF800}, 0), {}, true, {11.2, 33.8, -11.2}},
              {"checksum spoilt", frame(0x0E, {0x8000, 2, 3}, 0, 1), {}, false, {0x8000, 2, 3}},
              {"checksum spoilt, words unsigned", frame(0x0E, {0x8000, 0x0800, 0xFFFF}, 9, +1), {}, false,
               {0x8000, 0x0800, 0xFFFF}},
              {"a word of -1 rounds to 0", frame(0x0D, {0x8000, 0x0800, 0xFFFF}, 9), {}, true, {-180, 11.2, 0}},
          });
}

TEST(Decoders, AnglesAccelerationAndRate)
{
    check("0x31", decodeAnglesAccRate,
          {
              {"yaw unsigned, rate 3 decimals",
               frame(0x31, {0x8000, 0x8000, 0x8000, 0x7FFF, 0x8000, 0, 0x7FFF, 0x8000, 0}, 0), {0, 2000, 2000},
               true, {-180, -180, 180, 1.9999, -2, 0, 2, -2, 0}},
              {"yaw 0xFFFF is 360", frame(0x31, {0, 0, 0xFFFF, 0, 0, 0, 0, 0, 0}, 0), {0, 2000, 2000}, true,
               {0, 0, 360, 0, 0, 0, 0, 0, 0}},
              {"gain scale 0 gives 0", frame(0x31, {0, 0, 0, 0x7FFF, 0x8000, 1, 0x7FFF, 0x8000, 1}, 0), {0, 0, 0},
               true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
          });
}

TEST(Decoders, QuaternionAndVectors)
{
    // 18 + 8192 + 57344 + 4000 + 61536 + 100 + 4660 = 135850 -> 0x12AA.
    const Bytes r12 = frame(0x12, {0x2000, 0xE000, 0, 0, 0x0FA0, 0, 0, 0, 0, 0xF060, 0x0064, 0, 0}, 0x1234);
    // 1 + 26 + 4 = 31 bytes, so the checksum sits at bytes 29 and 30.
    ASSERT_EQ(r12[29], 0x12);
    ASSERT_EQ(r12[30], 0xAA);
    // Headers 0x12 and 0x0C give the same values for the same words.
    check("quatvec", decodeQuatVec,
          {
              {"0x12", r12, {8192, 8192, 8192}, true, {1, -1, 0, 0, 1, 0, 0, 0, 0, -1, 0.025, 0, 0}},
              {"0x0C", frame(0x0C, {0x2000, 0xE000, 0, 0, 0x0FA0, 0, 0, 0, 0, 0xF060, 0x0064, 0, 0}, 0x1234),
               {8192, 8192, 8192}, true, {1, -1, 0, 0, 1, 0, 0, 0, 0, -1, 0.025, 0, 0}},
          });
}

// A reply too short for its words: nothing read, not ok, nothing thrown.
TEST(Decoders, AReplyTooShortForItsWordsIsNotRead)
{
    const GainScales gains{2000, 2000, 2000};
    const struct {
        const char* name;
        Reply (*decode)(const unsigned char*, std::size_t, const GainScales&);
        int words;
    } cases[] = {
        {"raw bits", noGains<decodeRawBits>, RawBitsWords},
        {"vectors", decodeVectors, VectorsWords},
        {"quaternion", noGains<decodeQuaternion>, QuaternionWords},
        {"matrix", noGains<decodeMatrix>, MatrixWords},
        {"angles", noGains<decodeEulerAngles>, EulerAnglesWords},
        {"0x31", decodeAnglesAccRate, AnglesAccRateWords},
        {"quatvec", decodeQuatVec, QuatVecWords},
        {"temperature", noGains<decodeTemperature>, TemperatureWords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Words that differ (an invertible matrix).
        std::vector<uint16_t> words;
        // The words rise with k and their squares, so no two are equal and the matrix case has a
        // nonzero determinant.
        for (int k = 0; k < c.words; ++k) words.push_back(uint16_t(256 * (k + 1) + 7 * k * k));
        const Bytes whole = frame(1, words, 1);
        ASSERT_EQ(int(whole.size()), replyBytes(c.words));
        // One byte short, two bytes and no bytes must all read nothing; the whole reply must be
        // ok, so a failure here is due to the size alone.
        for (const std::size_t size : {whole.size() - 1, std::size_t(2), std::size_t(0)}) {
            const Reply r = c.decode(whole.data(), size, gains);
            EXPECT_FALSE(r.read) << size;
            EXPECT_FALSE(r.ok) << size;
        }
        EXPECT_TRUE(c.decode(whole.data(), whole.size(), gains).ok);
    }
}

// A network node's vectors alone, in the form of the other decoders.
Reply nodeVectors(const unsigned char* bytes, std::size_t size, const GainScales& gains)
{
    // Quaternion words 0: the reply holds the vectors alone.
    return decodeNodeVectors(bytes, size, 0, gains);
}

// A gain scale of 0 on a node: NodeVectorsLeaveAKindWithGainZeroEmpty.
TEST(Decoders, NetworkVectorsDivideByTheQuotient)
{
    check("network vectors", nodeVectors,
          {
              {"gain 4096: quotient 8000", frame(0x03, {0x1F40, 0xF060, 0, 0, 0, 0, 0, 0, 0}, 0), {4096, 1, 1},
               true, {1, -0.5, 0, 0, 0, 0, 0, 0, 0}},
          });
    double v = -7;
    // A gain of 0 returns false and leaves the output as it was, here -7.
    EXPECT_FALSE(networkVectorValue(0x4000, 0, v));
    EXPECT_EQ(v, -7);
    ASSERT_TRUE(networkVectorValue(0x4000, 2000, v));
    // 32768000 / 2000 = 16384, so 0x4000 gives 1.
    EXPECT_EQ(v, 1);
}

// A node's vectors on the network, after its quaternion or alone: a kind
// whose gain scale is 0 is left empty, the others converted.
TEST(Decoders, NodeVectorsLeaveAKindWithGainZeroEmpty)
{
    const struct {
        const char* name;
        int quaternionWords;
        Bytes bytes;
        GainScales gains;
        bool ok;
        // empty counts the values left empty; in the table NaN marks each of them.
        int empty;
        std::vector<double> values;   // NaN: empty
    } cases[] = {
        {"vectors", 0, frame(0x03, {0x1F40, 0xF060, 0, 0x1F40, 0, 0, 0x1F40, 0, 0}, 0), {4096, 4096, 4096}, true, 0,
         {1, -0.5, 0, 1, 0, 0, 1, 0, 0}},
        {"accel gain 0", 0, frame(0x03, {0x1F40, 0, 0, 0x10, 0x20, 0x30, 0x1F40, 0, 0}, 0), {4096, 0, 4096}, true, 3,
         {1, 0, 0, NAN, NAN, NAN, 1, 0, 0}},
        {"quaternion, mag gain 0", 4, frame(0x0C, {0x2000, 0xE000, 0, 0, 0x10, 0x20, 0x30, 0x1F40, 0, 0, 0x1F40, 0, 0}, 7),
         {0, 4096, 4096}, true, 3, {1, -1, 0, 0, NAN, NAN, NAN, 1, 0, 0, 1, 0, 0}},
        {"checksum", 0, frame(0x03, {0x1F40, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1), {0, 0, 0}, false, 0,
         {0x1F40, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = decodeNodeVectors(c.bytes.data(), c.bytes.size(), c.quaternionWords, c.gains);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.empty, c.empty);
        ASSERT_EQ(r.count, int(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i) {
            if (std::isnan(c.values[i]))
                EXPECT_TRUE(isEmptyValue(r.values[i])) << i << ": " << r.values[i];
            else
                EXPECT_EQ(r.values[i], c.values[i]) << i;
        }
    }
}

} // namespace

TEST(Decoders, HardIronInGauss)
{
    // Words as many as the reply carries.
    const auto hardIron = [](const unsigned char* b, std::size_t n, const GainScales& g) {
        // (n - 5) / 2 words: every byte of the reply other than the header, ticks and checksum.
        return decodeHardIron(b, n, int(n - 5) / 2, g.mag);
    };
    check("hard iron", hardIron,
          {
              // The magnetometer's scale alone: 2000 / 32768000 = 1 / 16384; 512
              // is a tie (0.03125), 1536 another.
              {"collect", frame(0x41, {0x2000, 0xE000, 1, 512, 1536, 0x8000, 0x7FFF, 100, 0xFF9C}, 5),
               {2000, 1000, 4000}, true, {0.5, -0.5, 0.0001, 0.0312, 0.0938, -2, 1.9999, 0.0061, -0.0061}},
              {"compute", frame(0x42, {3, 0xFFFD, 10923}, 5), {1500, 0, 0}, true, {0.0001, -0.0001, 0.5}},
              {"checksum spoilt: raw words", frame(0x42, {0xC000, 1, 2}, 5, +1), {2000, 2000, 2000}, false,
               {0xC000, 1, 2}},
              {"initialize: a frame alone", frame(0x40, {}, 5), {}, true, {}},
          });
}

TEST(Decoders, TemperatureInCelsius)
{
    struct Case {
        uint16_t word;
        double celsius;
    };
    // 0x5000 is 106.25 before rounding: half to even gives 106.2.
    for (const Case& c : {Case{0, -50.0}, Case{0x4000, 75.0}, Case{0x5000, 106.2}, Case{9830, 25.0}}) {
        const auto bytes = replytest::frame(7, {c.word}, 1234);
        const Reply r = decodeTemperature(bytes.data(), bytes.size());
        EXPECT_TRUE(r.ok) << c.word;
        EXPECT_EQ(r.values[0], c.celsius) << c.word;
    }
    // The last argument spoils the checksum: the reply is not ok and keeps the raw word.
    const auto bad = replytest::frame(7, {0x4000}, 1234, 1);
    const Reply r = decodeTemperature(bad.data(), bad.size());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.values[0], 0x4000);
}
