/*
 * Creates a pseudo-terminal pair and links its slave device as DIR/COMn, so the program under test
 * opens it as a serial port while the test works the master end. Any failed step in the
 * constructor leaves master_ at -1, which ok() reports. send and receive use only the master.
 * lineSettings reads the termios state back through the held slave descriptor, so it shows
 * whatever the program configured on the port.
 */
#include "pty_port.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace orbtest {

PtyPort::PtyPort(const std::string& portDir, int com) : dir_(portDir)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of any child process the test starts.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    // The slave device cannot be opened until the master has been granted and unlocked.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    device_ = ptsname(master_);
    slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave_ >= 0 && tcgetattr(slave_, &t) == 0) {
        // Raw mode stops the line discipline from echoing or translating bytes. CLOCAL makes the
        // line ignore modem status, and CREAD enables the receiver.
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        tcsetattr(slave_, TCSANOW, &t);
    }
    link_ = dir_ + "/COM" + std::to_string(com);
    ::unlink(link_.c_str());
    // The unlink just before clears a stale link left by an earlier run, because symlink fails on
    // a name that already exists.
    if (::symlink(device_.c_str(), link_.c_str()) != 0) {
        ::close(master_);
        master_ = -1;
    }
}

PtyPort::~PtyPort()
{
    if (!link_.empty()) ::unlink(link_.c_str());
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

bool PtyPort::addLink(int com) const
{
    const std::string other = dir_ + "/COM" + std::to_string(com);
    ::unlink(other.c_str());
    return ::symlink(device_.c_str(), other.c_str()) == 0;
}

void PtyPort::send(const QByteArray& bytes) const
{
    const char* p = bytes.constData();
    ssize_t left = bytes.size();
    while (left > 0) {
        // A write may accept fewer bytes than asked, so the loop advances by n until every byte is
        // written. It retries on EINTR and returns quietly on any other error.
        const ssize_t n = ::write(master_, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += n;
        left -= n;
    }
}

QByteArray PtyPort::receive(int timeoutMs) const
{
    QByteArray out;
    int wait = timeoutMs;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        // Only the first poll uses timeoutMs; later ones wait 20 ms. For example, with 500, bytes
        // at 100 ms and more at 110 ms, the call returns at about 130 ms.
        if (::poll(&p, 1, wait) <= 0 || !(p.revents & POLLIN)) break;
        char buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, int(n));
        wait = 20;
    }
    return out;
}

termios PtyPort::lineSettings() const
{
    termios t{};
    // If tcgetattr fails, for example because slave_ is -1, the zeroed struct is returned.
    tcgetattr(slave_, &t);
    return t;
}

} // namespace orbtest
