#pragma once

#include "common/eeprom/eeprom_commands.h"

#include <QByteArray>

class MSComm;

// The desktop EEPROM word exchange on a window's own port control: 0x28 reads
// one word, 0x29 writes one. There is no shared sender; each window opens its
// control, sends with these functions, reads the reply after a wait or on its
// receive event, checks it and closes the control.
//
// Failures of the control (port not open, ...) pass on as orbisk::AppError;
// the caller logs them or turns them into a False result.
namespace DesktopEEPROM {

// Sends 0x28, 0x00, byteAddress.
void SendReadRequest(MSComm& comm, int byteAddress);

// Sends 0x29, guard A, 0x00, byteAddress, value high, value low, guard B.
// value is a word 0..65535, or a signed field's value -32768..-1 (sent as
// value + 65536).
void SendWriteRequest(MSComm& comm, int byteAddress, int value);

// Takes everything waiting and returns it.
QByteArray ReadInput(MSComm& comm);

// Checks a read reply: header 0x28, then exactly 7 bytes, then the checksum;
// the first failure decides. `envelope` (when given) gets byte 0 and, from a
// 7-byte reply, the value, the ticks, the checksum received and the sum
// computed. An empty input gives NoReply.
orbisk::EEPROMReadCheck CheckReadReply(const QByteArray& reply, orbisk::EEPROMReplyEnvelope* envelope = nullptr);

// Checks the replies to `writes` write requests read as one block.
orbisk::EEPROMWriteCheck CheckWriteReplies(const QByteArray& block, int writes);

// The polled-mode switch on an open control: word 132 := 0, a 100 ms busy
// wait, then whatever arrived is taken and dropped unexamined.
void PolledModeSwitch(MSComm& comm);

} // namespace DesktopEEPROM
