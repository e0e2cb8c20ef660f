// The far end of a serial line for library tests: a pseudo-terminal whose
// slave is linked as COMn in a port folder, driven from its master side.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbtest {

using Bytes = std::vector<uint8_t>;

class PtyLine {
public:
    PtyLine(const std::string &portDir, int com);
    ~PtyLine();
    PtyLine(const PtyLine &) = delete;
    PtyLine &operator=(const PtyLine &) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string &slavePath() const { return slave_; }
    const std::string &link() const { return link_; }

    // Bytes for the program to read.
    void send(const Bytes &bytes);
    // Everything the program has written so far, waiting up to waitMs for a
    // first byte.
    Bytes received(int waitMs = 0);

private:
    int master_ = -1;
    std::string slave_;
    std::string link_;
};

// A reply frame from its echo byte and data words, with its checksum worked
// out here rather than by the code under test.
Bytes frame(uint8_t echo, const std::vector<int> &words);
Bytes word(int w);

// Sets ORBISK_PORTS for the life of the object and puts the old value back.
class PortsEnv {
public:
    explicit PortsEnv(const std::string &dir);
    ~PortsEnv();

private:
    bool had_ = false;
    std::string old_;
};

// What fn printed on standard output.
std::string captureStdout(const std::function<void()> &fn);

} // namespace orbtest
