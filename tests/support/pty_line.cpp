/*
 * Makes a pseudo-terminal pair, sets the slave raw, links it into the port folder as COMn, and
 * lets a test write to and read from the master. On any failure the constructor leaves master_ at
 * -1, which ok() reports. The destructor removes only the first link, not those made by addLink.
 */
#include "tests/support/pty_line.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace orbtest {

PtyLine::PtyLine(const std::string &portDir, int com, bool holdSlave) : dir_(portDir)
{
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0) return;
    if (grantpt(m) != 0 || unlockpt(m) != 0) { close(m); return; }
    const char *name = ptsname(m);
    if (!name) { close(m); return; }
    slave_ = name;
    if (holdSlave) heldSlave_ = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Termios calls on the master act on the slave's settings.
    termios t;
    if (tcgetattr(m, &t) == 0) {
        // Raw mode turns off echo, line editing and character translation, so bytes pass unchanged
        // both ways.
        cfmakeraw(&t);
        // CLOCAL and CREAD let the port be opened and read without modem control signals.
        t.c_cflag |= CLOCAL | CREAD;
        tcsetattr(m, TCSANOW, &t);
    }
    link_ = dir_ + "/COM" + std::to_string(com);
    // symlink fails on an existing path, so a link of the same name is removed first.
    unlink(link_.c_str());
    if (symlink(slave_.c_str(), link_.c_str()) != 0) { close(m); return; }
    // send and received depend on a non-blocking master and do their waiting with poll.
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    master_ = m;
}

PtyLine::~PtyLine()
{
    if (!link_.empty()) unlink(link_.c_str());
    if (heldSlave_ >= 0) close(heldSlave_);
    if (master_ >= 0) close(master_);
}

bool PtyLine::addLink(int com) const
{
    const std::string other = dir_ + "/COM" + std::to_string(com);
    unlink(other.c_str());
    return symlink(slave_.c_str(), other.c_str()) == 0;
}

void PtyLine::send(const Bytes &bytes) const
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) { done += (size_t)n; continue; }
        // Any other error gives up on the rest of the bytes without report.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        pollfd p{master_, POLLOUT, 0};
        // On EAGAIN, EINTR or a zero write, waits up to 100 ms for room and tries again.
        poll(&p, 1, 100);
    }
}

Bytes PtyLine::received(int waitMs, int gapMs) const
{
    Bytes out;
    pollfd p{master_, POLLIN, 0};
    // With the default waitMs of 0, only bytes already there are taken.
    if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) return out;
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
        // Let a write still under way land before giving up.
        if (poll(&p, 1, gapMs) <= 0 || !(p.revents & POLLIN)) break;
    }
    return out;
}

termios PtyLine::lineSettings() const
{
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

} // namespace orbtest
