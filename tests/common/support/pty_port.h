#pragma once

#include "tests/support/pty_line.h"

#include <QByteArray>
#include <string>

namespace orbtest {

// A serial port the test plays the far end of: a pseudo-terminal whose slave
// is linked as DIR/COMn, so the program opens "COMn" (ORBISK_PORTS = DIR).
// The test writes what the sensor would send and reads what the program sent.
// A slave descriptor stays open so the master never sees a hang-up when the
// program closes the port.
class PtyPort {
public:
    PtyPort(const std::string& portDir, int com) : line_(portDir, com, true) {}

    bool ok() const { return line_.ok(); }
    // The linked name (DIR/COMn) and the real device (/dev/pts/N).
    const std::string& linkPath() const { return line_.link(); }
    const std::string& devicePath() const { return line_.slavePath(); }
    // Another name for the same device: DIR/COMm.
    bool addLink(int com) const { return line_.addLink(com); }

    // Sends bytes to the program.
    void send(const QByteArray& bytes) const;
    // Bytes the program sent, waiting up to timeoutMs for the first and
    // collecting until 20 ms pass without more.
    QByteArray receive(int timeoutMs = 500) const;
    // The line settings the program set on the port.
    termios lineSettings() const { return line_.lineSettings(); }

private:
    PtyLine line_;
};

} // namespace orbtest
