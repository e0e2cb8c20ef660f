/*
 * Holds one fixed row per EEPROM word, row i describing the word at byte address 2i, with its
 * name, limits, signedness, whether users may edit it and an optional default. EEPROMFieldTable
 * looks rows up by index, where a bad index throws, or by byte address, where an odd or
 * out-of-range address gives null. Its variant only picks between the standard and the network
 * maximum. The free functions build on the address lookup to tell whether a word is signed,
 * whether it has a default and how a raw 16-bit word becomes a field's value.
 * eepromMatrixFirstIndex maps each 3x3 matrix to the first of nine consecutive rows, stored column
 * by column as M11, M21, M31, M12 and so on.
 */
#include "common/eeprom/eeprom_field_table.h"

#include <stdexcept>

#include "protocol/orbisk_protocol.h"

namespace orbisk {

namespace {

// index, byte address, name, minimum, maximum, network maximum, signed,
// user may modify, has default, default
const EEPROMField kFields[kEEPROMFieldCount] = {
    {0, 0, "Unused", 0, 0, 0, false, false, false, 0},
    {1, 2, "X Accelerometer Offset", 0, 65535, 65535, false, false, false, 0},
    {2, 4, "Y Accelerometer Offset", 0, 65535, 65535, false, false, false, 0},
    {3, 6, "Z Accelerometer Offset", 0, 65535, 65535, false, false, false, 0},
    {4, 8, "X Magnetometer Offset", 0, 65535, 65535, false, false, false, 0},
    {5, 10, "Y Magnetometer Offset", 0, 65535, 65535, false, false, false, 0},
    {6, 12, "Z Magnetometer Offset", 0, 65535, 65535, false, false, false, 0},
    {7, 14, "X Accelerometer Gain", 0, 65535, 65535, false, false, false, 0},
    {8, 16, "Y Accelerometer Gain", 0, 65535, 65535, false, false, false, 0},
    {9, 18, "Z Accelerometer Gain", 0, 65535, 65535, false, false, false, 0},
    {10, 20, "X Magnetometer Gain", 0, 65535, 65535, false, false, false, 0},
    {11, 22, "Y Magnetometer Gain", 0, 65535, 65535, false, false, false, 0},
    {12, 24, "Z Magnetometer Gain", 0, 65535, 65535, false, false, false, 0},
    {13, 26, "Capture Bias Samples", 1, 65535, 65535, false, true, false, 0},
    {14, 28, "Unused", 0, 65535, 65535, false, false, false, 0},
    {15, 30, "Unused", 0, 65535, 65535, false, false, false, 0},
    {16, 32, "X Gyroscope Gain", 0, 65535, 65535, false, false, false, 0},
    {17, 34, "Y Gyroscope Gain", 0, 65535, 65535, false, false, false, 0},
    {18, 36, "Z Gyroscope Gain", 0, 65535, 65535, false, false, false, 0},
    {19, 38, "X Gyroscope Offset", 0, 65535, 65535, false, false, false, 0},
    {20, 40, "Y Gyroscope Offset", 0, 65535, 65535, false, false, false, 0},
    {21, 42, "Z Gyroscope Offset", 0, 65535, 65535, false, false, false, 0},
    {22, 44, "Baud Rate (129=19200, 64=38400, 21=115200)", ORB_BAUD_CODE_115200, ORB_BAUD_CODE_19200,
     ORB_BAUD_CODE_19200, false, true, true, ORB_BAUD_CODE_38400},
    {23, 46, "Comm Mode (1=RS-232, 0=RS-485)", 0, 1, 1, false, true, false, 0},
    {24, 48, "X Accelerometer Reference", 0, 255, 255, false, false, false, 0},
    {25, 50, "Y Accelerometer Reference", 0, 255, 255, false, false, false, 0},
    {26, 52, "Z Accelerometer Reference", 0, 255, 255, false, false, false, 0},
    {27, 54, "Virtual Ground", 0, 255, 255, false, false, false, 0},
    {28, 56, "Unused", 0, 0, 65535, false, false, false, 0},
    {29, 58, "Unused", 0, 0, 65535, false, false, false, 0},
    {30, 60, "Unused", 0, 0, 65535, false, false, false, 0},
    {31, 62, "Unused", 0, 0, 65535, false, false, false, 0},
    {32, 64, "Node Address", 1, 15, 14, false, true, false, 0},
    {33, 66, "Magnetometer Orthogonality Matrix, M11", -32768, 32767, 32767, true, false, false, 0},
    {34, 68, "Magnetometer Orthogonality Matrix, M21", -32768, 32767, 32767, true, false, false, 0},
    {35, 70, "Magnetometer Orthogonality Matrix, M31", -32768, 32767, 32767, true, false, false, 0},
    {36, 72, "Magnetometer Orthogonality Matrix, M12", -32768, 32767, 32767, true, false, false, 0},
    {37, 74, "Magnetometer Orthogonality Matrix, M22", -32768, 32767, 32767, true, false, false, 0},
    {38, 76, "Magnetometer Orthogonality Matrix, M32", -32768, 32767, 32767, true, false, false, 0},
    {39, 78, "Magnetometer Orthogonality Matrix, M13", -32768, 32767, 32767, true, false, false, 0},
    {40, 80, "Magnetometer Orthogonality Matrix, M23", -32768, 32767, 32767, true, false, false, 0},
    {41, 82, "Magnetometer Orthogonality Matrix, M33", -32768, 32767, 32767, true, false, false, 0},
    {42, 84, "Gyroscope Orthogonality Matrix, M11", -32768, 32767, 32767, true, false, false, 0},
    {43, 86, "Gyroscope Orthogonality Matrix, M21", -32768, 32767, 32767, true, false, false, 0},
    {44, 88, "Gyroscope Orthogonality Matrix, M31", -32768, 32767, 32767, true, false, false, 0},
    {45, 90, "Gyroscope Orthogonality Matrix, M12", -32768, 32767, 32767, true, false, false, 0},
    {46, 92, "Gyroscope Orthogonality Matrix, M22", -32768, 32767, 32767, true, false, false, 0},
    {47, 94, "Gyroscope Orthogonality Matrix, M32", -32768, 32767, 32767, true, false, false, 0},
    {48, 96, "Gyroscope Orthogonality Matrix, M13", -32768, 32767, 32767, true, false, false, 0},
    {49, 98, "Gyroscope Orthogonality Matrix, M23", -32768, 32767, 32767, true, false, false, 0},
    {50, 100, "Gyroscope Orthogonality Matrix, M33", -32768, 32767, 32767, true, false, false, 0},
    {51, 102, "Accelerometer Orthogonality Matrix, M11", -32768, 32767, 32767, true, false, false, 0},
    {52, 104, "Accelerometer Orthogonality Matrix, M21", -32768, 32767, 32767, true, false, false, 0},
    {53, 106, "Accelerometer Orthogonality Matrix, M31", -32768, 32767, 32767, true, false, false, 0},
    {54, 108, "Accelerometer Orthogonality Matrix, M12", -32768, 32767, 32767, true, false, false, 0},
    {55, 110, "Accelerometer Orthogonality Matrix, M22", -32768, 32767, 32767, true, false, false, 0},
    {56, 112, "Accelerometer Orthogonality Matrix, M32", -32768, 32767, 32767, true, false, false, 0},
    {57, 114, "Accelerometer Orthogonality Matrix, M13", -32768, 32767, 32767, true, false, false, 0},
    {58, 116, "Accelerometer Orthogonality Matrix, M23", -32768, 32767, 32767, true, false, false, 0},
    {59, 118, "Accelerometer Orthogonality Matrix, M33", -32768, 32767, 32767, true, false, false, 0},
    {60, 120, "Gyro Bias Compensation Type (1=Normal)", 0, 1, 1, false, true, false, 0},
    {61, 122, "Compensation Algorithm Switch (1=on, 0=off)", 0, 1, 1, false, true, false, 0},
    {62, 124, "Acceleration Error Gain", 0, 65535, 65535, false, true, false, 0},
    {63, 126, "Magnetic Field Error Gain", 0, 65535, 65535, false, true, false, 0},
    {64, 128, "Bias Tracking Gain", 0, 65535, 65535, false, true, false, 0},
    {65, 130, "Gyroscope Gain Scale", 0, 65535, 65535, false, false, false, 0},
    {66, 132, "Continuous Mode (0=off)", 0, 255, 255, false, true, true, 0},
    {67, 134, "Serial Number", 0, 32767, 32767, false, false, false, 0},
    {68, 136, "Tare Matrix, M11", -32768, 32767, 32767, true, true, false, 0},
    {69, 138, "Tare Matrix, M21", -32768, 32767, 32767, true, true, false, 0},
    {70, 140, "Tare Matrix, M31", -32768, 32767, 32767, true, true, false, 0},
    {71, 142, "Tare Matrix, M12", -32768, 32767, 32767, true, true, false, 0},
    {72, 144, "Tare Matrix, M22", -32768, 32767, 32767, true, true, false, 0},
    {73, 146, "Tare Matrix, M32", -32768, 32767, 32767, true, true, false, 0},
    {74, 148, "Tare Matrix, M13", -32768, 32767, 32767, true, true, false, 0},
    {75, 150, "Tare Matrix, M23", -32768, 32767, 32767, true, true, false, 0},
    {76, 152, "Tare Matrix, M33", -32768, 32767, 32767, true, true, false, 0},
    {77, 154, "Iron Calibration Matrix, M11", -32768, 32767, 32767, true, false, false, 0},
    {78, 156, "Iron Calibration Matrix, M21", -32768, 32767, 32767, true, false, false, 0},
    {79, 158, "Iron Calibration Matrix, M31", -32768, 32767, 32767, true, false, false, 0},
    {80, 160, "Iron Calibration Matrix, M12", -32768, 32767, 32767, true, false, false, 0},
    {81, 162, "Iron Calibration Matrix, M22", -32768, 32767, 32767, true, false, false, 0},
    {82, 164, "Iron Calibration Matrix, M32", -32768, 32767, 32767, true, false, false, 0},
    {83, 166, "Iron Calibration Matrix, M13", -32768, 32767, 32767, true, false, false, 0},
    {84, 168, "Iron Calibration Matrix, M23", -32768, 32767, 32767, true, false, false, 0},
    {85, 170, "Iron Calibration Matrix, M33", -32768, 32767, 32767, true, false, false, 0},
    {86, 172, "X Iron Calibration Offset", -32768, 32767, 32767, true, false, false, 0},
    {87, 174, "Y Iron Calibration Offset", -32768, 32767, 32767, true, false, false, 0},
    {88, 176, "Z Iron Calibration Offset", -32768, 32767, 32767, true, false, false, 0},
    {89, 178, "Gyro Acceleration Sensitivity Matrix, M11", -32768, 32767, 32767, true, false, false, 0},
    {90, 180, "Gyro Acceleration Sensitivity Matrix, M21", -32768, 32767, 32767, true, false, false, 0},
    {91, 182, "Gyro Acceleration Sensitivity Matrix, M31", -32768, 32767, 32767, true, false, false, 0},
    {92, 184, "Gyro Acceleration Sensitivity Matrix, M12", -32768, 32767, 32767, true, false, false, 0},
    {93, 186, "Gyro Acceleration Sensitivity Matrix, M22", -32768, 32767, 32767, true, false, false, 0},
    {94, 188, "Gyro Acceleration Sensitivity Matrix, M32", -32768, 32767, 32767, true, false, false, 0},
    {95, 190, "Gyro Acceleration Sensitivity Matrix, M13", -32768, 32767, 32767, true, false, false, 0},
    {96, 192, "Gyro Acceleration Sensitivity Matrix, M23", -32768, 32767, 32767, true, false, false, 0},
    {97, 194, "Gyro Acceleration Sensitivity Matrix, M33", -32768, 32767, 32767, true, false, false, 0},
    {98, 196, "Temperature Set Point", 0, 65535, 65535, false, false, false, 0},
    {99, 198, "Firmware Version", 0, 65535, 65535, false, false, false, 0},
    {100, 200, "Header/Trailer (1=on, 0=off)", 0, 1, 1, false, false, false, 0},
    {101, 202, "Analog Output Command Byte (Functional only when analog output option is installed)", 0, 255, 255, false, true, false, 0},
    {102, 204, "Analog Output Test 1 (Functional only when analog output option is installed)", 0, 4095, 4095, false, true, false, 0},
    {103, 206, "Analog Output Test 2 (Functional only when analog output option is installed)", 0, 4095, 4095, false, true, false, 0},
    {104, 208, "Analog Output Test 3 (Functional only when analog output option is installed)", 0, 4095, 4095, false, true, false, 0},
    {105, 210, "Analog Output Test 4 (Functional only when analog output option is installed)", 0, 4095, 4095, false, true, false, 0},
    {106, 212, "Analog Accel Scale Factor (Functional only when analog output option is installed)", 0, 65535, 65535, false, true, false, 0},
    {107, 214, "Analog Mag Scale Factor (Functional only when analog output option is installed)", 0, 65535, 65535, false, true, false, 0},
    {108, 216, "Analog Gyro Scale Factor (Functional only when analog output option is installed)", 0, 65535, 65535, false, true, false, 0},
    {109, 218, "Analog Euler Scale Factor (Functional only when analog output option is installed)", 0, 65535, 65535, false, true, false, 0},
    {110, 220, "Analog Quaternion Scale Factor (Functional only when analog output option is installed)", 0, 65535, 65535, false, true, false, 0},
    {111, 222, "Analog MidScale Reference (Functional only when analog output option is installed)", 0, 65535, 65535, false, true, false, 0},
    {112, 224, "Unused", 0, 0, 65535, false, false, false, 0},
    {113, 226, "Magnetometer Test Current", 0, 65535, 65535, false, false, false, 0},
    {114, 228, "Temperature Compensation Enabled (1=on, 0=off)", 0, 1, 1, false, false, false, 0},
    {115, 230, "Accelerometer Gain Scale", 0, 65535, 65535, false, false, false, 0},
    {116, 232, "Magnetometer Gain Scale", 0, 65535, 65535, false, false, false, 0},
    {117, 234, "Serial Number Prefix (Model Identifier)", 0, 65535, 65535, false, false, false, 0},
    {118, 236, "TempCompInts", 1, 10, 10, false, false, false, 0},
    {119, 238, "Timer2Prescaler", 1, 16, 16, false, false, true, ORB_DEFAULT_PRESCALER},
    {120, 240, "Timer2Postscaler", 1, 16, 16, false, false, true, ORB_DEFAULT_POSTSCALER},
    {121, 242, "Timer2Compare", 1, 256, 256, false, false, true, ORB_DEFAULT_COMPARE},
    {122, 244, "Unused", 0, 0, 65535, false, false, false, 0},
    {123, 246, "TimerTicksInterval", 1, 100, 100, false, false, true, ORB_DEFAULT_TICKS_INTERVAL},
    {124, 248, "Unused", 0, 0, 65535, false, false, false, 0},
    {125, 250, "Unused", 0, 0, 65535, false, false, false, 0},
    {126, 252, "Unused", 0, 0, 65535, false, false, false, 0},
    {127, 254, "Unused", 0, 0, 65535, false, false, false, 0},
};

} // namespace

// The variant is used by maximum only; field, editable and names give the same answers for every
// variant.
EEPROMFieldTable::EEPROMFieldTable(EEPROMVariant variant) : variant_(variant) {}

// Looks a row up by index rather than by address; index 32 is the Node Address row at byte address
// 64.
const EEPROMField &EEPROMFieldTable::field(int index) const
{
    // Out-of-range indexes throw std::out_of_range instead of reading past the table, so maximum
    // and editable throw for them too.
    if (index < 0 || index >= kEEPROMFieldCount)
        throw std::out_of_range("EEPROM field index out of range");
    // The reference points into the static table and stays valid for the program's life.
    return kFields[index];
}

// Static because the rows do not depend on the variant; the free functions below reach a row from
// a byte address through it.
const EEPROMField *EEPROMFieldTable::fieldAtAddress(int byteAddress)
{
    // Only even addresses from 0 to 2 * (kEEPROMFieldCount - 1) map to a row: 66 gives row 33,
    // while 65, -2 and anything past the last row give null.
    if (byteAddress < 0 || byteAddress > 2 * (kEEPROMFieldCount - 1) || byteAddress % 2 != 0)
        return nullptr;
    // Halving the address gives the row, because every row's byte address is twice its index.
    return &kFields[byteAddress / 2];
}

// Network gives networkMaximum and any other variant the plain maximum: 14 against 15 for Node
// Address, and 65535 against 0 for several Unused rows such as the one at byte address 56.
int EEPROMFieldTable::maximum(int index) const
{
    const EEPROMField &f = field(index);
    return variant_ == EEPROMVariant::Network ? f.networkMaximum : f.maximum;
}

// Without the advanced view, only rows marked user-modifiable are editable, such as Capture Bias
// Samples or the Tare matrix.
bool EEPROMFieldTable::editable(int index, bool advancedView) const
{
    const EEPROMField &f = field(index);
    if (!advancedView) return f.userModifiable;
    // The advanced view ignores userModifiable and decides by byte address alone: every row is
    // editable except those whose address equals ORB_ADDR_SERIAL_NUMBER or
    // ORB_ADDR_FIRMWARE_VERSION.
    return f.byteAddress != ORB_ADDR_SERIAL_NUMBER && f.byteAddress != ORB_ADDR_FIRMWARE_VERSION;
}

// Returns one name per row in index order, so position i names the word at byte address 2i; the
// name Unused repeats, so names are not unique keys.
std::vector<std::string> EEPROMFieldTable::names() const
{
    std::vector<std::string> out;
    out.reserve(kEEPROMFieldCount);
    for (const EEPROMField &f : kFields) out.emplace_back(f.name);
    return out;
}

// Gives false both for unsigned rows and for addresses with no row, so an odd address reads as
// unsigned.
bool eepromFieldSigned(int byteAddress)
{
    const EEPROMField *f = EEPROMFieldTable::fieldAtAddress(byteAddress);
    return f && f->isSigned;
}

// Gives true only for rows with hasDefault: the baud-rate, continuous-mode, Timer2 and
// TimerTicksInterval rows; value may be null when the caller only needs the test.
bool eepromFieldDefault(int byteAddress, int *value)
{
    const EEPROMField *f = EEPROMFieldTable::fieldAtAddress(byteAddress);
    // An address with no row, or a row without a default, leaves *value untouched.
    if (!f || !f->hasDefault) return false;
    // For byte address 132 (Continuous Mode) this stores 0; for 44 it stores ORB_BAUD_CODE_38400.
    if (value) *value = f->defaultValue;
    return true;
}

// Reads the low 16 bits as a two's-complement value: 0xFFFF gives -1, 0x8000 gives -32768 and
// 0x7FFF stays 32767; higher bits are dropped first, so 0x1FFFF also gives -1.
int wordToSigned(unsigned word)
{
    word &= 0xFFFFu;
    return word > 32767u ? static_cast<int>(word) - 65536 : static_cast<int>(word);
}

// Signed rows go through wordToSigned, while unsigned rows and addresses without a row keep
// 0..65535, so 0xFFFF is -1 at address 66 but 65535 at address 64.
int eepromWordToValue(int byteAddress, unsigned word)
{
    // Masking here keeps unsigned results within 0..65535 even when word carries higher bits;
    // 0x10005 reads as 5.
    word &= 0xFFFFu;
    return eepromFieldSigned(byteAddress) ? wordToSigned(word) : static_cast<int>(word);
}

// The returned index and the eight after it hold the matrix column by column, and its first word's
// byte address is twice the index; Tare gives 68, so its M33 is row 76 at byte address 152.
int eepromMatrixFirstIndex(EEPROMMatrix matrix)
{
    switch (matrix) {
    case EEPROMMatrix::MagnetometerOrthogonality: return 33;
    case EEPROMMatrix::GyroscopeOrthogonality: return 42;
    case EEPROMMatrix::AccelerometerOrthogonality: return 51;
    case EEPROMMatrix::Tare: return 68;
    case EEPROMMatrix::IronCalibration: return 77;
    case EEPROMMatrix::GyroAccelerationSensitivity: return 89;
    }
    // Reached only for a value outside the named matrices; -1 is no valid index, and field throws
    // on it.
    return -1;
}

} // namespace orbisk
