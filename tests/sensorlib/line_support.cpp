#include "tests/sensorlib/line_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace orbtest {

Bytes word(int w)
{
    return {(uint8_t)((w >> 8) & 0xFF), (uint8_t)(w & 0xFF)};
}

Bytes frame(uint8_t echo, const std::vector<int> &words)
{
    Bytes out{echo};
    unsigned sum = echo;
    for (int w : words) {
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
