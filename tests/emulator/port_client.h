// A client of the emulator's port, written the way a program would open a
// serial line: plain termios, raw, a chosen speed, reads bounded by poll().
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orbtest {

using Bytes = std::vector<uint8_t>;

class PortClient {
public:
    PortClient() = default;
    ~PortClient() { close(); }
    PortClient(const PortClient &) = delete;
    PortClient &operator=(const PortClient &) = delete;

    bool open(const std::string &path, long baud = 38400);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool setSpeed(long baud);
    // 'n' none, 'm' mark, 's' space (the bits a program sets; a pty carries
    // no parity on its bytes).
    bool setParity(char parity);

    bool send(const Bytes &bytes);
    // Reads until n bytes have arrived or timeoutMs has passed.
    Bytes read(size_t n, int timeoutMs = 1000);
    // Reads until the line has been quiet for quietMs (or maxMs in all).
    Bytes readUntilQuiet(int quietMs, int maxMs = 3000);
    // Sends and reads the expected count, then waits quietMs for anything
    // more, so a byte too many shows.
    Bytes exchange(const Bytes &request, size_t expect, int quietMs = 30);
    // Sends and reports whether nothing at all came back within ms.
    bool silentAfter(const Bytes &request, int ms = 80);
    // Throws away whatever is waiting.
    void drain();

private:
    int fd_ = -1;
};

// The checksum of a framed reply, computed here independently.
bool checksumOk(const Bytes &reply);
unsigned word(const Bytes &b, size_t at);
int sword(const Bytes &b, size_t at);
std::string hex(const Bytes &b);

} // namespace orbtest
