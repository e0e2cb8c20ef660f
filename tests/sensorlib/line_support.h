// Helpers of the library and tool tests: the far end of a line (PtyLine),
// reply frames, the port folder in the environment, captured output.
#pragma once
#include "tests/support/pty_line.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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

// A line that answers like a sensor: a reply given to answer() goes out once
// the next request has begun to arrive, after the library has discarded the
// input waiting before its request. send() puts bytes on the line at once
// (stale bytes, for instance).
class AnsweringLine {
public:
    AnsweringLine(const std::string &portDir, int com);
    ~AnsweringLine();
    AnsweringLine(const AnsweringLine &) = delete;
    AnsweringLine &operator=(const AnsweringLine &) = delete;

    bool ok() const { return line_.ok(); }
    void send(const Bytes &bytes) const { line_.send(bytes); }
    void answer(const Bytes &reply);
    // What the program has written since the last call: waits up to waitMs
    // for a first byte, then until gapMs pass without more.
    Bytes received(int waitMs = 0, int gapMs = 5);

private:
    void run();
    PtyLine line_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Bytes> answers_;
    Bytes got_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What fn printed on standard output.
std::string captureStdout(const std::function<void()> &fn);

} // namespace orbtest
