// The table of reply kinds: each mode's reply length fits its decoder, and
// each program's row takes every column from a value the decoder gives.
#include "common/replies/reply_kinds.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace orbisk::replies;

namespace {

// A zero reply of `bytes` bytes to `command`: header, words and ticks 0, checksum = header.
std::vector<unsigned char> zeroReply(unsigned char command, int bytes)
{
    // A negative length gives an empty reply; below 3 bytes there is no room for both a header and
    // a checksum, so all bytes stay zero.
    std::vector<unsigned char> r(std::size_t(bytes > 0 ? bytes : 0), 0);
    if (bytes >= 3) {
        r[0] = command;
        // With every word zero the checksum word is just the header, so the header goes in the
        // last byte with a zero before it: a 7-byte reply to command 5 reads 05 00 00 00 00 00 05.
        r[std::size_t(bytes - 1)] = command;
    }
    return r;
}

void expectRowFits(const ReplyKind& k, const RowLayout& row, int words, const char* program)
{
    // A row with no data type is skipped.
    if (!row.dataType) return;
    ASSERT_FALSE(row.columns.empty()) << k.name << " " << program;
    if (!row.order.empty()) { EXPECT_EQ(row.order.size(), row.columns.size()) << k.name << " " << program; }
    std::set<int> taken;
    // Each column must take a value the decoder produced, meaning an index below words, and no
    // value may feed two columns.
    for (int i = 0; i < row.valueCount(); ++i) {
        const int v = row.valueIndex(i);
        EXPECT_TRUE(v >= 0 && v < words) << k.name << " " << program << " column " << row.columns[std::size_t(i)]
                                         << " takes value " << v << " of " << words;
        EXPECT_TRUE(taken.insert(v).second) << k.name << " " << program << " takes value " << v << " twice";
    }
}

TEST(ReplyKinds, EveryModesLengthFitsItsDecoderAndEveryRowItsValues)
{
    const GainScales gains{4096, 4096, 4096};
    for (const ReplyKind& k : replyKinds()) {
        // The lookup by kind must return this very table entry, not an equal copy.
        EXPECT_EQ(&replyKind(k.kind), &k) << k.name;
        for (int m = 0; m < k.modeCount(); ++m) {
            const int bytes = k.replyBytes(m);
            ASSERT_GT(bytes, 5) << k.name << " mode " << m << ": no reply length for command " << int(k.command(m));
            const std::vector<unsigned char> reply = zeroReply(k.command(m), bytes);
            const Reply r = k.decode(reply.data(), reply.size(), gains);
            // (A zero matrix has no determinant: read, but not converted.)
            EXPECT_TRUE(r.read && r.envelope.valid()) << k.name << " mode " << m << ": " << bytes << " bytes";
            // Turning the decoded word count back into a length must give the bytes that were
            // read, so each mode's length and its decoder agree.
            EXPECT_EQ(replyBytes(r.count), bytes) << k.name << " mode " << m;
            expectRowFits(k, k.orbdesk, r.count, "orbdesk");
            expectRowFits(k, k.orbnet, r.count, "orbnet");
        }
        // A network node's reply: its quaternion and then the nine vectors.
        if (k.orbnet.dataType && k.quaternionWords > 0) {
            EXPECT_EQ(k.replyBytes(0), replyBytes(k.quaternionWords + VectorsWords)) << k.name;
        }
    }
}

TEST(ReplyKinds, DataTypeTextsFindTheirKind)
{
    const struct {
        const char* type;
        const ReplyKind* desk;
        const ReplyKind* net;
    } cases[] = {
        {"Vectors", &replyKind(Kind::Vectors), &replyKind(Kind::Vectors)},
        {"Sensor Bits", &replyKind(Kind::SensorBits), &replyKind(Kind::SensorBits)},
        {"Matrix", &replyKind(Kind::Matrices), &replyKind(Kind::Matrices)},
        {"Angles", &replyKind(Kind::Angles), nullptr},
        {"Euler Angles", nullptr, &replyKind(Kind::Angles)},
        {"AnglesAccRateVector", &replyKind(Kind::AnglesAccRate), nullptr},
        {"QuatVecs", &replyKind(Kind::QuatVec), nullptr},
        {"QuatVectors", nullptr, &replyKind(Kind::QuatVec)},
        {"Temperature", nullptr, nullptr},
    };
    // A null entry means that program's lookup must find no kind for the text; desk and network
    // names can differ, as "Angles" and "Euler Angles" do.
    for (const auto& c : cases) {
        EXPECT_EQ(kindOfDeskFile(c.type), c.desk) << c.type;
        EXPECT_EQ(kindOfNetworkFile(c.type), c.net) << c.type;
    }
}

} // namespace
