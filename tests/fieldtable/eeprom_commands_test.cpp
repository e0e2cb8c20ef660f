/*
 * Tests the pure EEPROM command helpers: request builders, reply checks and the strings and
 * settings derived from them. A local reply builder packs a header byte, a data word, a ticks word
 * and a 16-bit checksum big-endian into 7 bytes. The checks can then be driven by exact byte
 * patterns instead of the emulator. The read-check tests also fix the order of the checks: an
 * empty reply is NoReply, then the header is judged, then the length, then the checksum.
 */
#include "common/eeprom/eeprom_commands.h"

#include <gtest/gtest.h>

#include "protocol/orbisk_protocol.h"

using orbisk::Bytes;
using orbisk::EEPROMReadCheck;
using orbisk::EEPROMReplyEnvelope;
using orbisk::EEPROMWriteCheck;

namespace {

// A 7-byte reply with its checksum worked out here, independently.
Bytes reply(unsigned header, unsigned word, unsigned ticks, int checksumDelta = 0)
{
    // The checksum is the plain sum of header, word and ticks, wrapped to 16 bits; checksumDelta
    // shifts it so the reply carries a wrong checksum by exactly that amount, e.g. delta 1 on
    // header 0x28, word 0x1234, ticks 0x0102 sends 0x135F instead of 0x135E.
    const unsigned sum = (header + word + ticks + static_cast<unsigned>(checksumDelta)) % 65536u;
    // Layout, high byte first: header, word high, word low, ticks high, ticks low, checksum high,
    // checksum low.
    return {static_cast<unsigned char>(header), static_cast<unsigned char>(word >> 8),
            static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>(ticks >> 8),
            static_cast<unsigned char>(ticks & 0xFF), static_cast<unsigned char>(sum >> 8),
            static_cast<unsigned char>(sum & 0xFF)};
}

// Concatenates whole replies in order, to build the block that several writes send back.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(EEPROMCommands, ReadRequest)
{
    struct Case { int address; Bytes bytes; };
    const Case cases[] = {
        {130, {0x28, 0x00, 0x82}},
        {0, {0x28, 0x00, 0x00}},
        {254, {0x28, 0x00, 0xFE}},
    };
    // A read request is 0x28, 0x00, then the byte address in one byte, e.g. 130 gives 0x82.
    for (const auto &c : cases) EXPECT_EQ(orbisk::buildEEPROMReadRequest(c.address), c.bytes) << c.address;
}

TEST(EEPROMCommands, WriteRequest)
{
    // A write request is 0x29 and the first guard byte, then 0x00, the byte address, the value
    // high and low, and the second guard byte.
    const unsigned char A = ORB_GUARD_A, B = ORB_GUARD_B;
    struct Case { int address; int value; Bytes bytes; };
    // The value is taken as 16 bits: -1 and 65535 both give FF FF, -32768 gives 80 00, and 256
    // gives 01 00.
    const Case cases[] = {
        {242, 256, {0x29, A, 0x00, 0xF2, 0x01, 0x00, B}},
        {132, 0, {0x29, A, 0x00, 0x84, 0x00, 0x00, B}},
        {66, -1, {0x29, A, 0x00, 0x42, 0xFF, 0xFF, B}},
        {66, -32768, {0x29, A, 0x00, 0x42, 0x80, 0x00, B}},
        {2, 65535, {0x29, A, 0x00, 0x02, 0xFF, 0xFF, B}},
        {254, 0x1234, {0x29, A, 0x00, 0xFE, 0x12, 0x34, B}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orbisk::buildEEPROMWriteRequest(c.address, c.value), c.bytes) << c.address << " " << c.value;
}

TEST(EEPROMCommands, ReadReplyCheckOrder)
{
    Bytes good = reply(0x28, 0x1234, 0x0102);
    // six is one byte short and eight one byte long; both fail only on length.
    Bytes six = good, eight = good;
    six.pop_back();
    eight.push_back(0);
    // Both wrong header and wrong length: the expected HeaderFailed shows the header is judged
    // first.
    Bytes sixWrongHeader = six;
    sixWrongHeader[0] = 0x29;

    struct Case { const char *what; Bytes bytes; EEPROMReadCheck result; };
    // Checksum wrap: 0x28 + 0xFFFF + 0xFFFF = 131110, and 131110 mod 65536 = 38 = 0x26, so the
    // last two bytes 0x00 0x26 are correct. A single 0x28 byte is judged on length, not as no
    // reply.
    const Case cases[] = {
        {"good", good, EEPROMReadCheck::Good},
        {"checksum wraps", {0x28, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x26}, EEPROMReadCheck::Good},
        {"6 bytes", six, EEPROMReadCheck::LengthFailed},
        {"8 bytes", eight, EEPROMReadCheck::LengthFailed},
        {"echo of a write", reply(0x29, 0x1234, 0x0102), EEPROMReadCheck::HeaderFailed},
        {"header before length", sixWrongHeader, EEPROMReadCheck::HeaderFailed},
        {"bad checksum", reply(0x28, 0x1234, 0x0102, 1), EEPROMReadCheck::ChecksumFailed},
        {"nothing", {}, EEPROMReadCheck::NoReply},
        {"one byte", {0x28}, EEPROMReadCheck::LengthFailed},
    };
    // A null envelope is accepted; the check then only returns its verdict.
    for (const auto &c : cases) EXPECT_EQ(orbisk::checkEEPROMReadReply(c.bytes, nullptr), c.result) << c.what;
}

TEST(EEPROMCommands, ReadReplyFillsFrame)
{
    EEPROMReplyEnvelope f;
    EXPECT_EQ(orbisk::checkEEPROMReadReply(reply(0x28, 0xFFFF, 0x8000), &f), EEPROMReadCheck::Good);
    EXPECT_EQ(f.header, 0x28);
    EXPECT_EQ(f.value, 0xFFFFu);
    EXPECT_EQ(f.ticks, 0x8000u);
    // 0x28 + 0xFFFF + 0x8000 = 98343, wrapped to 32807, so sum and received checksum agree.
    EXPECT_EQ(f.sum, (0x28u + 0xFFFFu + 0x8000u) % 65536u);
    EXPECT_EQ(f.checksum, f.sum);

    // A failed checksum still shows what was received and what was computed.
    EXPECT_EQ(orbisk::checkEEPROMReadReply(reply(0x28, 7, 9, 5), &f), EEPROMReadCheck::ChecksumFailed);
    EXPECT_EQ(f.value, 7u);
    EXPECT_EQ(f.ticks, 9u);
    // With delta 5 the computed sum is 0x28 + 7 + 9 = 56 while the received checksum is 61.
    EXPECT_EQ(f.sum, 0x28u + 7u + 9u);
    EXPECT_EQ(f.checksum, 0x28u + 7u + 9u + 5u);

    EXPECT_EQ(orbisk::checkEEPROMReadReply(Bytes{}, &f), EEPROMReadCheck::NoReply);
    // An empty reply marks the envelope's header as -1.
    EXPECT_EQ(f.header, -1);
    // The pointer-and-length overload treats a null pointer as no reply, whatever length is
    // passed.
    EXPECT_EQ(orbisk::checkEEPROMReadReply(nullptr, 7, &f), EEPROMReadCheck::NoReply);
}

TEST(EEPROMCommands, WriteRepliesCheck)
{
    const Bytes ok1 = reply(0x29, 0x0000, 0x0010);
    // 0x29 + 0xFFFF + 0xFFF0 = 131096, wrapped to 24, so this reply's checksum wraps too.
    const Bytes ok2 = reply(0x29, 0xFFFF, 0xFFF0);
    const Bytes badSum = reply(0x29, 0x0100, 0x0020, -1);
    const Bytes readEcho = reply(0x28, 0x0100, 0x0020);
    // Two replies are 14 bytes; thirteen and fifteen are one byte off either way.
    Bytes thirteen = join({ok1, ok2});
    thirteen.pop_back();
    Bytes fifteen = join({ok1, ok2});
    fifteen.push_back(0x29);

    struct Case { const char *what; Bytes block; int writes; EEPROMWriteCheck result; };
    // The block must be exactly 7 bytes per write, with every header 0x29, before any checksum is
    // looked at. Zero writes with an empty block is a failure, not a vacuous success.
    const Case cases[] = {
        {"one good", ok1, 1, EEPROMWriteCheck::Good},
        {"two good", join({ok1, ok2}), 2, EEPROMWriteCheck::Good},
        {"four good", join({ok1, ok2, ok2, ok1}), 4, EEPROMWriteCheck::Good},
        {"second checksum bad", join({ok1, badSum}), 2, EEPROMWriteCheck::ChecksumFailed},
        {"first checksum bad", join({badSum, ok1}), 2, EEPROMWriteCheck::ChecksumFailed},
        {"13 bytes", thirteen, 2, EEPROMWriteCheck::HeaderOrLengthFailed},
        {"15 bytes", fifteen, 2, EEPROMWriteCheck::HeaderOrLengthFailed},
        {"one reply for two writes", ok1, 2, EEPROMWriteCheck::HeaderOrLengthFailed},
        {"second header wrong", join({ok1, readEcho}), 2, EEPROMWriteCheck::HeaderOrLengthFailed},
        {"header checked before any checksum", join({badSum, readEcho}), 2,
         EEPROMWriteCheck::HeaderOrLengthFailed},
        {"nothing back", {}, 1, EEPROMWriteCheck::HeaderOrLengthFailed},
        {"no writes", {}, 0, EEPROMWriteCheck::HeaderOrLengthFailed},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orbisk::checkEEPROMWriteReplies(c.block, c.writes), c.result) << c.what;
}

TEST(EEPROMCommands, Messages)
{
    EXPECT_STREQ(orbisk::eepromReadCheckMessage(EEPROMReadCheck::HeaderFailed),
                 "Read EEPROM Error: header is not 0x28! Click Retry to attempt re-read or Cancel to skip over.");
    EXPECT_STREQ(orbisk::eepromReadCheckMessage(EEPROMReadCheck::LengthFailed),
                 "Read EEPROM Error: packet length is <> 7 bytes! Click Retry to attempt re-read or Cancel to skip over.");
    EXPECT_STREQ(orbisk::eepromReadCheckMessage(EEPROMReadCheck::ChecksumFailed),
                 "Read EEPROM Error: checksum failed! Click Retry to attempt re-read or Cancel to skip over.");
    // Good and NoReply carry no message: the check gives null, not an empty string.
    EXPECT_EQ(orbisk::eepromReadCheckMessage(EEPROMReadCheck::Good), nullptr);
    EXPECT_EQ(orbisk::eepromReadCheckMessage(EEPROMReadCheck::NoReply), nullptr);
    EXPECT_STREQ(orbisk::kEEPROMWriteHeaderFailedMessage, "Return bytes and/or header failed!");
}

TEST(EEPROMCommands, CommSettingsForBaudCode)
{
    struct Case { double code; const char *settings; };
    // Only the exact codes 129, 64 and 21 map to settings. Any other code, including fractional
    // 64.5, negative or a baud rate itself, gives "0".
    const Case cases[] = {
        {129, "19200,n,8,1"}, {64, "38400,n,8,1"}, {21, "115200,n,8,1"},
        {0, "0"}, {65, "0"}, {128, "0"}, {64.5, "0"}, {-64, "0"}, {19200, "0"},
    };
    for (const auto &c : cases) EXPECT_EQ(orbisk::commSettingsForBaudCode(c.code), c.settings) << c.code;
}
