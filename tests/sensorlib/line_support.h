// Helpers of the library and tool tests: the far end of a line (PtyLine),
// reply frames, the port folder in the environment, captured output.
#pragma once
#include "tests/support/pty_line.h"

#include <functional>
#include <string>
#include <vector>

namespace orbtest {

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
