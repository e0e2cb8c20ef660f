/*
 * Builds orbdesk's typed table of sampling data types, one DataTypeDesc per DataType in enum
 * order. Each entry joins the shared reply-kind table (commands, data-file type text, column
 * names) with orbdesk's menu captions, decoders, stores and row builders. Row builders read the
 * value sets that the decoders fill in shared() and flatten them, closed by the ticks of the
 * mode's frame, so a row reflects whichever decoder last ran. Lookups by enum, view name or
 * data-file type text all walk this one static table.
 */
#include "desktop/views/data_types.h"

#include "desktop/shell/datafile/datafile.h"
#include "desktop/shell/shared_state.h"
#include "desktop/replies/reply_kinds.h"
#include "protocol/orbisk_protocol.h"

#include <stdexcept>

namespace orbisk::views {

namespace {

template <typename Set>
void add(QVector<double>& out, const Set& set)
{
    // Appends the set's Set::size elements in index order, so each Set needs a static size and an
    // operator[].
    for (int i = 0; i < Set::size; ++i) out << set[i];
}

// A row of the given sets, closed by the ticks of the mode's frame.
template <bool Gyro, typename... Sets>
RowValues row(const Sets&... sets)
{
    RowValues r;
    (add(r.values, sets), ...);
    r.ticks = Gyro ? shared().ReplyTicks : shared().InstantReplyTicks;
    return r;
}

RowValues sensorBitsRow()
{
    return row<true>(shared().RawSensorBits);
}

template <bool Gyro>
RowValues vectorsRow()
{
    const SharedState& s = shared();
    // The gyro-stabilized row carries the compensated rate CompAngRate; the instantaneous row
    // carries InstantAngRate.
    return Gyro ? row<true>(s.StabMagField, s.StabAccel, s.CompAngRate)
                : row<false>(s.InstantMagField, s.InstantAccel, s.InstantAngRate);
}

template <bool Gyro>
RowValues quaternionsRow()
{
    return row<Gyro>(Gyro ? shared().StabQuaternion : shared().InstantQuaternion);
}

template <bool Gyro>
RowValues matrixRow()
{
    return row<Gyro>(Gyro ? shared().StabMatrix : shared().InstantMatrix);
}

// Pitch, Yaw, Roll: the file's order, not the reply's.
template <bool Gyro>
RowValues anglesRow()
{
    // With no sets, row gives only the ticks of the mode's frame. Both modes then read the single
    // EulerAngles set.
    RowValues r = row<Gyro>();
    const EulerAnglesSet& e = shared().EulerAngles;
    r.values << e.Pitch << e.Yaw << e.Roll;
    return r;
}

RowValues anglesAccRateRow()
{
    const SharedState& s = shared();
    RowValues r = row<true>(s.InstantAccel, s.CompAngRate);
    // Places the angles ahead of acceleration and rate, in Roll, Pitch, Yaw order, unlike
    // anglesRow; the ticks come from the gyro frame.
    r.values = QVector<double>{s.EulerAngles.Roll, s.EulerAngles.Pitch, s.EulerAngles.Yaw} + r.values;
    return r;
}

template <bool Gyro>
RowValues quatVecRow()
{
    const SharedState& s = shared();
    // Only the quaternion and the rate switch with the mode; the magnetic field and acceleration
    // are always the instantaneous sets.
    return row<Gyro>(Gyro ? s.StabQuaternion : s.InstantQuaternion, s.InstantMagField, s.InstantAccel,
                     Gyro ? s.CompAngRate : s.InstantAngRate);
}

using replies::Kind;

// The file's column line of a kind's rows, from the kind table.
QStringList columns(Kind kind)
{
    // Time(Seconds) comes first and TimerTicks last, with the kind's own column names between
    // them.
    QStringList c{QStringLiteral("Time(Seconds)")};
    for (const char* v : replies::replyKind(kind).orbdesk.columns) c << QLatin1String(v);
    return c << QStringLiteral("TimerTicks");
}

const char* deskFile(Kind kind)
{
    return replies::replyKind(kind).orbdesk.dataType;
}

unsigned char gyro(Kind kind)
{
    // Slot 0 of a kind's commands serves the gyro-stabilized or only mode; slot 1 serves the
    // instantaneous one.
    return replies::replyKind(kind).command(0);
}

unsigned char instant(Kind kind)
{
    return replies::replyKind(kind).command(1);
}

const char* const Gyro = General::ModeGyro;
const char* const Instant = General::ModeInstant;
const char* const StabItem = "&Sample Gyro-Stabilized";
const char* const InstItem = "Sample &Instantaneous";
const char* const SampleItem = "&Sample";

} // namespace

int DataTypeMode::replyBytes() const
{
    return orb_reply_length(command);
}

const DataTypeMode& DataTypeDesc::mode(int m) const
{
    // Rejects negative and too-large indexes with a message such as "Angles has no sampling mode
    // 2".
    if (m < 0 || size_t(m) >= modes.size())
        throw std::out_of_range(std::string(view) + " has no sampling mode " + std::to_string(m));
    return modes[size_t(m)];
}

const std::vector<DataTypeDesc>& DataTypeTable()
{
    using F = Frame;
    // The order must follow DataType; dataType() checks this. trimmedRow is set only for
    // AnglesAccRate. ACInstruments reuses the gyro command and decoder of Angles, and SelfTest
    // reuses those of SensorBits; both have no row builder, no file type and empty columns.
    static const std::vector<DataTypeDesc> table = {
        {DataType::SensorBits, "SensorBits", "SensorBits",
         {{SampleItem, gyro(Kind::SensorBits), F::Gyro, DecodeSensorBitsReply, StoreSensorBitsReply, sensorBitsRow, nullptr}},
         deskFile(Kind::SensorBits),
         columns(Kind::SensorBits), false,
         false},
        {DataType::Vectors, "Vectors", "Vectors",
         {{StabItem, gyro(Kind::Vectors), F::Gyro, DecodeGyroVectorsReply, StoreGyroVectorsReply, vectorsRow<true>, Gyro},
          {InstItem, instant(Kind::Vectors), F::Instant, DecodeInstantVectorsReply, StoreInstantVectorsReply, vectorsRow<false>, Instant}},
         deskFile(Kind::Vectors), columns(Kind::Vectors), false, true},
        {DataType::Quaternions, "Quaternions", "Quaternions",
         {{StabItem, gyro(Kind::Quaternions), F::Gyro, DecodeGyroQuaternionReply, StoreGyroQuaternionReply, quaternionsRow<true>, Gyro},
          {InstItem, instant(Kind::Quaternions), F::Instant, DecodeInstantQuaternionReply, StoreInstantQuaternionReply, quaternionsRow<false>,
           Instant}},
         deskFile(Kind::Quaternions), columns(Kind::Quaternions), false, true},
        {DataType::Matrices, "Matrices", "Orientation Matrix",
         {{StabItem, gyro(Kind::Matrices), F::Gyro, DecodeGyroMatrixReply, StoreGyroMatrixReply, matrixRow<true>, Gyro},
          {InstItem, instant(Kind::Matrices), F::Instant, DecodeInstantMatrixReply, StoreInstantMatrixReply, matrixRow<false>, Instant}},
         deskFile(Kind::Matrices), columns(Kind::Matrices), false,
         true},
        {DataType::Angles, "Angles", "Euler Angles",
         {{StabItem, gyro(Kind::Angles), F::Gyro, DecodeGyroAnglesReply, StoreGyroAnglesReply, anglesRow<true>, Gyro},
          {InstItem, instant(Kind::Angles), F::Instant, DecodeInstantAnglesReply, StoreInstantAnglesReply, anglesRow<false>, Instant}},
         deskFile(Kind::Angles), columns(Kind::Angles), false, true},
        {DataType::AnglesAccRate, "AnglesAccRate", "Euler Angles, Accelerometer and Rate Vectors",
         {{SampleItem, gyro(Kind::AnglesAccRate), F::Gyro, DecodeAnglesAccRateReply, StoreAnglesAccRateReply, anglesAccRateRow, nullptr}},
         deskFile(Kind::AnglesAccRate),
         columns(Kind::AnglesAccRate), true, true},
        {DataType::ACInstruments, "ACInstruments", "Aircraft Instruments using Gyro-stabilized Euler Angles",
         {{SampleItem, gyro(Kind::Angles), F::Gyro, DecodeGyroAnglesReply, StoreGyroAnglesReply, nullptr, nullptr}}, nullptr, {}, false,
         false},
        {DataType::QuatVec, "QuatVec", "Quaternions and Vectors",
         {{"&Sample Gyro-Stabilized Quaternions and Compensated Vectors", gyro(Kind::QuatVec), F::Gyro,
           DecodeGyroQuatVecReply, StoreGyroQuatVecReply, quatVecRow<true>, Gyro},
          {"Sample Gyro-Stabilized Quaternions and &Instantaneous Vectors", instant(Kind::QuatVec), F::Instant,
           DecodeInstantQuatVecReply, StoreInstantQuatVecReply, quatVecRow<false>, Instant}},
         deskFile(Kind::QuatVec),
         columns(Kind::QuatVec),
         false, true},
        {DataType::SelfTest, "SelfTest", "Self Test",
         {{SampleItem, gyro(Kind::SensorBits), F::Gyro, DecodeSensorBitsReply, StoreSensorBitsReply, nullptr, nullptr}}, nullptr, {}, false,
         false},
    };
    return table;
}

const DataTypeDesc& dataType(DataType type)
{
    // at() throws for an enum value past the end of the table; the type check catches a table out
    // of enum order.
    const DataTypeDesc& d = DataTypeTable().at(size_t(type));
    if (d.type != type) throw std::logic_error("DataTypeTable is out of the order of DataType");
    return d;
}

const DataTypeDesc& dataTypeNamed(const QString& view)
{
    // A linear exact match; unlike dataTypeOfFile it throws rather than returning null.
    for (const DataTypeDesc& d : DataTypeTable())
        if (view == QLatin1String(d.view)) return d;
    throw std::invalid_argument("no sampling view is named " + view.toStdString());
}

const DataTypeDesc* dataTypeOfFile(const QString& dataFileType)
{
    for (const DataTypeDesc& d : DataTypeTable())
        if (d.dataFileType && dataFileType == QLatin1String(d.dataFileType)) return &d;
    return nullptr;
}

} // namespace orbisk::views
