// The device path of "COMn", in plain C terms so the sensor library can carry
// it without the C++ string parts.
#include "platform/core/portname.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

int orb_port_path(int n, char *buf, size_t len)
{
    if (!buf || len == 0) return -1;
    buf[0] = '\0';
    const char *dir = std::getenv("ORBISK_PORTS");
    int written;
    if (dir && *dir) {
        if (n < 0) return -1;
        written = std::snprintf(buf, len, "%s/COM%d", dir, n);
        if (written < 0 || (size_t)written >= len) { buf[0] = '\0'; return -1; }
        struct stat st;
        // A folder of ports is all there is: tests must never reach a real device.
        if (lstat(buf, &st) != 0) { buf[0] = '\0'; return -1; }
        return 0;
    }
    if (n < 1) return -1;
    written = std::snprintf(buf, len, "/dev/ttyS%d", n - 1);
    if (written < 0 || (size_t)written >= len) { buf[0] = '\0'; return -1; }
    return 0;
}
