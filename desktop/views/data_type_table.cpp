/*
 * A descriptive table of orbdesk's nine sampling views, one entry per view. Each entry gives the
 * view's name, title, menu modes with their command bytes and reply length, its data-file type and
 * row-writer names, text on the value sets and conversions, and the capture-bias and save flags.
 * The table is built on the first call and kept for the program's life, so pointers from
 * dataTypeEntry stay valid. A lookup by view name is a linear scan.
 */
#include "desktop/views/data_type_table.h"

#include "protocol/orbisk_protocol.h"

namespace orbisk::views {

const std::vector<DataTypeEntry>& DataTypeTable()
{
    // The order must match the one listed in the header. Two-mode entries list the gyro-stabilized
    // mode first. ACInstruments reuses the gyro command of Angles, and SelfTest reuses the command
    // of SensorBits; both have a null file type and row writer and neither flag set, so they save
    // nothing.
    static const std::vector<DataTypeEntry> table = {
        {"SensorBits", "SensorBits", {{"&Sample", ORB_CMD_RAW_BITS}}, 23, "Sensor Bits",
         "WriteSensorBitsToFile", "RawSensorBits (gyro frame)", "none: nine unsigned counts", false,
         true},
        {"Vectors", "Vectors",
         {{"&Sample Gyro-Stabilized", ORB_CMD_STAB_VECTORS},
          {"Sample &Instantaneous", ORB_CMD_INST_VECTORS}},
         23, "Vectors", "WriteVectorsToFile",
         "0x02: StabMagField, StabAccel, CompAngRate; 0x03: InstantMagField, InstantAccel, "
         "InstantAngRate",
         "signed x gain scale / 32768000 (field MagGainScale, acceleration AccelGainScale, rate "
         "GyroGainScale), 4 decimals",
         true, true},
        {"Quaternions", "Quaternions",
         {{"&Sample Gyro-Stabilized", ORB_CMD_STAB_QUATERNION},
          {"Sample &Instantaneous", ORB_CMD_INST_QUATERNION}},
         13, "Quaternions", "WriteQuaternionsToFile", "0x05: StabQuaternion; 0x04: InstantQuaternion",
         "signed / 8192, 4 decimals", true, true},
        {"Matrices", "Orientation Matrix",
         {{"&Sample Gyro-Stabilized", ORB_CMD_STAB_MATRIX},
          {"Sample &Instantaneous", ORB_CMD_INST_MATRIX}},
         23, "Matrix", "WriteMatrixToFile", "0x0B: StabMatrix; 0x0A: InstantMatrix",
         "signed / 8192, each element then divided by the determinant, 4 decimals", true, true},
        {"Angles", "Euler Angles",
         {{"&Sample Gyro-Stabilized", ORB_CMD_STAB_EULER},
          {"Sample &Instantaneous", ORB_CMD_INST_EULER}},
         11, "Angles", "WriteAnglesToFile", "EulerAngles for both modes (frame by mode)",
         "signed x 360/65536 degrees, 1 decimal", true, true},
        {"AnglesAccRate", "Euler Angles, Accelerometer and Rate Vectors",
         {{"&Sample", ORB_CMD_EULER_ACC_RATE}}, 23, "AnglesAccRateVector",
         "WriteAnglesAccRateVectorsToFile", "EulerAngles, InstantAccel, CompAngRate (gyro frame)",
         "roll and pitch signed, yaw unsigned, x 360/65536 degrees, 1 decimal; acceleration x "
         "AccelGainScale / 32768000, 4 decimals; rate x GyroGainScale / 32768000, 3 decimals",
         true, true},
        {"ACInstruments", "Aircraft Instruments using Gyro-stabilized Euler Angles",
         {{"&Sample", ORB_CMD_STAB_EULER}}, 11, nullptr, nullptr, "EulerAngles (gyro frame)",
         "as the Euler-angles view's gyro-stabilized decoder", false, false},
        {"QuatVec", "Quaternions and Vectors",
         {{"&Sample Gyro-Stabilized Quaternions and Compensated Vectors", ORB_CMD_QUAT_VECTORS},
          {"Sample Gyro-Stabilized Quaternions and &Instantaneous Vectors",
           ORB_CMD_QUAT_INST_VECTORS}},
         31, "QuatVecs", "WriteQuatVecsToFile",
         "0x0C: StabQuaternion, InstantMagField, InstantAccel, CompAngRate (gyro frame); 0x12: "
         "InstantQuaternion, InstantMagField, InstantAccel, InstantAngRate (instantaneous frame)",
         "quaternion signed / 8192; vectors as the vectors view; all 4 decimals", true, true},
        {"SelfTest", "Self Test", {{"&Sample", ORB_CMD_RAW_BITS}}, 23, nullptr, nullptr,
         "RawSensorBits (gyro frame)", "the raw-bits decoder unchanged", false, false},
    };
    return table;
}

const DataTypeEntry* dataTypeEntry(const QString& view)
{
    // An exact, case-sensitive match on the view name; the first match wins, and an unknown name
    // gives nullptr.
    for (const DataTypeEntry& e : DataTypeTable())
        if (view == QLatin1String(e.view)) return &e;
    return nullptr;
}

} // namespace orbisk::views
