// DataTypeTable: every (type, mode) from reply bytes through its kind's
// decoder to its data-file row.
#include "common/shell/datafile.h"
#include "orbdesk/views/data_types.h"
#include "protocol/orbisk_protocol.h"

#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace orbdesk;

namespace {

// A valid reply of `bytes` bytes whose words all differ (and make an
// invertible matrix), with the given ticks.
QByteArray distinctReply(quint8 echo, int bytes, quint16 ticks)
{
    QByteArray out(1, char(echo));
    unsigned sum = echo;
    // Five of the bytes are the echo, the ticks and the checksum, and the rest are words: 11 bytes
    // give three words, 256, 519 and 796, which rise with k so that none repeat.
    for (int k = 0; k < (bytes - 5) / 2; ++k) {
        const quint16 w = quint16(256 * (k + 1) + 7 * k * k);
        out += char(w >> 8);
        out += char(w & 0xFF);
        sum += w;
    }
    out += char(ticks >> 8);
    out += char(ticks & 0xFF);
    sum += ticks;
    // The checksum is the low 16 bits of the echo, words and ticks summed, sent high byte first.
    out += char((sum >> 8) & 0xFF);
    out += char(sum & 0xFF);
    return out;
}

TEST(DataTypes, EveryViewByItsEnumAndItsName)
{
    const struct {
        DataType type;
        const char* view;
        int modes;
        int replyBytes;
        bool save;
    } views[] = {
        {DataType::SensorBits, "SensorBits", 1, 23, true},     {DataType::Vectors, "Vectors", 2, 23, true},
        {DataType::Quaternions, "Quaternions", 2, 13, true},   {DataType::Matrices, "Matrices", 2, 23, true},
        {DataType::Angles, "Angles", 2, 11, true},             {DataType::AnglesAccRate, "AnglesAccRate", 1, 23, true},
        {DataType::ACInstruments, "ACInstruments", 1, 11, false}, {DataType::QuatVec, "QuatVec", 2, 31, true},
        {DataType::SelfTest, "SelfTest", 1, 23, false},
    };
    // The table must hold exactly these nine views, so an entry added without a line here fails.
    ASSERT_EQ(DataTypeTable().size(), std::size(views));
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        const DataTypeDesc& d = dataType(v.type);
        EXPECT_STREQ(d.view, v.view);
        // A lookup by name must give the very entry the enum gives.
        EXPECT_EQ(&dataTypeNamed(v.view), &d);
        EXPECT_EQ(int(d.modes.size()), v.modes);
        EXPECT_EQ(d.replyBytes(), v.replyBytes);
        for (int m = 0; m < v.modes; ++m) {
            // Each mode's reply length must agree with the protocol's length for its command.
            EXPECT_EQ(d.mode(m).replyBytes(), orb_reply_length(d.mode(m).command));
            EXPECT_EQ(d.mode(m).command, d.replyKind().command(m));
        }
        // Only views that save have a row; ACInstruments and SelfTest have none.
        EXPECT_EQ(d.row() != nullptr, v.save);
        // The index one past the last mode throws.
        EXPECT_THROW(d.mode(v.modes), std::out_of_range);
    }
    EXPECT_EQ(dataType(DataType::Vectors).mode(0).command, 0x02);
    EXPECT_EQ(dataType(DataType::Vectors).mode(1).command, 0x03);
    // A name that is only a prefix of a real one is not matched.
    EXPECT_THROW(dataTypeNamed("Vector"), std::invalid_argument);
}

// Distinct words -> the kind's decoder -> the row of the reply: every
// column holds a value of this reply (none read twice) and its ticks.
TEST(DataTypes, EveryModeRoundTripsFromBytesToItsRow)
{
    const orbisk::replies::GainScales gains{8192, 4096, 2000};
    int checked = 0;
    for (const DataTypeDesc& d : DataTypeTable()) {
        for (const DataTypeMode& m : d.modes) {
            SCOPED_TRACE(std::string(d.view) + " " + m.caption);
            const quint16 ticks = 4321;
            const QByteArray bytes = distinctReply(m.command, m.replyBytes(), ticks);
            const orbisk::replies::Reply r = d.replyKind().decode(
                reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), gains);
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(r.envelope.ticks, ticks);
            // Views without a row stop once their reply decodes.
            if (!d.row()) continue;
            // "T" fills the time column, so the first field can be checked exactly.
            const QStringList row = General::DataRowText(*d.row(), r, "T").split(',');
            const QStringList columns =
                QString::fromStdString(d.row()->columnLine("TimerTicks")).split(',');
            ASSERT_EQ(row.size(), columns.size()) << row.join(',').toStdString();
            EXPECT_EQ(row.first(), "T");
            EXPECT_EQ(row.last().trimmed(), QString::number(ticks));
            QSet<double> values;
            // The columns between time and ticks go into a set: a word read twice makes the set
            // smaller than the row size minus two.
            for (int i = 1; i + 1 < row.size(); ++i) values.insert(row[i].trimmed().toDouble());
            EXPECT_EQ(values.size(), row.size() - 2) << row.join(',').toStdString();
            ++checked;
        }
    }
    // Guards against an empty table passing with nothing checked.
    EXPECT_GT(checked, 0);
}

} // namespace
