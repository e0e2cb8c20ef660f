#include "emulator/pty_port.h"

#include <cerrno>
#include <cstdint>
#include <vector>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace orbsim {

namespace {

long speedOf(speed_t s)
{
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

std::string sysError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

bool PtyPort::open(const std::string &linkPath, std::string *error)
{
    close();
    auto fail = [&](const std::string &why) {
        if (error) *error = why;
        close();
        return false;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return fail(sysError("posix_openpt"));
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) return fail(sysError("grantpt/unlockpt"));
    char name[PATH_MAX];
    if (ptsname_r(master_, name, sizeof name) != 0) return fail(sysError("ptsname"));
    slaveName_ = name;

    // A fresh pty echoes, works in lines and swallows 0x11/0x13: raw first.
    termios tio{};
    if (tcgetattr(master_, &tio) != 0) return fail(sysError("tcgetattr"));
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(master_, TCSANOW, &tio) != 0) return fail(sysError("tcsetattr"));
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);

    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) return fail(sysError(std::string("open ") + name));

    transit_ = measureTransit();

    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0 || inotify_add_watch(inotify_, name, IN_OPEN | IN_CLOSE) < 0)
        return fail(sysError("inotify"));
    clients_ = 0;

    // The lock beside the link is held for the emulator's life and let go by
    // the kernel however it ends: a link found while the lock is free was
    // left by an emulator that is gone, whatever its target leads to now (a
    // pty number is soon another terminal's).
    const std::string lockPath = linkPath + ".lock";
    lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_ < 0) return fail(sysError("cannot open " + lockPath));
    if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return fail(linkPath + " already exists");
        return fail(sysError("cannot lock " + lockPath));
    }
    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0) {
        // Only a link is ours to replace.
        if (!S_ISLNK(st.st_mode)) return fail(linkPath + " already exists");
        if (unlink(linkPath.c_str()) != 0) return fail(sysError("cannot replace " + linkPath));
    }
    if (symlink(name, linkPath.c_str()) != 0) return fail(sysError("cannot link " + linkPath));
    linkPath_ = linkPath;
    return true;
}

double PtyPort::measureTransit()
{
    // Round trips of one byte through the pty before anyone else uses it;
    // half the median is the time one way.
    auto oneByte = [](int to, int from) {
        uint8_t b = 0x55;
        if (write(to, &b, 1) != 1) return false;
        pollfd p{from, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return false;
        return read(from, &b, 1) == 1;
    };
    std::vector<double> trips;
    for (int i = 0; i < 16; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (!oneByte(slave_, master_) || !oneByte(master_, slave_)) return 0;
        trips.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(trips.begin(), trips.end());
    // Measured here without a second process waking up, it comes out low;
    // a client is woken from its own poll, which adds some tens of us.
    return std::clamp(trips[trips.size() / 2] / 2, 40e-6, 150e-6);
}

void PtyPort::close()
{
    if (!linkPath_.empty()) {
        char target[PATH_MAX];
        ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            if (slaveName_ == target) unlink(linkPath_.c_str());
        }
        linkPath_.clear();
    }
    if (inotify_ >= 0) ::close(inotify_);
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // Last: the link is gone before another emulator may take the port.
    if (lock_ >= 0) ::close(lock_);
    inotify_ = slave_ = master_ = lock_ = -1;
    clients_ = 0;
}

long PtyPort::lineSpeed() const
{
    termios tio{};
    if (slave_ < 0 || tcgetattr(slave_, &tio) != 0) return 0;
    return speedOf(cfgetospeed(&tio));
}

PtyPort::Parity PtyPort::lineParity() const
{
    termios tio{};
    if (slave_ < 0 || tcgetattr(slave_, &tio) != 0 || !(tio.c_cflag & CMSPAR)) return Parity::Other;
    return (tio.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
}

int PtyPort::updateClients()
{
    if (inotify_ < 0) return clients_;
    alignas(inotify_event) char buf[4096];
    while (true) {
        ssize_t n = read(inotify_, buf, sizeof buf);
        if (n <= 0) break;
        for (char *p = buf; p < buf + n;) {
            auto *e = reinterpret_cast<inotify_event *>(p);
            if (e->mask & IN_OPEN) ++clients_;
            if ((e->mask & IN_CLOSE) && --clients_ <= 0) {
                clients_ = 0;
                allClosed_ = true;
            }
            // Lost events: assume someone is there rather than go quiet.
            if (e->mask & IN_Q_OVERFLOW) clients_ = 1;
            p += sizeof(inotify_event) + e->len;
        }
    }
    if (clients_ < 0) clients_ = 0;
    return clients_;
}

void PtyPort::discardUnread()
{
    if (slave_ >= 0) tcflush(slave_, TCIFLUSH);
}

} // namespace orbsim
