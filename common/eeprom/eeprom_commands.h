// The desktop's EEPROM word commands: 0x28 reads one word, 0x29 writes one.
// Each window builds the request, sends it on its own port and checks the
// reply with these functions.
#ifndef ORBISK_EEPROM_COMMANDS_H
#define ORBISK_EEPROM_COMMANDS_H

#include <cstddef>
#include <string>
#include <vector>

namespace orbisk {

using Bytes = std::vector<unsigned char>;

// 0x28, 0x00, byteAddress (an even address 0..254).
Bytes buildEEPROMReadRequest(int byteAddress);

// 0x29, guard A, 0x00, byteAddress, value high, value low, guard B.
// value is the word 0..65535; a negative signed value -32768..-1 is sent in
// two's complement, so -1 goes out as 0xFF 0xFF.
Bytes buildEEPROMWriteRequest(int byteAddress, int value);

enum class EEPROMReadCheck {
    Good,
    HeaderFailed,
    LengthFailed,
    ChecksumFailed,
    NoReply // nothing arrived: no byte 0 to test; the caller logs an error
};

// A read reply's envelope, as checked.
struct EEPROMReplyEnvelope {
    int header = -1;       // byte 0, -1 when there was none
    unsigned value = 0;    // the words below are filled from a 7-byte reply
    unsigned ticks = 0;
    unsigned checksum = 0; // as received
    unsigned sum = 0;      // (byte 0 + value + ticks) mod 65536
};

// Checks header, then length (exactly 7), then checksum; the first failure
// decides. envelope may be null.
EEPROMReadCheck checkEEPROMReadReply(const unsigned char *reply, std::size_t length,
                                     EEPROMReplyEnvelope *envelope);
EEPROMReadCheck checkEEPROMReadReply(const Bytes &reply, EEPROMReplyEnvelope *envelope);

enum class EEPROMWriteCheck { Good, HeaderOrLengthFailed, ChecksumFailed };

// Checks the block of replies to `writes` write requests read together:
// exactly 7 * writes bytes with 0x29 at every reply's start, then each
// checksum in order.
EEPROMWriteCheck checkEEPROMWriteReplies(const unsigned char *block, std::size_t length,
                                         int writes);
EEPROMWriteCheck checkEEPROMWriteReplies(const Bytes &block, int writes);

// Retry/Cancel texts of the read walks for a failed check; null for Good and
// NoReply.
const char *eepromReadCheckMessage(EEPROMReadCheck result);

// OK-box text for a write block that failed its length or header test.
extern const char kEEPROMWriteHeaderFailedMessage[];

// Line settings that match the baud-rate code of EEPROM word 44:
// 129 "19200,n,8,1", 64 "38400,n,8,1", 21 "115200,n,8,1", anything else "0".
std::string commSettingsForBaudCode(double code);

} // namespace orbisk

#endif
