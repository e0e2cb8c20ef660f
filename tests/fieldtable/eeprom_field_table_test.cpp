/*
 * Tests the table of 128 EEPROM word fields in its two variants, Desktop and Network. Field i
 * always sits at byte address 2i and is found by index or by address. The table gives each field
 * its name, signedness, limits, user-modifiable flag and optional default. The free functions for
 * signedness, word conversion and defaults work by byte address and must agree with the table.
 * Small set helpers build the expected index sets.
 */
#include "common/eeprom/eeprom_field_table.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

using orbisk::EEPROMFieldTable;
using orbisk::EEPROMMatrix;
using orbisk::EEPROMVariant;

namespace {

// Built once and shared by every test, so the tests only read them.
const EEPROMFieldTable desk(EEPROMVariant::Desktop);
const EEPROMFieldTable net(EEPROMVariant::Network);

// Both ends inclusive: range(60, 64) holds 60, 61, 62, 63 and 64.
std::set<int> range(int from, int to)
{
    std::set<int> s;
    for (int i = from; i <= to; ++i) s.insert(i);
    return s;
}

std::set<int> unite(std::initializer_list<std::set<int>> parts)
{
    std::set<int> s;
    for (const auto &p : parts) s.insert(p.begin(), p.end());
    return s;
}

} // namespace

TEST(EEPROMFieldTable, IndexAndByteAddressAgree)
{
    for (int i = 0; i < EEPROMFieldTable::size(); ++i) {
        const auto &f = desk.field(i);
        EXPECT_EQ(f.index, i);
        EXPECT_EQ(f.byteAddress, 2 * i);
        // The address lookup returns the same table entry as the index lookup, not a copy.
        EXPECT_EQ(EEPROMFieldTable::fieldAtAddress(2 * i), &f);
    }
}

TEST(EEPROMFieldTable, OutOfRangeLookupsFailCleanly)
{
    EXPECT_THROW(desk.field(128), std::out_of_range);
    EXPECT_THROW(desk.field(-1), std::out_of_range);
    // Odd, negative and out-of-range addresses all give null rather than throwing, unlike field()
    // by index.
    for (int address : {-2, -1, 1, 65, 255, 256, 1000})
        EXPECT_EQ(EEPROMFieldTable::fieldAtAddress(address), nullptr) << address;
}

TEST(EEPROMFieldTable, NamesArrayHas128ElementsStartingWithUnused)
{
    const auto names = desk.names();
    ASSERT_EQ(names.size(), 128u);
    EXPECT_EQ(names[0], "Unused");
    EXPECT_EQ(names[127], "Unused");
    // Names do not depend on the variant.
    EXPECT_EQ(net.names(), names);
}

TEST(EEPROMFieldTable, NamesOfWordsUsedElsewhere)
{
    struct Case { int address; const char *name; };
    const Case cases[] = {
        {44, "Baud Rate (129=19200, 64=38400, 21=115200)"},
        {46, "Comm Mode (1=RS-232, 0=RS-485)"},
        {64, "Node Address"},
        {120, "Gyro Bias Compensation Type (1=Normal)"},
        {126, "Magnetic Field Error Gain"},
        {130, "Gyroscope Gain Scale"},
        {132, "Continuous Mode (0=off)"},
        {134, "Serial Number"},
        {198, "Firmware Version"},
        {202, "Analog Output Command Byte (Functional only when analog output option is installed)"},
        {222, "Analog MidScale Reference (Functional only when analog output option is installed)"},
        {230, "Accelerometer Gain Scale"},
        {232, "Magnetometer Gain Scale"},
        {236, "TempCompInts"},
        {238, "Timer2Prescaler"},
        {240, "Timer2Postscaler"},
        {242, "Timer2Compare"},
        {244, "Unused"},
        {246, "TimerTicksInterval"},
        {254, "Unused"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(desk.name(c.address / 2), c.name) << c.address;
}

TEST(EEPROMFieldTable, MatricesAreNineSignedFieldsColumnByColumn)
{
    struct Case { EEPROMMatrix m; int first; const char *prefix; };
    const Case cases[] = {
        {EEPROMMatrix::MagnetometerOrthogonality, 33, "Magnetometer Orthogonality Matrix, "},
        {EEPROMMatrix::GyroscopeOrthogonality, 42, "Gyroscope Orthogonality Matrix, "},
        {EEPROMMatrix::AccelerometerOrthogonality, 51, "Accelerometer Orthogonality Matrix, "},
        {EEPROMMatrix::Tare, 68, "Tare Matrix, "},
        {EEPROMMatrix::IronCalibration, 77, "Iron Calibration Matrix, "},
        {EEPROMMatrix::GyroAccelerationSensitivity, 89, "Gyro Acceleration Sensitivity Matrix, "},
    };
    // Matrix elements are named column by column: the first three are M11, M21, M31.
    const char *order[] = {"M11", "M21", "M31", "M12", "M22", "M32", "M13", "M23", "M33"};
    for (const auto &c : cases) {
        // Each matrix fills nine consecutive fields from its first index, e.g. the tare matrix
        // fields 68 to 76, byte addresses 136 to 152, all in the signed range.
        EXPECT_EQ(orbisk::eepromMatrixFirstIndex(c.m), c.first);
        for (int k = 0; k < 9; ++k) {
            const int i = c.first + k;
            EXPECT_EQ(desk.name(i), std::string(c.prefix) + order[k]) << i;
            EXPECT_TRUE(desk.isSigned(i)) << i;
            EXPECT_EQ(desk.minimum(i), -32768) << i;
            EXPECT_EQ(desk.maximum(i), 32767) << i;
        }
    }
}

TEST(EEPROMFieldTable, SignednessFollowsTheByteAddressRule)
{
    for (int i = 0; i < 128; ++i) {
        const int a = 2 * i;
        // Signed fields are byte addresses 66 to 118 and 136 to 194, both ends inclusive.
        const bool rule = (a >= 66 && a <= 118) || (a >= 136 && a <= 194);
        EXPECT_EQ(desk.isSigned(i), rule) << a;
        EXPECT_EQ(orbisk::eepromFieldSigned(a), rule) << a;
        // A signed field's limits are the 16-bit two's-complement range.
        if (rule) EXPECT_EQ(desk.minimum(i), -32768) << a;
        else EXPECT_GE(desk.minimum(i), 0) << a;
    }
    struct Case { int address; bool isSigned; };
    const Case boundaries[] = {{64, false}, {66, true},  {118, true}, {120, false},
                               {134, false}, {136, true}, {194, true}, {196, false}};
    for (const auto &c : boundaries) EXPECT_EQ(orbisk::eepromFieldSigned(c.address), c.isSigned) << c.address;
    // 67 lies between signed addresses but is odd, so it is no field address and is not signed;
    // 256 is past the table.
    EXPECT_FALSE(orbisk::eepromFieldSigned(67));
    EXPECT_FALSE(orbisk::eepromFieldSigned(256));
}

TEST(EEPROMFieldTable, WordConversions)
{
    struct Case { int address; unsigned word; int value; };
    const Case cases[] = {
        {66, 65535, -1}, {66, 32768, -32768}, {66, 32767, 32767}, {66, 0, 0},
        {194, 0x8001, -32767}, {64, 65535, 65535}, {196, 32768, 32768}, {134, 32767, 32767},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orbisk::eepromWordToValue(c.address, c.word), c.value) << c.address << " " << c.word;
    EXPECT_EQ(orbisk::wordToSigned(65535), -1);
    EXPECT_EQ(orbisk::wordToSigned(32767), 32767);
}

TEST(EEPROMFieldTable, UserModifiableSetAndViews)
{
    const std::set<int> modifiable =
        unite({{13, 22, 23, 32}, range(60, 64), {66}, range(68, 76), range(101, 111)});
    for (int i = 0; i < 128; ++i) {
        const bool mod = modifiable.count(i) != 0;
        EXPECT_EQ(desk.userModifiable(i), mod) << i;
        EXPECT_EQ(desk.editable(i, false), mod) << i;
        // With the second argument true, every field but 67 and 99 is editable, whatever its
        // user-modifiable flag.
        EXPECT_EQ(desk.editable(i, true), i != 67 && i != 99) << i;
        EXPECT_EQ(net.editable(i, false), mod) << i;
    }
}

TEST(EEPROMFieldTable, SerialNumberIsUnsignedHalfRangeAndLocked)
{
    // Field 67, the serial number, is unsigned yet capped at 32767, and is never editable with
    // either flag.
    const auto &f = desk.field(67);
    EXPECT_EQ(f.byteAddress, 134);
    EXPECT_FALSE(f.isSigned);
    EXPECT_EQ(f.minimum, 0);
    EXPECT_EQ(f.maximum, 32767);
    EXPECT_FALSE(desk.editable(67, false));
    EXPECT_FALSE(desk.editable(67, true));
}

TEST(EEPROMFieldTable, Limits)
{
    struct Case { int index; int minimum; int maximum; };
    const Case cases[] = {
        {0, 0, 0},        {1, 0, 65535},    {13, 1, 65535},  {14, 0, 65535},  {22, 21, 129},
        {23, 0, 1},       {24, 0, 255},     {27, 0, 255},    {28, 0, 0},      {32, 1, 15},
        {60, 0, 1},       {61, 0, 1},       {65, 0, 65535},  {66, 0, 255},    {100, 0, 1},
        {101, 0, 255},    {102, 0, 4095},   {105, 0, 4095},  {106, 0, 65535}, {112, 0, 0},
        {114, 0, 1},      {118, 1, 10},     {119, 1, 16},    {120, 1, 16},    {121, 1, 256},
        {122, 0, 0},      {123, 1, 100},    {127, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(desk.minimum(c.index), c.minimum) << c.index;
        EXPECT_EQ(desk.maximum(c.index), c.maximum) << c.index;
    }
}

TEST(EEPROMFieldTable, NetworkVariantDiffersOnlyInSomeMaxima)
{
    // Unused fields that the Network variant opens to 65535 while the Desktop variant keeps them
    // at maximum 0.
    const std::set<int> unusedOpened = unite({range(28, 31), {112, 122}, range(124, 127)});
    EXPECT_EQ(desk.variant(), EEPROMVariant::Desktop);
    EXPECT_EQ(net.variant(), EEPROMVariant::Network);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(net.minimum(i), desk.minimum(i)) << i;
        EXPECT_EQ(net.isSigned(i), desk.isSigned(i)) << i;
        EXPECT_STREQ(net.name(i), desk.name(i));
        if (unusedOpened.count(i)) {
            EXPECT_STREQ(desk.name(i), "Unused");
            EXPECT_EQ(desk.maximum(i), 0) << i;
            EXPECT_EQ(net.maximum(i), 65535) << i;
        } else if (i == 32) {
            EXPECT_EQ(desk.maximum(i), 15);
            // Field 32 is the one used field whose limit differs: 15 on Desktop, 14 on Network.
            EXPECT_EQ(net.maximum(i), 14);
        } else {
            EXPECT_EQ(net.maximum(i), desk.maximum(i)) << i;
        }
    }
    // Field 0 stays closed, 14 and 15 stay open, in both programs.
    EXPECT_EQ(net.maximum(0), 0);
    EXPECT_EQ(net.maximum(14), 65535);
    EXPECT_EQ(net.maximum(15), 65535);
}

TEST(EEPROMFieldTable, Defaults)
{
    struct Case { int address; int value; };
    // Only these six byte addresses have defaults, e.g. 44 defaults to 64 and 242 to 256.
    const Case cases[] = {{44, 64}, {132, 0}, {238, 16}, {240, 16}, {242, 256}, {246, 1}};
    std::set<int> withDefault;
    for (const auto &c : cases) {
        int v = -1;
        EXPECT_TRUE(orbisk::eepromFieldDefault(c.address, &v)) << c.address;
        EXPECT_EQ(v, c.value) << c.address;
        // A null out-pointer is allowed; the function still reports whether a default exists.
        EXPECT_TRUE(orbisk::eepromFieldDefault(c.address, nullptr));
        withDefault.insert(c.address);
    }
    for (int i = 0; i < 128; ++i) {
        const auto &f = desk.field(i);
        // The sentinel shows that a field without a default leaves the out-value untouched.
        int v = 12345;
        EXPECT_EQ(orbisk::eepromFieldDefault(f.byteAddress, &v), withDefault.count(f.byteAddress) != 0)
            << f.byteAddress;
        if (f.hasDefault) {
            // Every default lies within its field's own limits.
            EXPECT_GE(f.defaultValue, f.minimum) << f.byteAddress;
            EXPECT_LE(f.defaultValue, f.maximum) << f.byteAddress;
        } else {
            EXPECT_EQ(v, 12345) << "value untouched at " << f.byteAddress;
        }
    }
    // 45 and 133 are odd, and -2 and 256 fall outside the table, so none has a default.
    for (int address : {-2, 45, 133, 256})
        EXPECT_FALSE(orbisk::eepromFieldDefault(address, nullptr)) << address;
}
