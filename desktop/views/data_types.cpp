#include "desktop/views/data_types.h"

#include "desktop/shell/datafile/datafile.h"
#include "desktop/shell/shared_state.h"
#include "protocol/orbisk_protocol.h"

#include <stdexcept>

namespace orbisk::views {

namespace {

template <typename Set>
void add(QVector<double>& out, const Set& set)
{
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
    RowValues r = row<Gyro>();
    const EulerAnglesSet& e = shared().EulerAngles;
    r.values << e.Pitch << e.Yaw << e.Roll;
    return r;
}

RowValues anglesAccRateRow()
{
    const SharedState& s = shared();
    RowValues r = row<true>(s.InstantAccel, s.CompAngRate);
    r.values = QVector<double>{s.EulerAngles.Roll, s.EulerAngles.Pitch, s.EulerAngles.Yaw} + r.values;
    return r;
}

template <bool Gyro>
RowValues quatVecRow()
{
    const SharedState& s = shared();
    return row<Gyro>(Gyro ? s.StabQuaternion : s.InstantQuaternion, s.InstantMagField, s.InstantAccel,
                     Gyro ? s.CompAngRate : s.InstantAngRate);
}

QStringList columns(std::initializer_list<const char*> values)
{
    QStringList c{QStringLiteral("Time(Seconds)")};
    for (const char* v : values) c << QLatin1String(v);
    return c << QStringLiteral("TimerTicks");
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
    if (m < 0 || size_t(m) >= modes.size())
        throw std::out_of_range(std::string(view) + " has no sampling mode " + std::to_string(m));
    return modes[size_t(m)];
}

const std::vector<DataTypeDesc>& DataTypeTable()
{
    using F = Frame;
    static const std::vector<DataTypeDesc> table = {
        {DataType::SensorBits, "SensorBits", "SensorBits",
         {{SampleItem, ORB_CMD_RAW_BITS, F::Gyro, DecodeSensorBitsReply, sensorBitsRow, nullptr}},
         General::DataTypeSensorBits,
         columns({"Mag1", "Mag2", "Mag3", "Acc1", "Acc2", "Acc3", "AngRate1", "AngRate2", "AngRate3"}), false,
         false},
        {DataType::Vectors, "Vectors", "Vectors",
         {{StabItem, ORB_CMD_STAB_VECTORS, F::Gyro, DecodeGyroVectorsReply, vectorsRow<true>, Gyro},
          {InstItem, ORB_CMD_INST_VECTORS, F::Instant, DecodeInstantVectorsReply, vectorsRow<false>, Instant}},
         General::DataTypeVectors,
         columns({"MagX", "MagY", "MagZ", "AccX", "AccY", "AccZ", "AngRateX", "AngRateY", "AngRateZ"}), false, true},
        {DataType::Quaternions, "Quaternions", "Quaternions",
         {{StabItem, ORB_CMD_STAB_QUATERNION, F::Gyro, DecodeGyroQuaternionReply, quaternionsRow<true>, Gyro},
          {InstItem, ORB_CMD_INST_QUATERNION, F::Instant, DecodeInstantQuaternionReply, quaternionsRow<false>,
           Instant}},
         General::DataTypeQuaternions, columns({"Quat0", "Quat1", "Quat2", "Quat3"}), false, true},
        {DataType::Matrices, "Matrices", "Orientation Matrix",
         {{StabItem, ORB_CMD_STAB_MATRIX, F::Gyro, DecodeGyroMatrixReply, matrixRow<true>, Gyro},
          {InstItem, ORB_CMD_INST_MATRIX, F::Instant, DecodeInstantMatrixReply, matrixRow<false>, Instant}},
         General::DataTypeMatrix, columns({"M11", "M21", "M31", "M12", "M22", "M32", "M13", "M23", "M33"}), false,
         true},
        {DataType::Angles, "Angles", "Euler Angles",
         {{StabItem, ORB_CMD_STAB_EULER, F::Gyro, DecodeGyroAnglesReply, anglesRow<true>, Gyro},
          {InstItem, ORB_CMD_INST_EULER, F::Instant, DecodeInstantAnglesReply, anglesRow<false>, Instant}},
         General::DataTypeAngles, columns({"Pitch", "Yaw", "Roll"}), false, true},
        {DataType::AnglesAccRate, "AnglesAccRate", "Euler Angles, Accelerometer and Rate Vectors",
         {{SampleItem, ORB_CMD_EULER_ACC_RATE, F::Gyro, DecodeAnglesAccRateReply, anglesAccRateRow, nullptr}},
         General::DataTypeAnglesAccRateVector,
         columns({"Roll", "Pitch", "Yaw", "AccX", "AccY", "AccZ", "AngRateX", "AngRateY", "AngRateZ"}), true, true},
        {DataType::ACInstruments, "ACInstruments", "Aircraft Instruments using Gyro-stabilized Euler Angles",
         {{SampleItem, ORB_CMD_STAB_EULER, F::Gyro, DecodeGyroAnglesReply, nullptr, nullptr}}, nullptr, {}, false,
         false},
        {DataType::QuatVec, "QuatVec", "Quaternions and Vectors",
         {{"&Sample Gyro-Stabilized Quaternions and Compensated Vectors", ORB_CMD_QUAT_VECTORS, F::Gyro,
           DecodeGyroQuatVecReply, quatVecRow<true>, Gyro},
          {"Sample Gyro-Stabilized Quaternions and &Instantaneous Vectors", ORB_CMD_QUAT_INST_VECTORS, F::Instant,
           DecodeInstantQuatVecReply, quatVecRow<false>, Instant}},
         General::DataTypeQuatVecs,
         columns({"Quat0", "Quat1", "Quat2", "Quat3", "MagX", "MagY", "MagZ", "AccX", "AccY", "AccZ", "AngRateX",
                  "AngRateY", "AngRateZ"}),
         false, true},
        {DataType::SelfTest, "SelfTest", "Self Test",
         {{SampleItem, ORB_CMD_RAW_BITS, F::Gyro, DecodeSensorBitsReply, nullptr, nullptr}}, nullptr, {}, false,
         false},
    };
    return table;
}

const DataTypeDesc& dataType(DataType type)
{
    const DataTypeDesc& d = DataTypeTable().at(size_t(type));
    if (d.type != type) throw std::logic_error("DataTypeTable is out of the order of DataType");
    return d;
}

const DataTypeDesc& dataTypeNamed(const QString& view)
{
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
