/*
 * Builds the EEPROM word read and write requests and checks their replies as byte buffers, with
 * the Bytes overloads handing data and size to the pointer versions. Read and write replies share
 * one length, taken from orb_reply_length of the read command, so a block of write replies is a
 * row of equal slots. The remaining functions turn a failed read check or a baud-rate code into
 * text.
 */
#include "common/eeprom/eeprom_commands.h"

#include "protocol/orbisk_protocol.h"

namespace orbisk {

namespace {
// A write block must be exactly this many bytes per write.
constexpr std::size_t kReplyLength = orb_reply_length(ORB_CMD_EEPROM_READ);
}

const char kEEPROMWriteHeaderFailedMessage[] = "Return bytes and/or header failed!";

Bytes buildEEPROMReadRequest(int byteAddress)
{
    // Only the address's low byte is sent, so 256 would go out as 0x00.
    return {static_cast<unsigned char>(ORB_CMD_EEPROM_READ), 0x00,
            static_cast<unsigned char>(byteAddress & 0xFF)};
}

Bytes buildEEPROMWriteRequest(int byteAddress, int value)
{
    // Two's complement of a negative value equals value + 65536.
    const unsigned word = static_cast<unsigned>(value) & 0xFFFFu;
    // The word goes high byte first: 300 becomes 0x01, 0x2C, and -2 becomes 0xFF, 0xFE.
    return {static_cast<unsigned char>(ORB_CMD_EEPROM_WRITE),
            static_cast<unsigned char>(ORB_GUARD_A),
            0x00,
            static_cast<unsigned char>(byteAddress & 0xFF),
            static_cast<unsigned char>(word >> 8),
            static_cast<unsigned char>(word & 0xFF),
            static_cast<unsigned char>(ORB_GUARD_B)};
}

EEPROMReadCheck checkEEPROMReadReply(const unsigned char *reply, std::size_t length,
                                     EEPROMReplyEnvelope *envelope)
{
    EEPROMReplyEnvelope f;
    // A null or empty buffer leaves the envelope at its defaults, with header -1.
    if (!reply || length == 0) {
        if (envelope) *envelope = f;
        return EEPROMReadCheck::NoReply;
    }
    f.header = reply[0];
    // The words and sum are filled only at the exact length; a reply of any other length still
    // records its header.
    if (length == kReplyLength) {
        f.value = orb_word(reply + 1);
        f.ticks = orb_word(reply + 3);
        f.checksum = orb_word(reply + 5);
        f.sum = static_cast<unsigned>(orb_checksum(reply, length));
    }
    if (envelope) *envelope = f;

    // The order of these tests decides which failure is reported: a short reply with a wrong
    // header gives HeaderFailed, not LengthFailed.
    if (f.header != ORB_CMD_EEPROM_READ) return EEPROMReadCheck::HeaderFailed;
    if (length != kReplyLength) return EEPROMReadCheck::LengthFailed;
    if (f.sum != f.checksum) return EEPROMReadCheck::ChecksumFailed;
    return EEPROMReadCheck::Good;
}

EEPROMReadCheck checkEEPROMReadReply(const Bytes &reply, EEPROMReplyEnvelope *envelope)
{
    return checkEEPROMReadReply(reply.data(), reply.size(), envelope);
}

EEPROMWriteCheck checkEEPROMWriteReplies(const unsigned char *block, std::size_t length,
                                         int writes)
{
    // No writes means nothing was confirmed.
    if (!block || writes < 1 || length != kReplyLength * static_cast<std::size_t>(writes))
        return EEPROMWriteCheck::HeaderOrLengthFailed;
    // Every header is tested before any checksum, so a bad header in the last reply outranks a bad
    // checksum in the first.
    for (std::size_t at = 0; at < length; at += kReplyLength)
        if (block[at] != ORB_CMD_EEPROM_WRITE) return EEPROMWriteCheck::HeaderOrLengthFailed;
    for (std::size_t at = 0; at < length; at += kReplyLength)
        if (!orb_checksum_ok(block + at, kReplyLength)) return EEPROMWriteCheck::ChecksumFailed;
    return EEPROMWriteCheck::Good;
}

EEPROMWriteCheck checkEEPROMWriteReplies(const Bytes &block, int writes)
{
    return checkEEPROMWriteReplies(block.data(), block.size(), writes);
}

const char *eepromReadCheckMessage(EEPROMReadCheck result)
{
    switch (result) {
    case EEPROMReadCheck::HeaderFailed:
        return "Read EEPROM Error: header is not 0x28! Click Retry to attempt re-read or Cancel to skip over.";
    case EEPROMReadCheck::LengthFailed:
        return "Read EEPROM Error: packet length is <> 7 bytes! Click Retry to attempt re-read or Cancel to skip over.";
    case EEPROMReadCheck::ChecksumFailed:
        return "Read EEPROM Error: checksum failed! Click Retry to attempt re-read or Cancel to skip over.";
    case EEPROMReadCheck::Good:
    case EEPROMReadCheck::NoReply:
        break;
    }
    return nullptr;
}

std::string commSettingsForBaudCode(double code)
{
    // These are exact comparisons on a double: 64.5 matches no code and gives "0".
    if (code == ORB_BAUD_CODE_19200) return "19200,n,8,1";
    if (code == ORB_BAUD_CODE_38400) return "38400,n,8,1";
    if (code == ORB_BAUD_CODE_115200) return "115200,n,8,1";
    return "0";
}

} // namespace orbisk
