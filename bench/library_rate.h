#pragma once

// The library's side of the benchmarks: its exchange rate against the
// emulator, for the views' rates to be set beside.
#include "sensorlib/orbk.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orbbench {

// The port layer prints its open line; keep it out of the table.
inline int openQuiet(int port, int baud)
{
    std::fflush(stdout);
    int saved = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    close(devnull);
    int rc = orbk_open_port(port, baud, 8, 0, 1);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return rc;
}

// Exchanges a second of one request byte and its reply through the library
// (orbk_send, paced by the emulator) on COM1 for the given time; -1 when the
// port does not open. The port is closed again after.
inline double libraryRate(int baud, unsigned char command, int replyLength, double seconds)
{
    if (openQuiet(1, baud) != 1 || orbk_map_device(1, 1) != 1) return -1;
    unsigned char reply[64];
    for (int i = 0; i < 5; ++i) orbk_send(1, command, reply, replyLength);   // settle
    using Clock = std::chrono::steady_clock;
    long count = 0;
    const auto t0 = Clock::now();
    const auto end = t0 + std::chrono::duration<double>(seconds);
    auto now = t0;
    do {
        if (orbk_send(1, command, reply, replyLength) == 0) ++count;
        now = Clock::now();
    } while (now < end);
    orbk_unmap_device(1);
    return count / std::chrono::duration<double>(now - t0).count();
}

} // namespace orbbench
