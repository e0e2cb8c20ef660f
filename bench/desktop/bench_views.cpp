// Samples per second of a sampling view against the emulator paced at 38400
// and 115200, beside the wire-time limit of one exchange (the request and
// reply bytes of its first mode, 10 bits a byte); and the CPU time the
// program spends per second of sampling (getrusage around the event loop;
// the emulator is another process and not counted). The view is shown, as
// in use, so replies are painted; views that save run once more with saving
// on at Maximum (a row for every reply); one more run per line rate keeps
// the window hidden to show what the painting costs. The emulator moves, so
// the values change from reply to reply. The view samples its first mode
// (Vectors: gyro-stabilized). Beside each rate stands the library's own
// rate for the same exchange (the mode's request byte and reply through
// orbk_send), measured in the same run against the same emulator, and the
// view's rate as a share of it.
//
//   bench_views [Vectors|ACInstruments|SelfTest] [seconds per figure, default 5]
#include "platform/qt/clock.h"
#include "desktop/shell/general.h"
#include "tests/support/orbsim_process.h"
#include "platform/qt/seam.h"
#include "desktop/shell/shared_state.h"
#include "tests/support/tempdir.h"
#include "desktop/views/ac_instruments.h"
#include "desktop/views/self_test.h"
#include "desktop/views/vectors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>

#include "bench/bench_support.h"
#include "bench/library_rate.h"

using orbbench::cpuSeconds;
using orbbench::runFor;

namespace {

// Counts every valid reply handed to the display (with saving off or at
// Maximum every valid reply is) and the display updates actually drawn (at
// most one per display interval).
class Counts {
public:
    long shown = 0;
    long drawn = 0;
};

template <typename View>
class Counting : public View, public Counts {
protected:
    void captureDisplay(int mode) override
    {
        ++shown;
        View::captureDisplay(mode);
    }
    void updateDisplay(int mode) override
    {
        ++drawn;
        View::updateDisplay(mode);
    }
};

struct BenchView {
    const char* name;
    std::function<orbisk::views::SamplingView*()> create;
};

template <typename View>
BenchView benchView(const char* name)
{
    return {name, [] { return new Counting<View>; }};
}

} // namespace

int main(int argc, char** argv)
{
    orbbench::BenchFolders folders;
    const orbtest::TempDir& home = folders.home;
    // As the programs start: a local time without TZ looks at the zone file
    // at every reply stamp, which the program does not.
    orbisk::cacheLocalZone();
    QApplication app(argc, argv);
    const BenchView views[] = {benchView<Vectors>("Vectors"), benchView<ACInstruments>("ACInstruments"),
                               benchView<SelfTest>("SelfTest")};
    const BenchView* chosen = &views[0];
    int arg = 1;
    if (argc > arg && std::atof(argv[arg]) <= 0) {
        chosen = nullptr;
        for (const BenchView& v : views)
            if (std::strcmp(argv[arg], v.name) == 0) chosen = &v;
        if (!chosen) {
            std::fprintf(stderr, "usage: bench_views [Vectors|ACInstruments|SelfTest] [seconds]\n");
            return 2;
        }
        ++arg;
    }
    const double seconds = argc > arg && std::atof(argv[arg]) > 0 ? std::atof(argv[arg]) : 5.0;

    orbbench::BenchSeam seam(orbisk::MsgBoxResult::Retry);
    orbisk::setSeam(&seam);
    General::TestForFileFolders();
    General::GetAppVersion();
    orbisk::SharedState& s = orbisk::shared();
    s.CounterFrequency = orbisk::clock().counterFrequency();
    s.MagGainScale = s.AccelGainScale = s.GyroGainScale = 2000;
    s.CurrentCommPort = 1;
    s.WriteIntervalTicks = 0;   // Maximum

    std::printf("%s\n", chosen->name);
    std::printf("%-8s %-7s %-7s %11s %11s %9s %11s %11s %14s %15s %7s %9s\n", "line", "saving", "window",
                "per second", "wire limit", "of limit", "library/s", "of library", "CPU per second", "CPU per sample",
                "rows", "drawn/s");
    for (int baud : {38400, 115200}) {
        orbtest::TempDir ports("orbbench-ports");
        setenv("ORBISK_PORTS", ports.path().c_str(), 1);
        orbtest::OrbsimProcess sim;
        if (!sim.start(ports.path(), 1, {"--baud", std::to_string(baud)})) {
            std::fprintf(stderr, "orbsim did not start: %s\n", sim.error().c_str());
            return 1;
        }
        s.CurrentCommSettings = QString("%1,n,8,1").arg(baud);
        double library = 0;
        {
            std::unique_ptr<orbisk::views::SamplingView> probe(chosen->create());
            const auto& mode = probe->params().modes[0];
            library = orbbench::libraryRate(baud, quint8(mode.request.at(0)), mode.replyLength, seconds);
        }
        if (library <= 0) {
            std::fprintf(stderr, "the library could not open the emulator's port\n");
            return 1;
        }
        struct Run {
            bool saving;
            bool shown;
        };
        for (const Run& run : {Run{false, true}, Run{true, true}, Run{false, false}}) {
            const bool saving = run.saving;
            orbisk::views::SamplingView* view = chosen->create();
            auto* counts = dynamic_cast<Counts*>(view);
            if (saving && !view->mnuSave) {
                delete view;
                continue;
            }
            if (run.shown) view->show();
            long rows = 0;
            const QString file = QString::fromStdString(home.path()) + QString("/Data Files/bench-%1.csv").arg(baud);
            if (saving) {
                seam.path = file;
                view->mnuSave_Click();
            }
            view->sampleClick(0);
            runFor(0.5);   // settle
            const long shown0 = counts->shown;
            const long drawn0 = counts->drawn;
            const double cpu0 = cpuSeconds();
            QElapsedTimer wall;
            wall.start();
            runFor(seconds);
            const double cpu = cpuSeconds() - cpu0;
            const double elapsed = wall.nsecsElapsed() / 1e9;
            const long shown = counts->shown - shown0;
            const long drawn = counts->drawn - drawn0;
            view->sampleClick(0);
            if (saving) {
                QFile f(file);
                if (f.open(QIODevice::ReadOnly)) rows = f.readAll().count('\n') - 5;
            }
            const auto& mode = view->params().modes[0];
            const int exchangeBytes = mode.request.size() + mode.replyLength;
            delete view;

            const double rate = shown / elapsed;
            const double limit = baud / 10.0 / exchangeBytes;
            std::printf("%-8d %-7s %-7s %11.1f %11.1f %8.1f%% %11.1f %10.1f%% %13.1f%% %12.0f us %7ld %9.1f\n",
                        baud, saving ? "on" : "off", run.shown ? "shown" : "hidden", rate, limit,
                        100.0 * rate / limit, library, 100.0 * rate / library, 100.0 * cpu / elapsed,
                        shown > 0 ? 1e6 * cpu / shown : 0.0, rows, drawn / elapsed);
            std::fflush(stdout);
        }
        sim.stop();
    }
    if (seam.boxes) std::printf("(%d error boxes were shown: the figures are not clean)\n", seam.boxes);
    orbisk::setSeam(nullptr);
    return 0;
}
