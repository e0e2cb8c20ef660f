// Passes per second of NetworkAngles (gyro-stabilized, saving on: one row a
// pass) over 1, 4 and 15 nodes of the paced emulator at 38400 and 115200,
// beside the wire-time limit: per node one request byte and an 11-byte
// reply, 11 bits a byte. Beside it, the library's own passes over the same
// nodes (the address byte in mark parity and the reply, node by node,
// through its port layer), taken in rounds with the view's: a round times
// the library for a slice, then the view; "of library" is the median of the
// rounds' ratios.
//
//   bench_network_angles [seconds per figure, default 5] [rounds, default 5]
#include "common/shell/general.h"
#include "common/shell/shared_state.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/views/network_angles.h"
#include "platform/qt/clock.h"
#include "platform/qt/seam.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/library_rate.h"
#include "bench/placement.h"

using orbbench::cpuSeconds;
using orbbench::runFor;

namespace {

long rowsIn(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') - 5 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const orbbench::Placement placement = orbbench::placeSensorApart();
    orbbench::BenchFolders folders;
    const orbtest::TempDir& home = folders.home;
    // As the programs start.
    orbisk::cacheLocalZone();
    QApplication app(argc, argv);
    const double seconds = argc > 1 && std::atof(argv[1]) > 0 ? std::atof(argv[1]) : 5.0;
    const int rounds = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 5;
    const double slice = seconds / rounds;

    orbbench::BenchSeam seam(orbisk::MsgBoxResult::OK);
    orbisk::setSeam(&seam);
    General::TestForFileFolders();
    General::GetAppVersion();
    orbisk::SharedState& s = orbisk::shared();
    s.CounterFrequency = orbisk::clock().counterFrequency();
    s.CurrentCommPort = 1;

    std::printf("%d rounds of %.2f s a figure\nplacement: %s\n", rounds, slice, placement.text.c_str());
    std::printf("%-8s %-6s %12s %11s %9s %11s %10s %13s\n", "line", "nodes", "passes/s", "wire limit", "of limit",
                "library/s", "of library", "rounds range");
    for (int baud : {38400, 115200}) {
        for (int k : {1, 4, 15}) {
            std::vector<std::int16_t> addresses;
            std::string list;
            for (int a = 1; a <= k; ++a) {
                addresses.push_back(std::int16_t(a));
                list += (a > 1 ? "," : "") + std::to_string(a);
            }
            orbtest::TempDir ports("orbbench-ports");
            setenv("ORBISK_PORTS", ports.path().c_str(), 1);
            orbtest::OrbsimProcess sim;
            sim.setCpu(placement.sensorCpu);
            if (!sim.start(ports.path(), 1, {"--network", list, "--baud", std::to_string(baud)})) {
                std::fprintf(stderr, "orbsim did not start: %s\n", sim.error().c_str());
                return 1;
            }
            s.CurrentCommSettings = QString("%1,m,8,1").arg(baud);
            orbnet::resetNetwork();
            orbnet::network().ActiveNodes = orbnet::NodeList(addresses);
            for (int a = 1; a <= k; ++a) orbnet::network().Nodes.SerialNumbers[a] = std::int16_t(2100 + a);

            auto* view = new orbnet::NetworkAngles;
            view->show();
            const QString file =
                QString::fromStdString(home.path()) + QString("/Data Files/bench-%1-%2.csv").arg(baud).arg(k);
            seam.path = file;
            view->mnuSave_Click();
            const auto& mode = view->params().modes[0];
            // Each round: the library's passes for a slice, then the view's,
            // so that the ratio compares figures taken a second apart.
            orbbench::Tally library, passes;
            std::vector<double> ofLibrary;
            for (int r = 0; r < rounds; ++r) {
                const orbbench::Tally lib = orbbench::libraryNetworkPasses(baud, mode.code, mode.replyLength, k, slice);
                if (lib.seconds <= 0) {
                    std::fprintf(stderr, "the library could not open the emulator's port\n");
                    return 1;
                }
                if (lib.count == 0) {
                    std::fprintf(stderr, "round %d at %d, %d nodes: no pass through the library; round left out\n",
                                 r + 1, baud, k);
                    continue;
                }
                library += lib;
                view->mnuSampleGyro_Click();
                runFor(0.25);   // settle
                const long rows0 = rowsIn(file);
                QElapsedTimer wall;
                wall.start();
                runFor(slice);
                orbbench::Tally run;
                run.count = rowsIn(file) - rows0;
                run.seconds = wall.nsecsElapsed() / 1e9;
                view->mnuSampleGyro_Click();
                passes += run;
                ofLibrary.push_back(run.rate() / lib.rate());
            }
            view->close();
            delete view;
            sim.stop();

            const double limit = baud / (11.0 * (1 + mode.replyLength) * k);
            const std::string range = orbbench::rangeText(ofLibrary);
            std::printf("%-8d %-6d %12.1f %11.1f %8.1f%% %11.1f %9.1f%% %13s\n", baud, k, passes.rate(), limit,
                        100.0 * passes.rate() / limit, library.rate(), 100.0 * orbbench::median(ofLibrary), range.c_str());
            std::fflush(stdout);
        }
    }
    if (seam.boxes) std::printf("(%d error boxes were shown: the figures are not clean)\n", seam.boxes);
    orbisk::setSeam(nullptr);
    return 0;
}
