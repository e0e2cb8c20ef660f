// The network search's time beside the waits it plans: the Connect window's
// Auto Detect on a pseudo-terminal (COM1) whose far end plays 1, 3 and 15
// nodes at 19200 baud, so the search ends with the first scan. The planned
// waits are 500 ms per empty address and 2500 ms per node; the rest is the
// cost of the line (each short read reopens the port twice for the parity
// switches) and of the window.
//
//   bench_detection [node counts, default 1 3 15]
#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "orbnet/connect/network_connect.h"
#include "orbnet/nodes/detection.h"
#include "orbnet/nodes/network_state.h"
#include "platform/qt/seam.h"
#include "tests/orbnet/support/network_far_end.h"
#include "tests/support/pty_line.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Records the search's box; nothing else is expected.
class BenchSeam : public orbisk::Seam {
public:
    QString last;
    orbisk::MsgBoxResult messageBox(QWidget*, const orbisk::MsgBoxRequest& r) override
    {
        last = r.prompt;
        return orbisk::MsgBoxResult::OK;
    }
    QString saveFileName(QWidget*, const orbisk::SaveDialogRequest&) override { return {}; }
    void openDocument(QWidget*, const QString&, const std::function<void()>&) override {}
    void endProgram() override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    orbisk::setProfile(orbisk::AppProfile::orbnet());
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1, 3, 15};

    orbtest::TempDir home("benchnethome"), ports("benchnetports");
    setenv("ORBISK_HOME", home.path().c_str(), 1);
    setenv("ORBISK_PORTS", ports.path().c_str(), 1);
    BenchSeam seam;
    orbisk::setSeam(&seam);

    std::printf("%-6s %12s %12s %9s\n", "nodes", "planned ms", "measured ms", "over");
    for (int n : counts) {
        orbtest::PtyLine line(ports.path(), 1, true);
        if (!line.ok()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        orbisk::shared().CurrentCommPort = 1;
        orbisk::shared().CurrentCommSettings = "38400,n,8,1";
        orbnet::NetworkConnect form;
        form.show();
        QElapsedTimer timer;
        {
            orbtest::NetworkFarEnd far(line, orbtest::NetworkFarEnd::nodes(n));
            timer.start();
            form.cmdAutoDetect->click();
        }
        const double measured = double(timer.elapsed());
        const double planned = orbnet::ScanWaitMilliseconds(n);
        const int found = int(form.detection().Tables().NodeAddresses().size());
        std::printf("%-6d %12.0f %12.0f %8.1f%%%s\n", n, planned, measured,
                    100.0 * (measured - planned) / planned,
                    found == n ? "" : "  (not all nodes found)");
        std::fflush(stdout);
    }
    orbisk::setSeam(nullptr);
    return 0;
}
