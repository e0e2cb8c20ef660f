/*
 * Builds the one static table of sampling data types and looks entries up by enum or by window
 * name. Each mode's command comes from the shared reply kind: command(0) for the gyro-stabilized
 * mode and command(1) for the instantaneous one. A mode's reply length is asked of the protocol by
 * that command.
 */
#include "orbdesk/views/data_types.h"

#include "protocol/orbisk_protocol.h"

#include <QString>
#include <stdexcept>

using namespace orbisk;

namespace orbdesk {

namespace {

using orbisk::replies::Kind;

unsigned char gyro(Kind kind)
{
    return orbisk::replies::replyKind(kind).command(0);
}

unsigned char instant(Kind kind)
{
    return orbisk::replies::replyKind(kind).command(1);
}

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
    // Negative or too-large indexes throw. For example, mode(1) on SensorBits, which has one mode,
    // throws "SensorBits has no sampling mode 1".
    if (m < 0 || size_t(m) >= modes.size())
        throw std::out_of_range(std::string(view) + " has no sampling mode " + std::to_string(m));
    return modes[size_t(m)];
}

const std::vector<DataTypeDesc>& DataTypeTable()
{
    // Built once, on the first call. Entries must stay in DataType order because dataType indexes
    // by position. ACInstruments and SelfTest reuse the Angles and SensorBits kinds, each with one
    // gyro mode and neither Save nor Capture Bias.
    static const std::vector<DataTypeDesc> table = {
        {DataType::SensorBits, "SensorBits", "SensorBits", Kind::SensorBits,
         {{SampleItem, gyro(Kind::SensorBits)}}, true, false},
        {DataType::Vectors, "Vectors", "Vectors", Kind::Vectors,
         {{StabItem, gyro(Kind::Vectors)}, {InstItem, instant(Kind::Vectors)}}, true, true},
        {DataType::Quaternions, "Quaternions", "Quaternions", Kind::Quaternions,
         {{StabItem, gyro(Kind::Quaternions)}, {InstItem, instant(Kind::Quaternions)}}, true, true},
        {DataType::Matrices, "Matrices", "Orientation Matrix", Kind::Matrices,
         {{StabItem, gyro(Kind::Matrices)}, {InstItem, instant(Kind::Matrices)}}, true, true},
        {DataType::Angles, "Angles", "Euler Angles", Kind::Angles,
         {{StabItem, gyro(Kind::Angles)}, {InstItem, instant(Kind::Angles)}}, true, true},
        {DataType::AnglesAccRate, "AnglesAccRate", "Euler Angles, Accelerometer and Rate Vectors", Kind::AnglesAccRate,
         {{SampleItem, gyro(Kind::AnglesAccRate)}}, true, true},
        {DataType::ACInstruments, "ACInstruments", "Aircraft Instruments using Gyro-stabilized Euler Angles",
         Kind::Angles, {{SampleItem, gyro(Kind::Angles)}}, false, false},
        {DataType::QuatVec, "QuatVec", "Quaternions and Vectors", Kind::QuatVec,
         {{"&Sample Gyro-Stabilized Quaternions and Compensated Vectors", gyro(Kind::QuatVec)},
          {"Sample Gyro-Stabilized Quaternions and &Instantaneous Vectors", instant(Kind::QuatVec)}},
         true, true},
        {DataType::SelfTest, "SelfTest", "Self Test", Kind::SensorBits, {{SampleItem, gyro(Kind::SensorBits)}}, false,
         false},
    };
    return table;
}

const DataTypeDesc& dataType(DataType type)
{
    // at() throws for an index past the table, and the type check catches an entry that is out of
    // order.
    const DataTypeDesc& d = DataTypeTable().at(size_t(type));
    if (d.type != type) throw std::logic_error("DataTypeTable is out of the order of DataType");
    return d;
}

const DataTypeDesc& dataTypeNamed(const QString& view)
{
    // Linear search for the first exact, case-sensitive match of the window name.
    for (const DataTypeDesc& d : DataTypeTable())
        if (view == QLatin1String(d.view)) return d;
    throw std::invalid_argument("no sampling view is named " + view.toStdString());
}

} // namespace orbdesk
