/*
 * Implements the network's addressing, parity switching and short EEPROM exchanges on an MSComm
 * control. The argument checks throw AppError for a bad code, node or byte address before any byte
 * is written. A short read runs as StartShortRead, the caller's wait, ShortReadReply and
 * EndShortRead. Its parity changes go through SwitchParity, which closes and reopens the control.
 * ShortWritePacket builds the six-byte write, and SendShortWrite sends it in one Output with no
 * parity change.
 */
#include "orbnet/communications.h"

#include "common/shell/communication.h"
#include "common/shell/number_text.h"
#include "common/shell/shared_state.h"
#include "orbnet/nodes/network_state.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "protocol/unchecked_reply.h"

#include <chrono>
#include <thread>

using orbisk::AppError;
namespace EN = orbisk::ErrorNumber;

namespace orbnet::Communications {

namespace {

AppError invalidArgument()
{
    return AppError(EN::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}

void checkCode(int code)
{
    if (code < FirstCode || code > LastCode) throw invalidArgument();
}

void checkNode(int node)
{
    if (node < orbnet::FirstNodeAddress || node > orbnet::LastNodeAddress) throw invalidArgument();
}

void checkByteAddress(int byteAddress)
{
    // Only even byte addresses from 0 to 2 * (ORB_EEPROM_WORDS - 1) pass, each one the first byte
    // of a word. For example, word 3 is byte address 6, and 7 is refused as odd.
    if (byteAddress < 0 || byteAddress > 2 * (ORB_EEPROM_WORDS - 1) || byteAddress % 2 != 0)
        throw invalidArgument();
}

constexpr int kShortReplyBytes = 2;
// A refused reply's tail is waited out for as long as a reply of two bytes
// may take (50 ms and 10 ms a byte, as the library's reads allow).
constexpr std::chrono::milliseconds kShortReplyQuiet{50 + 10 * kShortReplyBytes};

// The silence wanted after a good two-byte reply, from orb_trailing_us given the baud and the bits
// per character. A character counts the start bit, the data bits, one parity bit unless parity is
// none, and two stop bits for anything but one. For example, 8 data bits with mark parity and one
// stop bit make 1+8+1+1 = 11. Settings that cannot be parsed fall back to ORB_TRAILING_FLOOR_US.
std::chrono::microseconds trailingSilence(const MSComm& control)
{
    MSComm::LineSettings ls;
    if (!MSComm::parseSettings(control.Settings(), &ls)) return std::chrono::microseconds(ORB_TRAILING_FLOOR_US);
    const int parityBit = ls.parity == QSerialPort::NoParity ? 0 : 1;
    const int stopBits = ls.stopBits == QSerialPort::OneStop ? 1 : 2;
    return std::chrono::microseconds(orb_trailing_us(ls.baud, 1 + int(ls.dataBits) + parityBit + stopBits));
}

} // namespace

quint8 AddressByte(int code, int node)
{
    checkCode(code);
    checkNode(node);
    // For example, code 8 to node 5 gives 0x85. The two checks keep the result within one byte.
    return quint8(code * 16 + node);
}

int ReplyLength(int code)
{
    checkCode(code);
    // The RS-232 table holds for the network's codes, but nothing is read
    // after the short write.
    return code == ORB_CMD_EEPROM_WRITE_SHORT ? 0 : orb_reply_length(unsigned(code));
}

QString MarkSettings(const QString& baud)
{
    return baud + QStringLiteral(",m,8,1");
}

QString SpaceSettings(const QString& baud)
{
    return baud + QStringLiteral(",s,8,1");
}

QString ReplaceParity(const QString& settings, QChar from, QChar to)
{
    const int p = settings.indexOf(from);
    if (p < 0) throw invalidArgument();
    QString out = settings;
    out[p] = to;
    return out;
}

void SetMarkParity()
{
    QString& s = orbisk::shared().CurrentCommSettings;
    s = ReplaceParity(s, QLatin1Char('s'), QLatin1Char('m'));
}

void SetSpaceParity()
{
    QString& s = orbisk::shared().CurrentCommSettings;
    s = ReplaceParity(s, QLatin1Char('m'), QLatin1Char('s'));
}

void OpenCommPort(MSComm& control, const QObject* window)
{
    // ParityReplace is emptied only on a closed control; an open one is passed on as it stands.
    if (!control.PortOpen()) control.setParityReplace(QString());
    Communication::OpenCommPort(control, window);
}

void OpenPort(MSComm& control, int port, const QString& settings)
{
    control.setCommPort(port);
    control.setSettings(settings);
    control.setInputLen(0);
    control.setParityReplace(QString());
    control.setPortOpen(true);
}

void SwitchParity(MSComm& control, const QString& settings)
{
    // Closing drains the output, so a byte just written leaves with the
    // parity it was written under.
    control.setPortOpen(false);
    control.setSettings(settings);
    control.setParityReplace(QString());
    control.setPortOpen(true);
}

void SendRequest(MSComm& control, int code, int node)
{
    control.Output(QByteArray(1, char(AddressByte(code, node))));
}

void StartShortRead(MSComm& control, int node, int byteAddress, const QString& spaceSettings)
{
    checkByteAddress(byteAddress);
    SendRequest(control, ORB_CMD_EEPROM_READ_SHORT, node);
    // The request byte must leave with mark parity and the address byte with space parity, so the
    // switch sits between the two writes.
    SwitchParity(control, spaceSettings);
    control.Output(QByteArray(1, char(byteAddress)));
}

void EndShortRead(MSComm& control, const QString& markSettings)
{
    SwitchParity(control, markSettings);
}

int ShortReadValue(const QByteArray& reply)
{
    // The reply is big-endian: 0x12 0x34 gives 4660.
    if (reply.size() != orb_reply_length(ORB_CMD_EEPROM_READ_SHORT)) return -1;
    return int(quint8(reply[0])) * 256 + int(quint8(reply[1]));
}

QByteArray ShortReadReply(MSComm& control)
{
    using Clock = std::chrono::steady_clock;
    // The first Input takes everything that arrived during the caller's wait.
    QByteArray reply = control.Input();
    // Nothing in the whole wait: the line has been quiet all along.
    if (reply.isEmpty()) return reply;
    const Clock::time_point start = Clock::now();
    const Clock::time_point giveUp = start + std::chrono::milliseconds(ORB_QUIET_LIMIT_MS);
    // A reply of any other length is already refused. The loop below still runs to swallow its
    // tail until the line is quiet.
    bool refused = reply.size() != kShortReplyBytes;
    Clock::time_point quietAt = start + (refused ? kShortReplyQuiet : trailingSilence(control));
    for (;;) {
        // Any later byte refuses even a good two-byte reply and restarts the quiet wait with
        // kShortReplyQuiet, which is 70 ms.
        if (control.InBufferCount() > 0) {
            control.Input();
            refused = true;
            quietAt = Clock::now() + kShortReplyQuiet;
            continue;
        }
        const Clock::time_point now = Clock::now();
        // On a line that never goes quiet, giveUp ends the wait. The extra bytes there have
        // already set refused, so the result is empty.
        if (now >= quietAt || now >= giveUp) break;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return refused ? QByteArray() : reply;
}

QByteArray ShortWritePacket(int node, int byteAddress, double value)
{
    const quint8 first = AddressByte(ORB_CMD_EEPROM_WRITE_SHORT, node);
    checkByteAddress(byteAddress);
    // A field value is whole; a fraction rounds half to even, as the
    // integer division and modulo of the word do.
    const double rounded = NumberText::RoundHalfEven(value, 0);
    // The check comes after rounding, and the negated form also catches NaN. For example, 65535.4
    // rounds to 65535 and passes, while 65535.5 rounds to 65536 and overflows.
    if (!(rounded >= -32768.0 && rounded <= 65535.0))
        throw AppError(EN::Overflow, QStringLiteral("Overflow"));
    const int word = int(Communication::SignedToUnsigned(rounded));
    QByteArray p;
    p.append(char(first));
    p.append(char(ORB_GUARD_A));
    p.append(char(byteAddress));
    // The word is 0..65535 here, so these are its high and low bytes; 1000 gives 3 and 232.
    p.append(char(word / 256));
    p.append(char(word % 256));
    p.append(char(ORB_GUARD_B));
    return p;
}

void SendShortWrite(MSComm& control, int node, int byteAddress, double value)
{
    control.Output(ShortWritePacket(node, byteAddress, value));
}

bool IsDataReceived(int commEvent)
{
    return commEvent == MSComm::comEvReceive;
}

bool IsDataReceived(const MSComm& control)
{
    return IsDataReceived(control.CommEvent());
}

} // namespace orbnet::Communications
