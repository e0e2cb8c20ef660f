// The emulated sensor's 128-word EEPROM and its text file.
#ifndef ORBSIM_EEPROM_H
#define ORBSIM_EEPROM_H

#include <array>
#include <cstdint>
#include <string>

#include "protocol/orbisk_protocol.h"

namespace orbsim {

class Eeprom {
public:
    static constexpr int kWords = 128;

    Eeprom() { reset(); }

    // The factory value of the word at an even byte address 0..254.
    static uint16_t defaultWord(int byteAddress);

    // Words are addressed by byte address; an odd address names the word
    // that holds that byte.
    uint16_t word(int byteAddress) const { return words_[index(byteAddress)]; }
    int16_t signedWord(int byteAddress) const { return static_cast<int16_t>(word(byteAddress)); }
    void setWord(int byteAddress, uint16_t value) { words_[index(byteAddress)] = value; }
    void reset();

    // Reads "byte-address value" lines (blank lines and # comments allowed;
    // numbers decimal or 0x hex; values -32768..65535). Words the file does
    // not name keep their values. A malformed file changes nothing and gives
    // a message naming the line.
    bool loadText(const std::string &text, const std::string &fileName, std::string *error);
    bool loadFile(const std::string &path, std::string *error);
    // All 128 words as "byte-address value" lines, values unsigned (the
    // emulator writes them with a FileSaver).
    std::string text() const;

    bool operator==(const Eeprom &o) const { return words_ == o.words_; }

private:
    static int index(int byteAddress) { return (byteAddress & 0xFF) >> 1; }
    std::array<uint16_t, kWords> words_{};
};

// Byte addresses of the words the model uses.
enum : int {
    kAddrNodeAddress = ORB_ADDR_NODE_ADDRESS,
    kAddrMagOrthogonality = 66,
    kAddrGyroOrthogonality = 84,
    kAddrAccelOrthogonality = 102,
    kAddrGyroBiasCompType = 120,
    kAddrAccelErrorGain = 124,
    kAddrMagErrorGain = 126,
    kAddrBiasTrackingGain = 128,
    kAddrTareMatrix = 136,
    kAddrIronMatrix = 154,
    kAddrIronOffsetX = 172,
    kAddrIronOffsetY = 174,
    kAddrIronOffsetZ = 176,
    kAddrGyroAccelSensitivity = 178,
    kAddrFirmwareVersion = ORB_ADDR_FIRMWARE_VERSION
};

} // namespace orbsim

#endif
