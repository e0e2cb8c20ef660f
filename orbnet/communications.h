#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class MSComm;
class QObject;

// The module Communications: how orbnet addresses one node of the RS-485
// network, switches the line between mark and space parity, and reads and
// writes one EEPROM word of a node with the short commands. The windows that
// talk to the network own their port controls and build every request here.
//
// Every request's first byte is code * 16 + node address, sent with mark
// parity. Replies carry no node address: byte 0 of a data reply is the plain
// code. The short EEPROM read's address byte goes out with space parity and
// its reply is two bytes, the value alone.
//
// Failures are thrown as orbisk::AppError; the calling handler logs them.
namespace orbnet::Communications {

// Command codes in use (node addresses: orbnet::FirstNodeAddress..LastNodeAddress).
constexpr int FirstCode = 1;
constexpr int LastCode = 14;

// Whether a command code fits the first byte of a request beside a node
// address: a larger one would ask for another command.
constexpr bool Addressable(int code) { return code >= FirstCode && code <= LastCode; }

// The first byte of a request: code * 16 + node (code 0x0E to node 3 is
// 0xE3). Throws AppError 5 for a code outside 1..14 or a node outside 1..15.
quint8 AddressByte(int code, int node);

// Bytes of the reply to a network command: the table's length, 2 for the
// short EEPROM read, 0 for the short write (no reply is read). Throws
// AppError 5 for a code outside 1..14.
int ReplyLength(int code);

// Line settings of the network: the baud rate's text followed by ",m,8,1"
// (mark parity) or ",s,8,1" (space parity).
QString MarkSettings(const QString& baud);
QString SpaceSettings(const QString& baud);

// The settings text with its first `from` letter replaced by `to`, the rest
// kept. Throws AppError 5 when the text holds no `from` letter.
QString ReplaceParity(const QString& settings, QChar from, QChar to);

// CurrentCommSettings with its first "s" made "m" ("38400,s,8,1" becomes
// "38400,m,8,1"). Touches no port. Throws AppError 5, settings unchanged,
// when they hold no "s".
void SetMarkParity();
// CurrentCommSettings with its first "m" made "s"; AppError 5 when they hold
// no "m" (as the start-up default "38400,n,8,1").
void SetSpaceParity();

// Opens a window's control for a network exchange: ParityReplace := "", so a
// byte with a parity error reaches the program unchanged, then
// Communication::OpenCommPort (CurrentCommPort, CurrentCommSettings; a
// failure is logged there and not passed on).
void OpenCommPort(MSComm& control, const QObject* window);
// The same on a given port and settings (the detection's probes); a failure
// is thrown.
void OpenPort(MSComm& control, int port, const QString& settings);

// Switches the line's parity: closes the control (the bytes already written
// leave first, with the old parity), sets Settings, empties ParityReplace and
// reopens it on the same port. The receive buffer is emptied. Throws when
// the port cannot be reopened; the control is then closed.
void SwitchParity(MSComm& control, const QString& settings);

// A one-byte request: the address byte, sent through Output.
void SendRequest(MSComm& control, int code, int node);

// The short EEPROM read, steps before the wait: on a port open with mark
// parity, writes 0x80 + node, switches to spaceSettings and writes the
// EEPROM byte address. The caller then waits, reads the two-byte reply and
// switches back to mark parity (EndShortRead) before its next request.
// Throws AppError 5 for an address that is not even or outside 0..254.
void StartShortRead(MSComm& control, int node, int byteAddress, const QString& spaceSettings);
// Back to mark parity after the short read's reply was taken or given up.
void EndShortRead(MSComm& control, const QString& markSettings);
// The value of a short read's reply: high byte * 256 + low byte when the
// reply is exactly two bytes, else -1.
int ShortReadValue(const QByteArray& reply);
// Takes the short read's reply after the caller's wait. The reply has no
// checksum, so it counts only as exactly two bytes with silence for a few
// character times after them; anything else is refused (empty result) once
// the line has gone quiet, so a late tail cannot become the next reply.
QByteArray ShortReadReply(MSComm& control);

// The short EEPROM write's six bytes: 0x90 + node, guard A, the byte
// address, the value's high and low byte, guard B. A value below 0 is made
// the 16-bit word first (-1 gives 0xFFFF). Throws AppError 5 for a bad node
// or address, 6 "Overflow" for a value outside -32768..65535.
QByteArray ShortWritePacket(int node, int byteAddress, double value);
// Sends the short write's packet with one Output, all with mark parity; no
// reply is read.
void SendShortWrite(MSComm& control, int node, int byteAddress, double value);

// Whether a receive handler acts on the control's event: only on received
// data (CommEvent 2); a parity error (1009) and any other event are passed
// over.
bool IsDataReceived(int commEvent);
bool IsDataReceived(const MSComm& control);

} // namespace orbnet::Communications
