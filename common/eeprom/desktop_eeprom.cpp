/*
 * Carries the EEPROM word requests and replies between a window's MSComm control and the orbisk
 * builders and checkers, mirroring the traffic into shared state. Each request replaces
 * shared().ReplyBytes just before it is output, and each input read replaces it again. A checked
 * read reply copies its header into the shared reply values and, from a full-length reply, its
 * value, ticks, checksum and computed sum as well.
 */
#include "common/eeprom/desktop_eeprom.h"

#include "common/shell/communication.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "common/shell/shared_state.h"

using orbisk::shared;

namespace DesktopEEPROM {

namespace {

void send(MSComm& comm, const orbisk::Bytes& request)
{
    QByteArray& bytes = shared().ReplyBytes;
    bytes = QByteArray(reinterpret_cast<const char*>(request.data()), int(request.size()));
    comm.Output(bytes);
}

const unsigned char* data(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

} // namespace

void SendReadRequest(MSComm& comm, int byteAddress)
{
    send(comm, orbisk::buildEEPROMReadRequest(byteAddress));
}

void SendWriteRequest(MSComm& comm, int byteAddress, int value)
{
    send(comm, orbisk::buildEEPROMWriteRequest(byteAddress, value));
}

QByteArray ReadInput(MSComm& comm)
{
    QByteArray in = comm.Input();
    shared().ReplyBytes = in;
    return in;
}

orbisk::EEPROMReadCheck CheckReadReply(const QByteArray& reply)
{
    orbisk::EEPROMReplyEnvelope envelope;
    const orbisk::EEPROMReadCheck result =
        orbisk::checkEEPROMReadReply(data(reply), std::size_t(reply.size()), &envelope);
    // With no reply the shared fields keep their old values; a reply of the wrong length updates
    // ReplyHeader only.
    if (envelope.header < 0) return result;
    orbisk::SharedState& s = shared();
    s.ReplyHeader = envelope.header;
    if (reply.size() == orb_reply_length(ORB_CMD_EEPROM_READ)) {
        s.EEPROMValue = envelope.value;
        s.ReplyTicks = envelope.ticks;
        s.ReplyChecksum = envelope.checksum;
        s.ReplySum = envelope.sum;
    }
    return result;
}

orbisk::EEPROMWriteCheck CheckWriteReplies(const QByteArray& block, int writes)
{
    return orbisk::checkEEPROMWriteReplies(data(block), std::size_t(block.size()), writes);
}

void PolledModeSwitch(MSComm& comm)
{
    // The reply is read and dropped so that it is not left waiting for the next read.
    SendWriteRequest(comm, ORB_ADDR_CONTINUOUS_MODE, 0);
    Communication::WaitMilliseconds(100);
    ReadInput(comm);
}

} // namespace DesktopEEPROM
