// Serial port layer on termios: raw mode, exclusive open with flock, and the
// read/write timeouts done with poll deadlines (VTIME only counts in 100 ms).
#include "sensorlib/orbk.h"
#include "sensorlib/orbk_internal.h"

#include "platform/core/portname.h"
#include "protocol/unchecked_reply.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const int kNoHandle = -1; // never 0: descriptor 0 is standard input here

// Milliseconds: the per-byte and constant parts of each timeout.
struct Timeouts {
    int readInterval = 0;
    int readMultiplier = 0;
    int readConstant = 0;
    int writeMultiplier = 0;
    int writeConstant = 0;
};

int portHandle[ORBK_PORTS] = {kNoHandle, kNoHandle, kNoHandle, kNoHandle, kNoHandle,
                              kNoHandle, kNoHandle, kNoHandle, kNoHandle, kNoHandle};
Timeouts portTimeouts[ORBK_PORTS];
// The silence that ends a reply without a checksum, at the port's line
// settings; the floor until they are set.
std::chrono::microseconds portTrailing[ORBK_PORTS];

// Why the last open, line setting or timeout call failed: the status says
// only "General failure", the user needs the cause.
char failureText[192] = "no port call has failed";

__attribute__((format(printf, 2, 3))) int failWith(int status, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(failureText, sizeof failureText, format, args);
    va_end(args);
    return status;
}

bool validPort(int port) { return port >= 0 && port < ORBK_PORTS; }

int handleOf(int port) { return validPort(port) ? portHandle[port] : kNoHandle; }

speed_t speedOf(int baud, bool *ok)
{
    *ok = true;
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: *ok = false; return B0;
    }
}

// Deadline of total + multiplier * count ms from start; zero in both means
// "no total timeout".
struct Deadline {
    bool used;
    Clock::time_point at;
};

Deadline totalDeadline(Clock::time_point start, int multiplier, int constant, int count)
{
    long long ms = (long long)multiplier * count + constant;
    return {multiplier != 0 || constant != 0, start + std::chrono::milliseconds(ms)};
}

// Waits for events on fd until the time point (or for ever when !limited).
// Gives poll's result: >0 ready, 0 timed out, <0 error (errno set).
int waitFor(int fd, short events, bool limited, Clock::time_point until, short *revents)
{
    pollfd p{fd, events, 0};
    int r;
    if (limited) {
        auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return 0;
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec ts{(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
        r = ppoll(&p, 1, &ts, nullptr);
    } else {
        r = ppoll(&p, 1, nullptr, nullptr);
    }
    *revents = p.revents;
    return r;
}

// Reads up to count bytes within the port's read timeouts; *got tells how
// many came. ORBK_ERR_READ_LENGTH when fewer than count came in time.
int readBytes(int port, unsigned char *buf, int count, int *got)
{
    *got = 0;
    if (count <= 0) return ORBK_OK;
    int fd = handleOf(port);
    if (fd < 0 || !buf) return ORBK_ERR_PORT_READ;
    const Timeouts &to = portTimeouts[port];
    Deadline total = totalDeadline(Clock::now(), to.readMultiplier, to.readConstant, count);
    Clock::time_point lastByte;
    bool saidReady = false;
    while (*got < count) {
        ssize_t n = read(fd, buf + *got, (size_t)(count - *got));
        if (n > 0) {
            *got += (int)n;
            lastByte = Clock::now();
            saidReady = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return ORBK_ERR_PORT_READ;
        // In raw mode with VMIN = VTIME = 0 an empty queue reads as 0 bytes;
        // 0 right after poll reported data is an end of file instead.
        if (n == 0 && saidReady) return ORBK_ERR_PORT_READ;

        // Nothing waiting: sleep until a byte comes, the total timeout runs
        // out, or (once a byte has come) the gap after the last byte does.
        bool limited = total.used;
        Clock::time_point until = total.at;
        if (*got > 0 && to.readInterval > 0) {
            Clock::time_point gapEnd = lastByte + std::chrono::milliseconds(to.readInterval);
            if (!limited || gapEnd < until) until = gapEnd;
            limited = true;
        }
        short rev = 0;
        int r = waitFor(fd, POLLIN, limited, until, &rev);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return ORBK_ERR_PORT_READ;
        if (r == 0) break;
        if (rev & POLLNVAL) return ORBK_ERR_PORT_READ;
        if (!(rev & POLLIN) && (rev & (POLLERR | POLLHUP))) return ORBK_ERR_PORT_READ;
        saidReady = true;
    }
    return *got == count ? ORBK_OK : ORBK_ERR_READ_LENGTH;
}

// Whether a byte is waiting or arrives before the time point.
bool inputBefore(int fd, Clock::time_point until)
{
    for (;;) {
        short rev = 0;
        int r = waitFor(fd, POLLIN, true, until, &rev);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// Drops input until none has come for `quiet`, or the limit is reached.
void dropUntilQuiet(int fd, Clock::duration quiet)
{
    Clock::time_point start = Clock::now();
    Clock::time_point giveUp = start + std::chrono::milliseconds(ORB_QUIET_LIMIT_MS);
    Clock::time_point quietAt = start + quiet;
    unsigned char junk[256];
    for (;;) {
        Clock::time_point until = quietAt < giveUp ? quietAt : giveUp;
        short rev = 0;
        int r = waitFor(fd, POLLIN, true, until, &rev);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(rev & POLLIN)) return;
        ssize_t n = read(fd, junk, sizeof junk);
        if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) return; // hung up
        quietAt = Clock::now() + quiet;
    }
}

} // namespace

extern "C" {

int orbk_com_open(int port)
{
    if (!validPort(port)) return failWith(ORBK_ERR_PORT_NUMBER, "port numbers run from 0 to %d, not %d", ORBK_PORTS - 1, port);
    char name[16];
    std::snprintf(name, sizeof name, "COM%d", port);
    int fd = kNoHandle;
    int openError = ENOENT;
    bool held = false;
    char path[4096];
    if (orb_port_path(port, path, sizeof path) == 0) {
        fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) openError = errno;
        // Not shared: a second handle on the device from a program that
        // takes the same advisory lock fails.
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            fd = kNoHandle;
            held = true;
        }
    }
    std::printf("trying to open port: %s # %d\n", name, port);
    if (held) return failWith(ORBK_ERR_GENERAL, "%s is already in use", name);
    if (fd < 0) {
        if (openError == ENOENT || openError == ENXIO || openError == ENODEV)
            return failWith(ORBK_ERR_GENERAL, "%s does not exist", name);
        return failWith(ORBK_ERR_GENERAL, "%s cannot be opened: %s", name, std::strerror(openError));
    }
    // A freshly opened port starts with empty queues: nothing left over from
    // an earlier program is read.
    tcflush(fd, TCIOFLUSH);
    // Should the entry still hold a handle (its device replaced meanwhile),
    // let it go rather than leak it.
    if (portHandle[port] != kNoHandle) close(portHandle[port]);
    portHandle[port] = fd;
    portTimeouts[port] = Timeouts{};
    portTrailing[port] = std::chrono::microseconds(ORB_TRAILING_FLOOR_US);
    return port;
}

int orbk_com_settings(int port, int baud, int dataBits, int parity, int stopBits)
{
    int fd = handleOf(port);
    if (fd < 0) return failWith(ORBK_ERR_GENERAL, "COM%d is not open", port);
    termios t;
    if (tcgetattr(fd, &t) != 0)
        return failWith(ORBK_ERR_GENERAL, "COM%d has no line settings: %s", port, std::strerror(errno));

    bool ok;
    speed_t speed = speedOf(baud, &ok);
    if (!ok) return failWith(ORBK_ERR_GENERAL, "COM%d cannot run at %d baud", port, baud);

    tcflag_t size;
    switch (dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return failWith(ORBK_ERR_GENERAL, "%d data bits are not possible (5 to 8)", dataBits);
    }

    tcflag_t par;
    switch (parity) {
    case 0: par = 0; break;
    case 1: par = PARENB | PARODD; break;
    case 2: par = PARENB; break;
    case 3: par = PARENB | CMSPAR | PARODD; break;
    case 4: par = PARENB | CMSPAR; break;
    default: return failWith(ORBK_ERR_GENERAL, "parity code %d is unknown (0 to 4)", parity);
    }

    // 1 means one stop bit; anything else is a stop-bits code (0 one, 2 two;
    // 1.5 does not exist here).
    tcflag_t stop;
    if (stopBits == 1 || stopBits == 0) stop = 0;
    else if (stopBits == 2) stop = CSTOPB;
    else return failWith(ORBK_ERR_GENERAL, "stop bits %d are not possible (1 or 2)", stopBits);

    // Raw mode is a must: a fresh pty echoes, works in lines and swallows
    // 0x11/0x13, and 0x11 is a sensor command.
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD | size | par | stop;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0)
        return failWith(ORBK_ERR_GENERAL, "COM%d cannot run at %d baud", port, baud);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        const int refusal = errno;
        // A pty keeps no parity-enable bit, and glibc takes its absence for
        // a refusal when nothing else changed: the line is as asked when all
        // but that bit read back so (asking mark parity twice, say).
        termios now;
        const tcflag_t kept = ~tcflag_t(PARENB);
        if (refusal != EINVAL || tcgetattr(fd, &now) != 0 || (now.c_cflag & kept) != (t.c_cflag & kept) ||
            cfgetospeed(&now) != speed)
            return failWith(ORBK_ERR_GENERAL, "COM%d refused the line settings: %s", port, std::strerror(refusal));
    }
    // A start bit, the data bits, the parity bit and the stop bits.
    int bits = 1 + dataBits + (par ? 1 : 0) + (stop ? 2 : 1);
    portTrailing[port] = std::chrono::microseconds(orb_trailing_us(baud, bits));
    return ORBK_OK;
}

int orbk_com_timeouts(int port, int readTimeout, int writeTimeout)
{
    int fd = handleOf(port);
    if (fd < 0) return failWith(ORBK_ERR_GENERAL, "COM%d is not open", port);
    termios t;
    if (tcgetattr(fd, &t) != 0)
        return failWith(ORBK_ERR_GENERAL, "COM%d has no line settings: %s", port, std::strerror(errno));
    if (readTimeout < 0 || writeTimeout < 0)
        return failWith(ORBK_ERR_GENERAL, "timeouts of %d and %d ms: none may be negative", readTimeout,
                        writeTimeout);
    Timeouts &to = portTimeouts[port];
    to.readInterval = readTimeout;
    to.readMultiplier = 10;
    to.readConstant = readTimeout;
    to.writeMultiplier = 10;
    to.writeConstant = writeTimeout;
    return ORBK_OK;
}

int orbk_com_write(int port, const unsigned char *data, int count)
{
    int fd = handleOf(port);
    if (fd < 0) return ORBK_ERR_PORT_WRITE;
    if (count <= 0) return ORBK_OK;
    if (!data) return ORBK_ERR_PORT_WRITE;
    const Timeouts &to = portTimeouts[port];
    Deadline dl = totalDeadline(Clock::now(), to.writeMultiplier, to.writeConstant, count);
    int sent = 0;
    while (sent < count) {
        ssize_t n = write(fd, data + sent, (size_t)(count - sent));
        if (n > 0) {
            sent += (int)n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return ORBK_ERR_PORT_WRITE;
        // Output queue full: wait for room until the write timeout.
        short rev = 0;
        int r = waitFor(fd, POLLOUT, dl.used, dl.at, &rev);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if (rev & (POLLERR | POLLHUP | POLLNVAL)) return ORBK_ERR_PORT_WRITE;
    }
    // Fewer bytes than asked is a failed write, not a success.
    return sent == count ? ORBK_OK : ORBK_ERR_PORT_WRITE;
}

int orbk_com_read(int port, unsigned char *buf, int count)
{
    int got = 0;
    return readBytes(port, buf, count, &got);
}

void orbk_com_close(int port)
{
    // Port 0 is closed like the others; the entry goes back to "no handle"
    // so a reused descriptor number is never written to by mistake.
    if (!validPort(port)) return;
    if (portHandle[port] != kNoHandle) close(portHandle[port]);
    portHandle[port] = kNoHandle;
    portTimeouts[port] = Timeouts{};
    portTrailing[port] = std::chrono::microseconds(ORB_TRAILING_FLOOR_US);
}

const char *orbk_com_failure(void) { return failureText; }

int orbk_open_port(int port, int baud, int dataBits, int parity, int stopBits)
{
    int rc = orbk_com_open(port);
    if (rc < 0) return rc;
    rc = orbk_com_settings(port, baud, dataBits, parity, stopBits);
    if (rc != 0) return rc;
    rc = orbk_com_timeouts(port, 50, 50);
    if (rc != 0) return rc;
    return port;
}

} // extern "C"

namespace orbk_internal {

int readUncheckedReply(int port, unsigned char *buf, int count)
{
    int got = 0;
    int rc = readBytes(port, buf, count, &got);
    int fd = handleOf(port);
    if (rc == ORBK_ERR_PORT_READ) return rc; // the port itself failed
    if (rc == ORBK_OK) {
        if (!inputBefore(fd, Clock::now() + portTrailing[port])) return ORBK_OK;
    } else if (got == 0) {
        // Nothing came for the whole timeout: the line is quiet already.
        return ORBK_ERR_PORT_READ;
    }
    // A byte too many, or a reply cut short whose rest may still come: let
    // it all pass, for as long as a reply of this length may take, so none
    // of it is read as the answer to the next request.
    const Timeouts &to = portTimeouts[port];
    long long quietMs = (long long)to.readMultiplier * count + to.readConstant;
    if (quietMs <= 0) quietMs = 50;
    dropUntilQuiet(fd, std::chrono::milliseconds(quietMs));
    return ORBK_ERR_PORT_READ;
}

void discardInput(int port)
{
    int fd = handleOf(port);
    if (fd < 0) return;
    tcflush(fd, TCIFLUSH);
    // Bytes still on their way into the queue when it was flushed.
    unsigned char junk[256];
    for (;;) {
        ssize_t n = read(fd, junk, sizeof junk);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
}

} // namespace orbk_internal
