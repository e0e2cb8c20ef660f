// DataTypeTable and the decoders by name: every (type, mode) from reply bytes
// through its kind's decoder to its data-file row; the named decoders over
// the shared reply buffer into their own sets.
#include "common/shell/datafile.h"
#include "common/shell/shared_state.h"
#include "orbdesk/views/data_types.h"
#include "orbdesk/views/named_decoders.h"
#include "protocol/orbisk_protocol.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/view_test_support.h"

#include <QSet>
#include <functional>
#include <type_traits>
#include <vector>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orbdesk;

using orbisk::shared;

namespace {

constexpr double Untouched = -77777;

// Every value set and both frames hold Untouched.
void spoilDecodedSets()
{
    DecodedSets& s = decodedSets();
    for (int i = 0; i < RawSensorBitsSet::size; ++i) s.RawSensorBits[i] = Untouched;
    for (Vector3Set* v : {&s.StabMagField, &s.StabAccel, &s.CompAngRate, &s.InstantMagField, &s.InstantAccel,
                          &s.InstantAngRate})
        for (int i = 0; i < 3; ++i) (*v)[i] = Untouched;
    for (QuaternionSet* q : {&s.StabQuaternion, &s.InstantQuaternion})
        for (int i = 0; i < 4; ++i) (*q)[i] = Untouched;
    for (MatrixSet* m : {&s.StabMatrix, &s.InstantMatrix})
        for (int i = 0; i < 9; ++i) (*m)[i] = Untouched;
    s.EulerAngles = {Untouched, Untouched, Untouched};
    shared().ReplyTicks = s.InstantReplyTicks = Untouched;
}

// A valid reply of `bytes` bytes whose words all differ (and make an
// invertible matrix), with the given ticks.
QByteArray distinctReply(quint8 echo, int bytes, quint16 ticks)
{
    QByteArray out(1, char(echo));
    unsigned sum = echo;
    for (int k = 0; k < (bytes - 5) / 2; ++k) {
        const quint16 w = quint16(256 * (k + 1) + 7 * k * k);
        out += char(w >> 8);
        out += char(w & 0xFF);
        sum += w;
    }
    out += char(ticks >> 8);
    out += char(ticks & 0xFF);
    sum += ticks;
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
    ASSERT_EQ(DataTypeTable().size(), std::size(views));
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        const DataTypeDesc& d = dataType(v.type);
        EXPECT_STREQ(d.view, v.view);
        EXPECT_EQ(&dataTypeNamed(v.view), &d);
        EXPECT_EQ(int(d.modes.size()), v.modes);
        EXPECT_EQ(d.replyBytes(), v.replyBytes);
        for (int m = 0; m < v.modes; ++m) {
            EXPECT_EQ(d.mode(m).replyBytes(), orb_reply_length(d.mode(m).command));
            EXPECT_EQ(d.mode(m).command, d.replyKind().command(m));
        }
        EXPECT_EQ(d.row() != nullptr, v.save);
        EXPECT_THROW(d.mode(v.modes), std::out_of_range);
    }
    EXPECT_EQ(dataType(DataType::Vectors).mode(0).command, 0x02);
    EXPECT_EQ(dataType(DataType::Vectors).mode(1).command, 0x03);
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
            if (!d.row()) continue;
            const QStringList row = General::DataRowText(*d.row(), r, "T").split(',');
            const QStringList columns =
                QString::fromStdString(d.row()->columnLine("TimerTicks")).split(',');
            ASSERT_EQ(row.size(), columns.size()) << row.join(',').toStdString();
            EXPECT_EQ(row.first(), "T");
            EXPECT_EQ(row.last().trimmed(), QString::number(ticks));
            QSet<double> values;
            for (int i = 1; i + 1 < row.size(); ++i) values.insert(row[i].trimmed().toDouble());
            EXPECT_EQ(values.size(), row.size() - 2) << row.join(',').toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(Decoders, ByNameOnTheSharedStateWithoutAWindow)
{
    orbtest::DesktopEnv env;
    orbisk::SharedState& s = shared();
    DecodedSets& d = decodedSets();
    using viewtest::reply;

    s.ReplyBytes = reply(0x0B, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, 3);
    ASSERT_TRUE(DecodeGyroMatrixReply());
    EXPECT_EQ(d.StabMatrix.M11, 0.25);
    EXPECT_EQ(s.ReplyTicks, 3);

    // D = 0: false, the elements / 8192 undivided.
    s.ReplyBytes = reply(0x0A, {0x2000, 0x4000, 0, 0, 0, 0, 0, 0, 0}, 4);
    EXPECT_FALSE(DecodeInstantMatrixReply());
    EXPECT_EQ(d.InstantMatrix.M11, 1);
    EXPECT_EQ(d.InstantMatrix.M21, 2);

    // A checksum that fails leaves the raw words in the set.
    s.ReplyBytes = reply(0x0E, {0x8000, 0x0800, 0xFFFF}, 9, +1);
    EXPECT_FALSE(DecodeGyroAnglesReply());
    EXPECT_EQ(d.EulerAngles.Roll, 0x8000);
    EXPECT_EQ(d.EulerAngles.Yaw, 0xFFFF);
    s.ReplyBytes = reply(0x0D, {0x8000, 0x0800, 0xFFFF}, 9);
    EXPECT_TRUE(DecodeInstantAnglesReply());
    EXPECT_EQ(d.EulerAngles.Roll, -180);
    EXPECT_EQ(d.EulerAngles.Pitch, 11.2);
    EXPECT_EQ(d.EulerAngles.Yaw, 0);
    EXPECT_EQ(d.InstantReplyTicks, 9);

    // The 0x0C reply fills the instantaneous field and acceleration but the
    // compensated rate; InstantAngRate is untouched.
    s.MagGainScale = s.AccelGainScale = s.GyroGainScale = 8192;
    d.InstantAngRate = {5, 5, 5};
    s.ReplyBytes = reply(0x0C, {0x2000, 0xE000, 0, 0, 0x0FA0, 0, 0, 0, 0, 0xF060, 0x0064, 0, 0}, 0x1234);
    ASSERT_TRUE(DecodeGyroQuatVecReply());
    EXPECT_EQ(d.StabQuaternion.q1, -1);
    EXPECT_EQ(d.InstantMagField.X, 1);
    EXPECT_EQ(d.InstantAccel.Z, -1);
    EXPECT_EQ(d.CompAngRate.X, 0.025);
    EXPECT_EQ(d.InstantAngRate.X, 5);

    // Too short: false, nothing thrown.
    s.ReplyBytes = QByteArray("\x01\x00", 2);
    EXPECT_FALSE(DecodeSensorBitsReply());
}

// A reply whose checksum fails leaves the unsigned words in the mode's set
// (the frame too); a matrix of determinant 0 leaves its elements / 8192.
TEST(Decoders, FailedRepliesLeaveTheSetsAsReceived)
{
    orbtest::DesktopEnv env;
    DecodedSets& s = decodedSets();
    using viewtest::reply;
    auto set = [](auto& values) {
        std::vector<double> out;
        for (int i = 0; i < std::decay_t<decltype(values)>::size; ++i) out.push_back(values[i]);
        return out;
    };
    const struct {
        const char* name;
        bool (*decode)();
        QByteArray bytes;
        std::function<std::vector<double>()> values;
        std::vector<double> want;
        EnvelopeOf envelope;
    } cases[] = {
        {"raw bits", DecodeSensorBitsReply, reply(0x01, {0xFFFF, 0x8000, 3, 4, 5, 6, 7, 8, 9}, 11, +1),
         [&] { return set(s.RawSensorBits); }, {65535, 32768, 3, 4, 5, 6, 7, 8, 9}, EnvelopeOf::Gyro},
        {"gyro quaternion", DecodeGyroQuaternionReply, reply(0x05, {0x8000, 0xFFFF, 0x2000, 1}, 12, -1),
         [&] { return set(s.StabQuaternion); }, {32768, 65535, 8192, 1}, EnvelopeOf::Gyro},
        {"instantaneous quaternion", DecodeInstantQuaternionReply, reply(0x04, {0xE000, 2, 3, 4}, 13, +1),
         [&] { return set(s.InstantQuaternion); }, {57344, 2, 3, 4}, EnvelopeOf::Instant},
        {"gyro matrix", DecodeGyroMatrixReply, reply(0x0B, {0xE000, 0, 0, 0, 0x2000, 0, 0, 0, 0x2000}, 14, +1),
         [&] { return set(s.StabMatrix); }, {57344, 0, 0, 0, 8192, 0, 0, 0, 8192}, EnvelopeOf::Gyro},
        {"instantaneous matrix, D = 0", DecodeInstantMatrixReply,
         reply(0x0A, {0xE000, 0x4000, 0, 0, 0, 0, 0, 0, 0}, 15), [&] { return set(s.InstantMatrix); },
         {-1, 2, 0, 0, 0, 0, 0, 0, 0}, EnvelopeOf::Instant},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spoilDecodedSets();
        shared().ReplyBytes = c.bytes;
        EXPECT_FALSE(c.decode());
        EXPECT_EQ(c.values(), c.want);
        EXPECT_EQ(envelopeFields(c.envelope).header, quint8(c.bytes[0]));
        EXPECT_EQ(envelopeFields(c.envelope).ticks, quint8(c.bytes[c.bytes.size() - 3]));
    }
}

} // namespace
