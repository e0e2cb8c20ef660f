// The Vectors view's decoders and the decoder frame under them.
#include "tests/common/support/desktop_env.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/named_decoders.h"
#include "orbdesk/views/vectors.h"
#include "tests/common/support/view_test_support.h"

#include <gtest/gtest.h>

using namespace orbdesk;

using orbisk::shared;
using orbdesk::decodedSets;
using viewtest::reply;

namespace {

// Each test gets a fresh environment and view. SetUp clears the shared decoded sets so that values
// left by an earlier test cannot pass as results.
class VectorsDecoder : public ::testing::Test {
protected:
    void SetUp() override { decodedSets() = {}; }
    orbtest::DesktopEnv env;
    Vectors view;
};

TEST_F(VectorsDecoder, WordsTimesGainOver32768000RoundedHalfToEven)
{
    // value = signed word × gain / 32768000, rounded to four places. For example, 0x4000 gives
    // 16384 × 2000 / 32768000 = 1, and 0x8000 gives -32768 × 2000 / 32768000 = -2.
    const struct {
        quint16 word;
        double gain;
        double value;
    } cases[] = {
        {0x4000, 2000, 1},      {0xC000, 2000, -1}, {0x8000, 2000, -2},
        {0x7FFF, 2000, 1.9999}, // 1.99993896...
        {0x0001, 1000, 0},      // 0.0000305...
        {0x0000, 2000, 0},      {0xFFFF, 65535, -0.002},  // -0.0019999...
        // Exact halves go to the even neighbour.
        {0x0004, 2048, 0.0002},  // 0.00025
        {0x000C, 2048, 0.0008},  // 0.00075
        {0xFFFC, 2048, -0.0002}, // -0.00025
    };
    for (const auto& c : cases) {
        // All three gains are set, so the case holds whichever gain the first word is scaled by.
        shared().MagGainScale = shared().AccelGainScale = shared().GyroGainScale = c.gain;
        shared().ReplyBytes = reply(0x02, {c.word, 0, 0, 0, 0, 0, 0, 0, 0}, 7);
        ASSERT_TRUE(view.DecodeGyroVectorsReply()) << c.word;
        EXPECT_EQ(decodedSets().StabMagField.X, c.value) << c.word;
    }
}

TEST_F(VectorsDecoder, EachVectorTakesItsOwnGainAndSetsByMode)
{
    orbisk::SharedState& s = shared();
    orbdesk::DecodedSets& d = decodedSets();
    s.MagGainScale = 1000;
    s.AccelGainScale = 2000;
    s.GyroGainScale = 4000;
    // Gains 1000, 2000 and 4000 turn the same 0x4000 word into 0.5, 1 and 2. The last word,
    // 0xC000, becomes -2.
    const QByteArray r = reply(0x03, {0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0xC000},
                               0x1234);
    s.ReplyBytes = r;
    s.ReplyTicks = 11;
    ASSERT_TRUE(view.DecodeInstantVectorsReply());
    EXPECT_EQ(d.InstantMagField.X, 0.5);
    EXPECT_EQ(d.InstantAccel.Y, 1);
    EXPECT_EQ(d.InstantAngRate.Y, 2);
    EXPECT_EQ(d.InstantAngRate.Z, -2);
    EXPECT_EQ(d.InstantReplyHeader, 3);
    EXPECT_EQ(d.InstantReplyTicks, 0x1234);
    // The checksum is read big-endian from reply bytes 21 and 22.
    EXPECT_EQ(d.InstantReplyChecksum, quint8(r[21]) * 256 + quint8(r[22]));
    EXPECT_EQ(d.InstantReplySum, d.InstantReplyChecksum);
    EXPECT_EQ(s.ReplyTicks, 11);   // the gyro-stabilized frame is not touched
    EXPECT_EQ(d.StabMagField.X, 0);
}

TEST_F(VectorsDecoder, ChecksumMismatchLeavesTheRawWords)
{
    orbisk::SharedState& s = shared();
    const orbdesk::DecodedSets& d = decodedSets();
    s.MagGainScale = 2000;
    // The +1 puts the checksum one off the sum, so decoding fails and the fields keep the unscaled
    // words.
    s.ReplyBytes = reply(0x02, {0xC000, 1, 2, 3, 4, 5, 6, 7, 8}, 9, +1);
    EXPECT_FALSE(view.DecodeGyroVectorsReply());
    EXPECT_EQ(d.StabMagField.X, 0xC000);
    EXPECT_EQ(d.CompAngRate.Z, 8);
    EXPECT_EQ(s.ReplyTicks, 9);
    EXPECT_EQ(s.ReplySum + 1, s.ReplyChecksum);

    // Too short for its words: false, nothing thrown.
    s.ReplyBytes = QByteArray("\x02\x00", 2);
    EXPECT_FALSE(view.DecodeGyroVectorsReply());
}

} // namespace
