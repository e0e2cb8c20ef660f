#include "emulator/eeprom.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "emulator/textutil.h"
#include "protocol/orbisk_protocol.h"

namespace orbsim {

namespace {

// The emulated sensor's factory words, by field index. The three
// orthogonality matrices, the iron calibration matrix and the gyro
// acceleration sensitivity matrix are all different and none is symmetric,
// so a transposed or misplaced matrix shows. Kept apart from the desktop's
// field table on purpose: a wrong default there must not be echoed here.
const int kFactory[Eeprom::kWords] = {
    0,                                   // 0 unused
    32514, 32890, 33107,                 // 2..6 accelerometer offsets
    32402, 33221, 32677,                 // 8..12 magnetometer offsets
    4410, 4385, 4452,                    // 14..18 accelerometer gains
    2204, 2187, 2231,                    // 20..24 magnetometer gains
    250,                                 // 26 capture bias samples
    0, 0,                                // 28, 30 unused
    9820, 9875, 9791,                    // 32..36 gyroscope gains
    32705, 32841, 32612,                 // 38..42 gyroscope offsets
    ORB_BAUD_CODE_38400,                 // 44 baud rate code
    1,                                   // 46 comm mode RS-232
    128, 131, 125,                       // 48..52 accelerometer references
    127,                                 // 54 virtual ground
    0, 0, 0, 0,                          // 56..62 unused
    1,                                   // 64 node address
    8211, 29, -61, -37, 8176, 18, 52, -44, 8239,   // 66..82 magnetometer orthogonality
    8150, -58, 34, 71, 8243, -66, -23, 39, 8198,   // 84..100 gyroscope orthogonality
    8227, 46, -74, -19, 8164, 95, 83, -27, 8181,   // 102..118 accelerometer orthogonality
    1,                                   // 120 gyro bias compensation type (normal)
    1,                                   // 122 compensation algorithm on
    40,                                  // 124 acceleration error gain
    100,                                 // 126 magnetic field error gain
    10,                                  // 128 bias tracking gain
    10000,                               // 130 gyroscope gain scale
    0,                                   // 132 continuous mode off
    2045,                                // 134 serial number
    8192, 0, 0, 0, 8192, 0, 0, 0, 8192,  // 136..152 tare matrix (none)
    8302, 86, -29, -112, 8079, 154, 47, -135, 8266, // 154..170 iron calibration matrix
    983, -737, 492,                      // 172..176 iron calibration offsets
    12, 5, -2, -7, -9, 8, 3, 14, 6,      // 178..194 gyro acceleration sensitivity
    9830,                                // 196 temperature set point
    3101,                                // 198 firmware version
    0,                                   // 200 header/trailer off
    0, 2048, 2048, 2048, 2048,           // 202..210 analog command byte, tests
    1000, 1000, 1000, 1000, 1000,        // 212..220 analog scale factors
    2048,                                // 222 analog mid-scale reference
    0,                                   // 224 unused
    500,                                 // 226 magnetometer test current
    1,                                   // 228 temperature compensation on
    8500,                                // 230 accelerometer gain scale
    2000,                                // 232 magnetometer gain scale
    3,                                   // 234 serial number prefix
    5,                                   // 236 TempCompInts
    ORB_DEFAULT_PRESCALER, ORB_DEFAULT_POSTSCALER, ORB_DEFAULT_COMPARE,   // 238..242 timer
    0,                                   // 244 unused
    ORB_DEFAULT_TICKS_INTERVAL,          // 246 ticks interval
    0, 0, 0, 0                           // 248..254 unused
};

} // namespace

uint16_t Eeprom::defaultWord(int byteAddress)
{
    return static_cast<uint16_t>(kFactory[index(byteAddress)]);
}

void Eeprom::reset()
{
    for (int i = 0; i < kWords; ++i) words_[i] = defaultWord(2 * i);
}

bool Eeprom::loadText(const std::string &text, const std::string &fileName, std::string *error)
{
    std::array<uint16_t, kWords> words = words_;
    bool ok = forEachFieldLine(text, fileName, error, [&](const std::vector<std::string> &f, const std::string &line,
                                                          std::string *why) {
        if (f.size() != 2) {
            *why = "expected \"byte-address value\", found \"" + line + "\"";
            return false;
        }
        long addr = 0, value = 0;
        if (!parseNumber(f[0], &addr) || addr < 0 || addr > 254 || addr % 2 != 0) {
            *why = "byte address \"" + f[0] + "\" is not an even number from 0 to 254";
            return false;
        }
        if (!parseNumber(f[1], &value) || value < -32768 || value > 65535) {
            *why = "value \"" + f[1] + "\" is not a number from -32768 to 65535";
            return false;
        }
        words[addr / 2] = static_cast<uint16_t>(value & 0xFFFF);
        return true;
    });
    if (ok) words_ = words;
    return ok;
}

bool Eeprom::loadFile(const std::string &path, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return loadText(ss.str(), path, error);
}

std::string Eeprom::text() const
{
    std::string out = "# orbsim EEPROM: byte-address value\n";
    for (int i = 0; i < kWords; ++i) out += std::to_string(2 * i) + " " + std::to_string(words_[i]) + "\n";
    return out;
}

} // namespace orbsim
