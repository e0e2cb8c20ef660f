// Reply frame readers, status texts and device binding: no line needed.
#include "sensorlib/orbk.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A function with C linkage defined outside this file. The test needs it to link and return 0.
extern "C" int orbk_from_c(void);

namespace {

TEST(OrbkFrame, HeaderServesC)
{
    EXPECT_EQ(orbk_from_c(), 0);
}

TEST(OrbkFrame, SerialNumberReplyPassesOnlyWithItsChecksum)
{
    // The checksum is the first byte plus the big-endian words after it, taken before the last two
    // bytes: 0xF1 + 0x0102 = 0x01F3. The last two bytes hold that sum big-endian.
    unsigned char reply[5] = {0xF1, 0x01, 0x02, 0x01, 0xF3};
    EXPECT_EQ(orbk_checksum(reply, 5), 0x01F3);
    EXPECT_EQ(orbk_be16(reply + 3), orbk_checksum(reply, 5));
    // Changing only the low byte of the stored checksum is enough to break the match.
    for (int last : {0x00, 0xF2, 0xF4, 0xFF}) {
        reply[4] = (unsigned char)last;
        EXPECT_NE(orbk_be16(reply + 3), orbk_checksum(reply, 5)) << last;
    }
}

TEST(OrbkFrame, ChecksumWrapsModulo65536)
{
    // 0x0C plus words summing to 0xFFFF.
    unsigned char reply[9] = {0x0C, 0xFF, 0x00, 0x00, 0xF0, 0x00, 0x0F, 0x00, 0x0B};
    // 0x0C + 0xFF00 + 0x00F0 + 0x000F = 0x1000B, which wraps to 0x000B.
    EXPECT_EQ(orbk_checksum(reply, 9), 0x000B);
    EXPECT_EQ(orbk_be16(reply + 7), orbk_checksum(reply, 9));
}

TEST(OrbkFrame, FewerThanFourBytesHaveNoChecksum)
{
    const unsigned char b[4] = {0, 0, 0, 0};
    // Any length below 4, including negative ones, gives -1. Four zero bytes give 0.
    for (int n : {-5, 0, 1, 2, 3}) EXPECT_EQ(orbk_checksum(b, n), -1) << n;
    EXPECT_EQ(orbk_checksum(b, 4), 0);
}

TEST(OrbkFrame, WordReaders)
{
    // be16 reads the pair as unsigned and be16s as signed, so 0x8000 gives 32768 and -32768.
    struct Case { unsigned char hi, lo; int u; int s; };
    const Case cases[] = {
        {0x80, 0x00, 32768, -32768}, {0xFF, 0xFF, 65535, -1}, {0x7F, 0xFF, 32767, 32767},
        {0x00, 0x00, 0, 0},          {0x01, 0x02, 258, 258},
    };
    for (const Case &c : cases) {
        const unsigned char p[2] = {c.hi, c.lo};
        EXPECT_EQ(orbk_be16(p), c.u);
        EXPECT_EQ(orbk_be16s(p), c.s);
    }
}

TEST(OrbkFrame, ErrorTexts)
{
    // Only codes -1 to -11 have their own text. 1, 0, -12 and both int extremes fall back to
    // "Undefined error".
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Undefined error"},
        {0, "Undefined error"},
        {-1, "General failure"},
        {-2, "Invalid port number"},
        {-3, "Port write error"},
        {-4, "Port read error"},
        {-5, "Port read length error"},
        {-6, "Port read timout error"},
        {-7, "Checksum error"},
        {-8, "Invalid device Number"},
        {-9, "EEPROM data error"},
        {-10, "EEPROM address error"},
        {-11, "Unable to read gyro scale from EEPROM"},
        {-12, "Undefined error"},
        {INT_MIN, "Undefined error"},
        {INT_MAX, "Undefined error"},
    };
    for (const auto &c : cases) EXPECT_EQ(orbk_error_text(c.first), c.second) << c.first;
}

TEST(OrbkBinding, DeviceIsTestedBeforePort)
{
    struct Case { int device, port, result; };
    // Devices run from 0 to 16 and ports from 0 to 9. {17, 10} gives -8, so the device is checked
    // before the port. Success returns the device number, so {0, 0} gives 0.
    const Case cases[] = {
        {17, 1, -8}, {1, 10, -2}, {17, 10, -8}, {-1, 1, -8}, {1, -1, -2}, {16, 9, 16}, {0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(orbk_map_device(c.device, c.port), c.result) << c.device << "," << c.port;
    }
    // The successful bindings are undone so later tests start with these devices free.
    orbk_unmap_device(16);
    orbk_unmap_device(0);
    orbk_unmap_device(17); // ignored
    orbk_unmap_device(-1);
}

} // namespace
