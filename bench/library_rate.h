#pragma once

// The library's side of the benchmarks: its exchange rate against the
// emulator, for the views' rates to be set beside.
#include "sensorlib/orbk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace orbbench {

// The port layer prints its open line; keep it out of the table.
inline int openQuiet(int port, int baud, int parity = 0)
{
    std::fflush(stdout);
    int saved = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    close(devnull);
    int rc = orbk_open_port(port, baud, 8, parity, 1);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return rc;
}

// Exchanges counted over a time.
struct Tally {
    long count = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? count / seconds : 0; }
    Tally& operator+=(const Tally& t)
    {
        count += t.count;
        seconds += t.seconds;
        return *this;
    }
};

// Runs `exchange` (true when it succeeded) over and over for the given time.
template <typename Exchange>
Tally timedExchanges(double seconds, Exchange exchange)
{
    using Clock = std::chrono::steady_clock;
    Tally t;
    const auto t0 = Clock::now();
    const auto end = t0 + std::chrono::duration<double>(seconds);
    auto now = t0;
    do {
        if (exchange()) ++t.count;
        now = Clock::now();
    } while (now < end);
    t.seconds = std::chrono::duration<double>(now - t0).count();
    return t;
}

// One request byte and its reply through the library (orbk_send, paced by
// the emulator) on COM1, over and over for the given time; a tally of
// nothing when the port does not open. The port is closed again after.
inline Tally libraryExchanges(int baud, unsigned char command, int replyLength, double seconds)
{
    if (openQuiet(1, baud) != 1 || orbk_map_device(1, 1) != 1) return {};
    unsigned char reply[64];
    for (int i = 0; i < 5; ++i) orbk_send(1, command, reply, replyLength);   // settle
    const Tally t = timedExchanges(seconds, [&] { return orbk_send(1, command, reply, replyLength) == 0; });
    orbk_unmap_device(1);
    return t;
}

// A network pass through the library's port layer: the address byte
// (code * 16 + node, mark parity) and the reply of each node in turn, as
// orbnet polls; passes counted. A tally of nothing when the port does not open.
inline Tally libraryNetworkPasses(int baud, int code, int replyLength, int nodes, double seconds)
{
    if (openQuiet(1, baud, 3) != 1) {
        orbk_com_close(1);
        return {};
    }
    unsigned char reply[64];
    auto pass = [&] {
        bool ok = true;
        for (int node = 1; node <= nodes; ++node) {
            const unsigned char address = static_cast<unsigned char>(code * 16 + node);
            ok = orbk_com_write(1, &address, 1) == 0 && orbk_com_read(1, reply, replyLength) == 0 && ok;
        }
        return ok;
    };
    pass();   // settle
    const Tally t = timedExchanges(seconds, pass);
    // The line as the view found it before: no parity.
    orbk_com_settings(1, baud, 8, 0, 1);
    orbk_com_close(1);
    return t;
}

// "lo-hi%" of a few ratios; "-" for none.
inline std::string rangeText(const std::vector<double>& v)
{
    if (v.empty()) return "-";
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char text[32];
    std::snprintf(text, sizeof text, "%.0f-%.0f%%", 100.0 * *lo, 100.0 * *hi);
    return text;
}

// The median of a few values (the middle two averaged for an even count).
inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace orbbench
