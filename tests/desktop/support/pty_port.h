#pragma once

#include <QByteArray>
#include <string>
#include <termios.h>

namespace orbtest {

// A serial port the test plays the far end of: a pseudo-terminal whose slave
// is linked as DIR/COMn, so the program opens "COMn" (ORBISK_PORTS = DIR).
// The test writes what the sensor would send and reads what the program sent.
// A slave descriptor stays open so the master never sees a hang-up when the
// program closes the port.
class PtyPort {
public:
    PtyPort(const std::string& portDir, int com);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool ok() const { return master_ >= 0; }
    // The linked name (DIR/COMn) and the real device (/dev/pts/N).
    const std::string& linkPath() const { return link_; }
    const std::string& devicePath() const { return device_; }
    // Another name for the same device: DIR/COMm.
    bool addLink(int com) const;

    // Sends bytes to the program.
    void send(const QByteArray& bytes) const;
    // Bytes the program sent, waiting up to timeoutMs for the first and
    // collecting until 20 ms pass without more.
    QByteArray receive(int timeoutMs = 500) const;
    // The line settings the program set on the port.
    termios lineSettings() const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string dir_;
    std::string link_;
    std::string device_;
};

} // namespace orbtest
