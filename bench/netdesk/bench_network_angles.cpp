// Passes per second of NetworkAngles (gyro-stabilized, saving on: one row a
// pass) over 1, 4 and 15 nodes of the paced emulator at 38400 and 115200,
// beside the wire-time limit: per node one request byte and an 11-byte
// reply, 11 bits a byte.
//
//   bench_network_angles [seconds per figure, default 5]
#include "desktop/shell/general.h"
#include "desktop/shell/shared_state.h"
#include "netdesk/nodes/network_state.h"
#include "netdesk/views/network_angles.h"
#include "platform/qt/clock.h"
#include "platform/qt/seam.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"

using orbbench::cpuSeconds;
using orbbench::runFor;

namespace {

// Counts the newline characters in the file and takes five off, or gives 0 when it does not open;
// only the difference between two calls is used, which gives the rows written in between.
long rowsIn(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') - 5 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    orbbench::BenchFolders folders;
    const orbtest::TempDir& home = folders.home;
    // As the programs start.
    orbisk::cacheLocalZone();
    QApplication app(argc, argv);
    // A missing, zero, negative or non-numeric argument falls back to 5 seconds a figure.
    const double seconds = argc > 1 && std::atof(argv[1]) > 0 ? std::atof(argv[1]) : 5.0;

    // Each message box is printed, counted and answered with OK; the count is reported at the end.
    orbbench::BenchSeam seam(orbisk::MsgBoxResult::OK);
    orbisk::setSeam(&seam);
    General::TestForFileFolders();
    General::GetAppVersion();
    orbisk::SharedState& s = orbisk::shared();
    s.CounterFrequency = orbisk::clock().counterFrequency();
    s.CurrentCommPort = 1;

    std::printf("%-8s %-6s %12s %11s %9s\n", "line", "nodes", "passes/s", "wire limit", "of limit");
    for (int baud : {38400, 115200}) {
        for (int k : {1, 4, 15}) {
            std::vector<std::int16_t> addresses;
            std::string list;
            // For k = 4: addresses 1 to 4, and the emulator's list is "1,2,3,4".
            for (int a = 1; a <= k; ++a) {
                addresses.push_back(std::int16_t(a));
                list += (a > 1 ? "," : "") + std::to_string(a);
            }
            // Each figure gets a fresh ports folder and emulator, with the node list and line rate
            // of that figure.
            orbtest::TempDir ports("orbbench-ports");
            setenv("ORBISK_PORTS", ports.path().c_str(), 1);
            orbtest::OrbsimProcess sim;
            if (!sim.start(ports.path(), 1, {"--network", list, "--baud", std::to_string(baud)})) {
                std::fprintf(stderr, "orbsim did not start: %s\n", sim.error().c_str());
                return 1;
            }
            // The m selects mark parity, the same as the address byte in the library's network
            // passes.
            s.CurrentCommSettings = QString("%1,m,8,1").arg(baud);
            orbnet::resetNetwork();
            orbnet::network().ActiveNodes = orbnet::NodeList(addresses);
            // Node a gets serial number 2100 + a, so node 4 gets 2104.
            for (int a = 1; a <= k; ++a) orbnet::network().Nodes.SerialNumbers[a] = std::int16_t(2100 + a);

            auto* view = new orbnet::NetworkAngles;
            view->show();
            const QString file =
                QString::fromStdString(home.path()) + QString("/Data Files/bench-%1-%2.csv").arg(baud).arg(k);
            // The path must be set before mnuSave_Click, because the seam hands it to the save
            // dialog that the click opens.
            seam.path = file;
            view->mnuSave_Click();
            view->mnuSampleGyro_Click();
            runFor(0.5);   // settle
            const long rows0 = rowsIn(file);
            QElapsedTimer wall;
            wall.start();
            runFor(seconds);
            const long rows = rowsIn(file) - rows0;
            const double elapsed = wall.nsecsElapsed() / 1e9;
            // The second click stops the sampling that the first one started.
            view->mnuSampleGyro_Click();
            view->close();
            delete view;
            sim.stop();

            const double rate = rows / elapsed;
            // One request byte and an 11-byte reply make 12 bytes per node, at 11 bits a byte; at
            // 38400 with 4 nodes, 38400 / 528 gives 72.7 passes a second.
            const double limit = baud / (11.0 * 12.0 * k);
            std::printf("%-8d %-6d %12.1f %11.1f %8.1f%%\n", baud, k, rate, limit, 100.0 * rate / limit);
            std::fflush(stdout);
        }
    }
    if (seam.boxes) std::printf("(%d error boxes were shown: the figures are not clean)\n", seam.boxes);
    orbisk::setSeam(nullptr);
    return 0;
}
