/*
 * Converts between QByteArray and the pseudo-terminal line's byte type, so tests send and read in
 * Qt types.
 */
#include "tests/common/support/pty_port.h"

namespace orbtest {

void PtyPort::send(const QByteArray& bytes) const
{
    line_.send(Bytes(bytes.begin(), bytes.end()));
}

QByteArray PtyPort::receive(int timeoutMs) const
{
    const Bytes got = line_.received(timeoutMs, 20);
    return QByteArray(reinterpret_cast<const char*>(got.data()), int(got.size()));
}

} // namespace orbtest
