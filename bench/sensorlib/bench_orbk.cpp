// Exchanges per second of orbk_get_euler (12 bytes on the wire) and
// orbk_get_vectors (24 bytes) against the emulator, paced at 38400 and 115200
// and unpaced, each beside the wire-time limit baud / 10 / bytes.
//
//   bench_orbk [seconds per figure, default 3]
#include "bench/library_rate.h"
#include "bench/placement.h"
#include "sensorlib/orbk.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One line setting for the emulator: the baud it is started and opened at, and whether it paces
// its replies; the unpaced entry still opens at 38400.
struct Setting {
    const char *name;
    int baud;
    bool paced;
};

// wireBytes feeds the limit baud / 10 / wireBytes, so 12 bytes at 38400 give 320 exchanges a
// second; call returns 1 on success.
struct Exchange {
    const char *name;
    int wireBytes; // request and reply
    int (*call)();
};

// The angles land in locals that are dropped; only the return code is counted.
int euler()
{
    float p, r, y;
    return orbk_get_euler(1, &p, &r, &y, 2);
}

int vectors()
{
    float m[3], a[3], g[3];
    return orbk_get_vectors(1, m, a, g, 2);
}

} // namespace

int main(int argc, char **argv)
{
    const orbbench::Placement placement = orbbench::placeSensorApart();
    // A missing, zero, negative or unparsable argument (atof gives 0) falls back to 3 seconds.
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (seconds <= 0) seconds = 3.0;
    const Setting settings[] = {{"paced 38400", 38400, true}, {"paced 115200", 115200, true}, {"unpaced", 38400, false}};
    const Exchange exchanges[] = {{"orbk_get_euler", 12, euler}, {"orbk_get_vectors", 24, vectors}};

    // Throughput over the whole run, and the median exchange beside the wire
    // time of one exchange: on a busy machine the two part ways.
    std::printf("placement: %s\n", placement.text.c_str());
    std::printf("%-18s %-14s %11s %11s %9s %12s %10s %9s\n", "exchange", "line", "per second", "wire limit",
                "of limit", "median (us)", "wire (us)", "failures");
    // Each setting gets a fresh port folder and emulator; ORBISK_PORTS is set before the emulator
    // starts and before port 1 is opened.
    for (const Setting &s : settings) {
        orbtest::TempDir dir("orbkbench");
        setenv("ORBISK_PORTS", dir.path().c_str(), 1);
        orbtest::OrbsimProcess sim;
        // sensorCpu is -1 when placement left both processes to the scheduler.
        sim.setCpu(placement.sensorCpu);
        std::vector<std::string> args = {"--baud", std::to_string(s.baud), "--still"};
        if (!s.paced) args.push_back("--no-pacing");
        if (!sim.start(dir.path(), 1, args)) {
            std::fprintf(stderr, "orbsim did not start: %s\n", sim.error().c_str());
            return 1;
        }
        // Opening port 1 at the setting's baud and mapping device 1 onto it must both return 1.
        if (orbbench::openQuiet(1, s.baud) != 1 || orbk_map_device(1, 1) != 1) {
            std::fprintf(stderr, "cannot open the emulator's port\n");
            return 1;
        }
        for (const Exchange &e : exchanges) {
            for (int i = 0; i < 5; ++i) e.call(); // settle
            long count = 0;
            long failures = 0;
            std::vector<double> times;
            auto t0 = Clock::now();
            auto end = t0 + std::chrono::duration<double>(seconds);
            Clock::time_point now = t0;
            // The do-while makes at least one call even for a tiny duration. Each interval runs
            // from the end of the previous call to the end of this one, so it includes the
            // bookkeeping between calls, and failed calls still count toward the rate.
            do {
                Clock::time_point before = now;
                if (e.call() != 1) ++failures;
                ++count;
                now = Clock::now();
                times.push_back(std::chrono::duration<double, std::micro>(now - before).count());
            } while (now < end);
            // Elapsed time ends at the last call's end, which passes end by up to one exchange.
            double elapsed = std::chrono::duration<double>(now - t0).count();
            double rate = count / elapsed;
            double limit = s.baud / 10.0 / e.wireBytes;
            // nth_element puts the middle element in place (the upper middle for an even count);
            // times is never empty because the loop ran at least once.
            std::nth_element(times.begin(), times.begin() + (long)times.size() / 2, times.end());
            double median = times[times.size() / 2];
            std::printf("%-18s %-14s %11.1f %11.1f %8.1f%% %12.0f %10.0f %9ld\n", e.name, s.name, rate, limit,
                        100.0 * rate / limit, median, 1e6 / limit, failures);
            std::fflush(stdout);
        }
        // Device 1 is unmapped before the emulator stops, so the next setting maps it afresh.
        orbk_unmap_device(1);
        sim.stop();
    }
    std::printf("(unpaced: the limit shown is the wire time at 38400, for comparison)\n");
    return 0;
}
