/*
 * Drives a serial device through POSIX calls. open puts the descriptor into raw, non-blocking mode
 * at a chosen speed. send keeps writing until every byte is out, and two poll-bounded readers
 * collect replies: one stops at a byte count or a deadline, the other when the line goes quiet.
 * exchange and silentAfter combine send with those readers, drain throws away pending input, and
 * fd_ is the only state they share. Free helpers decode big-endian words, check a reply's sum and
 * format bytes as hex for test traces.
 */
#include "tests/emulator/port_client.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace orbtest {

namespace {

// Maps a numeric rate to its termios constant. B0 marks an unsupported rate such as 4800, which
// setSpeed rejects before applying anything.
speed_t speedConstant(long baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

long msSince(std::chrono::steady_clock::time_point t0)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
}

} // namespace

bool PortClient::open(const std::string &path, long baud)
{
    // Closing first lets one client be reopened on another path without keeping the old
    // descriptor.
    close();
    // O_NONBLOCK keeps open from waiting on the line and leaves all waiting to poll. O_NOCTTY
    // keeps the device from becoming the controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    termios tio{};
    // After a later failure the descriptor stays held in fd_ until close or the destructor
    // releases it.
    if (tcgetattr(fd_, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // With VMIN and VTIME at zero, read returns at once with whatever is queued, so every timeout
    // comes from poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    if (!setSpeed(baud)) return false;
    // Input only: on a pty, flushing the output would also throw away what
    // an earlier client wrote just before closing and the emulator has not
    // read yet (on a real line it would have left).
    tcflush(fd_, TCIFLUSH);
    return true;
}

bool PortClient::setSpeed(long baud)
{
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) return false;
    speed_t s = speedConstant(baud);
    if (s == B0) return false;
    cfsetispeed(&tio, s);
    cfsetospeed(&tio, s);
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void PortClient::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool PortClient::send(const Bytes &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        // EINTR retries the write; EAGAIN means the output queue is full, so wait up to 100 ms for
        // room and try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        // A zero-byte write or any other error ends the send as failed, possibly with part of the
        // data already written.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

Bytes PortClient::read(size_t n, int timeoutMs)
{
    Bytes got;
    auto t0 = std::chrono::steady_clock::now();
    while (got.size() < n) {
        // The budget is recomputed each pass, so timeoutMs bounds the whole call: 1000 ms with 400
        // used leaves poll 600.
        long left = timeoutMs - msSince(t0);
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        // A poll timeout or error only sends control back to the deadline check.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        uint8_t buf[512];
        // Reading no more than is still wanted leaves any extra bytes queued, where exchange's
        // quiet read picks them up.
        ssize_t r = ::read(fd_, buf, std::min(sizeof buf, n - got.size()));
        if (r > 0) got.insert(got.end(), buf, buf + r);
    }
    return got;
}

Bytes PortClient::readUntilQuiet(int quietMs, int maxMs)
{
    Bytes got;
    auto t0 = std::chrono::steady_clock::now();
    // maxMs is checked only between polls, so the call can overrun it by up to quietMs.
    while (msSince(t0) < maxMs) {
        pollfd p{fd_, POLLIN, 0};
        // The first gap of quietMs ends the read: with quietMs 30 it returns 30 ms after the last
        // byte.
        if (poll(&p, 1, quietMs) <= 0) break;
        uint8_t buf[512];
        ssize_t r = ::read(fd_, buf, sizeof buf);
        if (r > 0) got.insert(got.end(), buf, buf + r);
    }
    return got;
}

bool PortClient::setParity(char parity)
{
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) return false;
    // All parity bits are cleared first, so 'n' or any other character leaves parity off.
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
    if (parity == 'm') tio.c_cflag |= PARENB | PARODD | CMSPAR;
    if (parity == 's') tio.c_cflag |= PARENB | CMSPAR;
    // TCSADRAIN waits until queued output has gone, so a request already written is sent under the
    // old setting.
    return tcsetattr(fd_, TCSADRAIN, &tio) == 0;
}

Bytes PortClient::exchange(const Bytes &request, size_t expect, int quietMs)
{
    if (!send(request)) return {};
    // The fixed 1000 ms covers only the expected count; the bytes appended after it make a
    // too-long reply show in the size.
    Bytes got = read(expect, 1000);
    Bytes more = readUntilQuiet(quietMs);
    got.insert(got.end(), more.begin(), more.end());
    return got;
}

bool PortClient::silentAfter(const Bytes &request, int ms)
{
    if (!send(request)) return false;
    // Succeeds only if nothing arrives for ms, and the whole wait is bounded by twice ms.
    return readUntilQuiet(ms, ms * 2).empty();
}

void PortClient::drain()
{
    // tcflush drops what is queued now; the quiet read then swallows stragglers until 5 ms pass
    // with nothing, at most 200 ms.
    tcflush(fd_, TCIFLUSH);
    readUntilQuiet(5, 200);
}

bool checksumOk(const Bytes &r)
{
    // The sum is byte 0 plus each big-endian word up to the last two bytes, kept to 16 bits and
    // compared with the final word. For {F1, 01, 02, 01, F3}: 0xF1 + 0x0102 = 0x01F3.
    if (r.size() < 4) return false;
    unsigned long sum = r[0];
    for (size_t i = 1; i + 2 < r.size(); i += 2) sum += word(r, i);
    return (sum & 0xFFFF) == word(r, r.size() - 2);
}

// at() throws std::out_of_range on a short buffer instead of reading past its end.
unsigned word(const Bytes &b, size_t at) { return (static_cast<unsigned>(b.at(at)) << 8) | b.at(at + 1); }

int sword(const Bytes &b, size_t at)
{
    unsigned w = word(b, at);
    // Two's complement: 0xFFFF gives -1 and 0x8000 gives -32768.
    return w > 32767 ? static_cast<int>(w) - 65536 : static_cast<int>(w);
}

std::string hex(const Bytes &b)
{
    std::string s;
    char tmp[4];
    for (uint8_t c : b) {
        // Each byte becomes two uppercase hex digits and a space; tmp holds those three characters
        // plus the terminator.
        std::snprintf(tmp, sizeof tmp, "%02X ", c);
        s += tmp;
    }
    return s;
}

} // namespace orbtest
