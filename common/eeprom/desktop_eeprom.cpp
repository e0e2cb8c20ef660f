#include "common/eeprom/desktop_eeprom.h"

#include "common/shell/communication.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"

namespace DesktopEEPROM {

namespace {

void send(MSComm& comm, const orbisk::Bytes& request)
{
    comm.Output(QByteArray(reinterpret_cast<const char*>(request.data()), int(request.size())));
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
    return comm.Input();
}

orbisk::EEPROMReadCheck CheckReadReply(const QByteArray& reply, orbisk::EEPROMReplyEnvelope* envelope)
{
    return orbisk::checkEEPROMReadReply(data(reply), std::size_t(reply.size()), envelope);
}

orbisk::EEPROMWriteCheck CheckWriteReplies(const QByteArray& block, int writes)
{
    return orbisk::checkEEPROMWriteReplies(data(block), std::size_t(block.size()), writes);
}

void PolledModeSwitch(MSComm& comm)
{
    SendWriteRequest(comm, ORB_ADDR_CONTINUOUS_MODE, 0);
    Communication::WaitMilliseconds(100);
    ReadInput(comm);
}

} // namespace DesktopEEPROM
