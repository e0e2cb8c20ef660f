/*
 * Provides the far end of a serial line for tests, built on a pseudo-terminal, together with
 * reply-frame, environment and stdout-capture helpers. The constructor opens a master, puts it in
 * raw mode, links the slave as COMn in the port folder and makes the master non-blocking; if
 * opening, unlocking, naming or linking fails, master_ stays -1 and ok() is false. The program
 * under test opens the link and reads what send() writes to the master, and received() collects
 * what the program wrote back. The destructor removes the link and closes the master.
 */
#include "ptyline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace orbtest {

PtyLine::PtyLine(const std::string &portDir, int com)
{
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0) return;
    if (grantpt(m) != 0 || unlockpt(m) != 0) { close(m); return; }
    const char *name = ptsname(m);
    if (!name) { close(m); return; }
    slave_ = name;
    termios t;
    if (tcgetattr(m, &t) == 0) {
        // Raw mode stops the terminal layer from echoing or rewriting bytes, so binary frames pass
        // through unchanged.
        cfmakeraw(&t);
        tcsetattr(m, TCSANOW, &t);
    }
    link_ = portDir + "/COM" + std::to_string(com);
    // A link of the same name left behind would make symlink fail, so it is removed first.
    unlink(link_.c_str());
    if (symlink(slave_.c_str(), link_.c_str()) != 0) { close(m); return; }
    // The non-blocking master lets send() and received() poll instead of hanging on a full or
    // empty line.
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    master_ = m;
}

PtyLine::~PtyLine()
{
    if (!link_.empty()) unlink(link_.c_str());
    if (master_ >= 0) close(master_);
}

void PtyLine::send(const Bytes &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) { done += (size_t)n; continue; }
        // EAGAIN, EINTR or a zero-byte write waits up to 100 ms for room and tries again; any
        // other error drops the rest of the bytes.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, 100);
    }
}

Bytes PtyLine::received(int waitMs)
{
    Bytes out;
    pollfd p{master_, POLLIN, 0};
    // If nothing comes within waitMs the result is empty; with waitMs 0, only bytes already
    // waiting are taken.
    if (poll(&p, 1, waitMs) <= 0) return out;
    uint8_t buf[4096];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
        // Let a write still under way land before giving up.
        if (poll(&p, 1, 5) <= 0) break;
    }
    return out;
}

Bytes word(int w)
{
    return {(uint8_t)((w >> 8) & 0xFF), (uint8_t)(w & 0xFF)};
}

Bytes frame(uint8_t echo, const std::vector<int> &words)
{
    Bytes out{echo};
    unsigned sum = echo;
    for (int w : words) {
        // As in the frame checksum, negative words are masked to their 16-bit two's complement.
        unsigned u = (unsigned)w & 0xFFFFu;
        sum += u;
        Bytes b = word((int)u);
        out.insert(out.end(), b.begin(), b.end());
    }
    Bytes cs = word((int)(sum & 0xFFFFu));
    out.insert(out.end(), cs.begin(), cs.end());
    return out;
}

PortsEnv::PortsEnv(const std::string &dir)
{
    if (const char *old = std::getenv("ORBISK_PORTS")) { had_ = true; old_ = old; }
    setenv("ORBISK_PORTS", dir.c_str(), 1);
}

PortsEnv::~PortsEnv()
{
    if (had_) setenv("ORBISK_PORTS", old_.c_str(), 1); else unsetenv("ORBISK_PORTS");
}

std::string captureStdout(const std::function<void()> &fn)
{
    std::fflush(stdout);
    int saved = dup(1);
    int p[2];
    if (saved < 0 || pipe(p) != 0) { fn(); return std::string(); }
    dup2(p[1], 1);
    close(p[1]);
    fn();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    char buf[4096];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(p[0]);
    return out;
}

} // namespace orbtest
