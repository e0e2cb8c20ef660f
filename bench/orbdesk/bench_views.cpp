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
// Each figure is taken in rounds: a round times the library for a slice,
// then every case of the view for a slice, so that the machine's drift
// between figures falls on both sides of a ratio; "of library" is the median
// of the rounds' ratios, beside their range.
//
//   bench_views [Vectors|ACInstruments|SelfTest] [seconds per figure, default 5] [rounds, default 5]
#include "platform/qt/clock.h"
#include "common/shell/general.h"
#include "tests/support/orbsim_process.h"
#include "platform/qt/seam.h"
#include "common/shell/shared_state.h"
#include "tests/support/tempdir.h"
#include "orbdesk/views/ac_instruments.h"
#include "orbdesk/views/self_test.h"
#include "orbdesk/views/vectors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>

#include "bench/bench_support.h"
#include "bench/library_rate.h"
#include "bench/placement.h"

using namespace orbdesk;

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
    void captureDisplay(const orbisk::polling::Reply& reply) override
    {
        ++shown;
        View::captureDisplay(reply);
    }
    void updateDisplay(int mode) override
    {
        ++drawn;
        View::updateDisplay(mode);
    }
};

struct BenchView {
    const char* name;
    std::function<orbdesk::SamplingView*()> create;
};

template <typename View>
BenchView benchView(const char* name)
{
    return {name, [] { return new Counting<View>; }};
}

} // namespace

int main(int argc, char** argv)
{
    const orbbench::Placement placement = orbbench::placeSensorApart();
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
            std::fprintf(stderr, "usage: bench_views [Vectors|ACInstruments|SelfTest] [seconds] [rounds]\n");
            return 2;
        }
        ++arg;
    }
    const double seconds = argc > arg && std::atof(argv[arg]) > 0 ? std::atof(argv[arg]) : 5.0;
    ++arg;
    const int rounds = argc > arg && std::atoi(argv[arg]) > 0 ? std::atoi(argv[arg]) : 5;
    const double slice = seconds / rounds;

    orbbench::BenchSeam seam(orbisk::MsgBoxResult::Retry);
    orbisk::setSeam(&seam);
    General::TestForFileFolders();
    General::GetAppVersion();
    orbisk::SharedState& s = orbisk::shared();
    s.CounterFrequency = orbisk::clock().counterFrequency();
    s.MagGainScale = s.AccelGainScale = s.GyroGainScale = 2000;
    s.CurrentCommPort = 1;
    s.WriteIntervalTicks = 0;   // Maximum

    std::printf("%s, %d rounds of %.2f s a figure\nplacement: %s\n", chosen->name, rounds, slice, placement.text.c_str());
    std::printf("%-8s %-7s %-7s %11s %11s %9s %11s %11s %13s %14s %15s %7s %9s\n", "line", "saving", "window",
                "per second", "wire limit", "of limit", "library/s", "of library", "rounds range", "CPU per second",
                "CPU per sample", "rows", "drawn/s");
    for (int baud : {38400, 115200}) {
        orbtest::TempDir ports("orbbench-ports");
        setenv("ORBISK_PORTS", ports.path().c_str(), 1);
        orbtest::OrbsimProcess sim;
        sim.setCpu(placement.sensorCpu);
        if (!sim.start(ports.path(), 1, {"--baud", std::to_string(baud)})) {
            std::fprintf(stderr, "orbsim did not start: %s\n", sim.error().c_str());
            return 1;
        }
        s.CurrentCommSettings = QString("%1,n,8,1").arg(baud);

        // One view per case, all open at once; each round times the library,
        // then every case, one after the other, so that a ratio compares
        // figures taken within a second or two of each other.
        struct Case {
            bool saving;
            bool shown;
            std::unique_ptr<orbdesk::SamplingView> view;
            long shown_ = 0, drawn = 0;
            double cpu = 0, elapsed = 0;
            std::vector<double> ofLibrary;
        };
        std::vector<Case> cases;
        const QString file = QString::fromStdString(home.path()) + QString("/Data Files/bench-%1.csv").arg(baud);
        for (auto [saving, shown] : {std::pair{false, true}, std::pair{true, true}, std::pair{false, false}}) {
            std::unique_ptr<orbdesk::SamplingView> view(chosen->create());
            if (saving && !view->mnuSave) continue;
            if (shown) view->show();
            if (saving) {
                seam.path = file;
                view->mnuSave_Click();
            }
            Case c;
            c.saving = saving;
            c.shown = shown;
            c.view = std::move(view);
            cases.push_back(std::move(c));
        }
        const auto& mode = cases.front().view->params().modes[0];
        const int exchangeBytes = mode.request.size() + mode.replyLength;
        orbbench::Tally library;
        int leftOut = 0;
        for (int r = 0; r < rounds; ++r) {
            const orbbench::Tally lib =
                orbbench::libraryExchanges(baud, quint8(mode.request.at(0)), mode.replyLength, slice);
            if (lib.seconds <= 0) {
                std::fprintf(stderr, "the library could not open the emulator's port\n");
                return 1;
            }
            if (lib.count == 0) {
                // No ratio to take: the round is left out, and said so.
                std::fprintf(stderr, "round %d at %d: no reply through the library; round left out\n", r + 1, baud);
                ++leftOut;
                continue;
            }
            library += lib;
            for (Case& c : cases) {
                auto* counts = dynamic_cast<Counts*>(c.view.get());
                c.view->sampleClick(0);
                runFor(0.25);   // settle
                const long shown0 = counts->shown;
                const long drawn0 = counts->drawn;
                const double cpu0 = cpuSeconds();
                QElapsedTimer wall;
                wall.start();
                runFor(slice);
                const double cpu = cpuSeconds() - cpu0;
                const double elapsed = wall.nsecsElapsed() / 1e9;
                const long shown = counts->shown - shown0;
                c.shown_ += shown;
                c.drawn += counts->drawn - drawn0;
                c.cpu += cpu;
                c.elapsed += elapsed;
                c.ofLibrary.push_back(shown / elapsed / lib.rate());
                c.view->sampleClick(0);
            }
        }
        for (Case& c : cases) {
            long rows = 0;
            if (c.saving) {
                QFile f(file);
                if (f.open(QIODevice::ReadOnly)) rows = f.readAll().count('\n') - 5;
            }
            const double rate = c.shown_ / c.elapsed;
            const double limit = baud / 10.0 / exchangeBytes;
            const std::string range = orbbench::rangeText(c.ofLibrary);
            std::printf("%-8d %-7s %-7s %11.1f %11.1f %8.1f%% %11.1f %10.1f%% %13s %13.1f%% %12.0f us %7ld %9.1f\n",
                        baud, c.saving ? "on" : "off", c.shown ? "shown" : "hidden", rate, limit, 100.0 * rate / limit,
                        library.rate(), 100.0 * orbbench::median(c.ofLibrary), range.c_str(), 100.0 * c.cpu / c.elapsed,
                        c.shown_ > 0 ? 1e6 * c.cpu / c.shown_ : 0.0, rows, c.drawn / c.elapsed);
            std::fflush(stdout);
        }
        if (leftOut) std::printf("(%d of %d rounds at %d left out: no reply through the library)\n", leftOut, rounds, baud);
        cases.clear();
        sim.stop();
    }
    if (seam.boxes) std::printf("(%d error boxes were shown: the figures are not clean)\n", seam.boxes);
    orbisk::setSeam(nullptr);
    return 0;
}
