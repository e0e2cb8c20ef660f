// The far end of a serial line in tests: a pseudo-terminal whose slave is
// linked as COMn in a port folder (the program opens "COMn" with
// ORBISK_PORTS = that folder), driven from its master side.
#pragma once
#include <cstdint>
#include <string>
#include <termios.h>
#include <vector>

namespace orbtest {

using Bytes = std::vector<uint8_t>;

class PtyLine {
public:
    // holdSlave keeps a slave descriptor open, so the master never sees a
    // hang-up when the program closes the port.
    PtyLine(const std::string &portDir, int com, bool holdSlave = false);
    ~PtyLine();
    PtyLine(const PtyLine &) = delete;
    PtyLine &operator=(const PtyLine &) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string &slavePath() const { return slave_; }
    const std::string &link() const { return link_; }
    // Another name for the same device: DIR/COMm.
    bool addLink(int com) const;

    // Bytes for the program to read.
    void send(const Bytes &bytes) const;
    // What the program has written, waiting up to waitMs for a first byte and
    // collecting until gapMs pass without more.
    Bytes received(int waitMs = 0, int gapMs = 5) const;
    // The line settings the program set on the port.
    termios lineSettings() const;

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string dir_;
    std::string slave_;
    std::string link_;
};

} // namespace orbtest
