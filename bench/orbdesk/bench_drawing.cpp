// What one display update of a drawing view costs, without a line: each
// frame hands the view the replies that arrive between two draws at 115200
// (one for the instruments, whose display takes the latest; ten for the
// self-test chart, which charts every reply) and paints the window at once.
// The values move smoothly and are the same from run to run, so the
// pictures can be compared before and after a change.
//
//   bench_drawing [ACInstruments|SelfTest|NetworkAngles] [frames, default 500] [--shots DIR]
//
// Instructions per frame, repeatable on a busy machine:
//   valgrind --tool=callgrind --toggle-collect='*drawFrames*' build/bench/orbdesk/bench_drawing SelfTest 200
// --shots writes the window after a few chosen frames as PNG files.
#include "common/shell/shared_state.h"
#include "orbdesk/views/ac_instruments.h"
#include "orbdesk/views/self_test.h"
#include "orbnet/views/network_angles.h"
#include "tests/support/tempdir.h"

#include "bench/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace orbdesk;

namespace {

// The same smooth motion as angles of one decimal, in reply order: roll,
// pitch, yaw.
orbisk::polling::Reply movedAngles(int i)
{
    orbisk::polling::Reply r;
    r.decoded.read = r.decoded.ok = true;
    r.decoded.count = 3;
    r.decoded.values[0] = std::round(1750 * std::sin(i * 0.031)) / 10;
    r.decoded.values[1] = std::round(600 * std::sin(i * 0.05)) / 10;
    r.decoded.values[2] = std::round(1800 * std::sin(i * 0.017)) / 10;
    return r;
}

// Gives the bench the view's own steps of a reply and of a draw.
class ACFrames : public ACInstruments {
public:
    void reply(int i) { captureDisplay(movedAngles(i)); }
    void draw() { updateDisplay(0); }
};

class SelfTestFrames : public SelfTest {
public:
    void begin() { startBegins(0); }
    void reply(int i)
    {
        Reply r;
        r.decoded.read = r.decoded.ok = true;
        r.decoded.count = 9;
        r.decoded.envelope.header = 1;
        for (int k = 0; k < 9; ++k)
            r.decoded.values[size_t(k)] = std::lround(32768 + (6000 + 2000 * k) * std::sin(i * 0.04 + k));
        r.decoded.envelope.ticks = (i * 3) % 65536;
        r.decoded.envelope.checksum = (i * 977) % 65536;
        captureDisplay(r);
    }
    void draw() { updateDisplay(0); }
};

class NetworkAnglesFrames : public orbnet::NetworkAngles {
public:
    void reply(int i) { showValues(0, movedAngles(i).decoded, 3); }
    void draw() {}
};

struct Bench {
    const char* name;
    int repliesPerFrame;
    std::function<QWidget*()> create;
    std::function<void(QWidget*)> begin;
    std::function<void(QWidget*, int)> reply;
    std::function<void(QWidget*)> draw;
};

template <typename View>
Bench bench(const char* name, int repliesPerFrame)
{
    return {name,
            repliesPerFrame,
            [] { return new View; },
            [](QWidget* w) {
                if constexpr (std::is_same_v<View, SelfTestFrames>) static_cast<View*>(w)->begin();
            },
            [](QWidget* w, int i) { static_cast<View*>(w)->reply(i); },
            [](QWidget* w) { static_cast<View*>(w)->draw(); }};
}

bool isShot(int frame)
{
    for (int f : {0, 37, 101, 160, 230, 333, 499})
        if (f == frame) return true;
    return false;
}

// Kept out of line: callgrind collects exactly this (--toggle-collect).
__attribute__((noinline)) void drawFrames(const Bench& b, QWidget* view, int first, int frames, const QString& shots)
{
    for (int f = first; f < first + frames; ++f) {
        for (int r = 0; r < b.repliesPerFrame; ++r) b.reply(view, f * b.repliesPerFrame + r);
        b.draw(view);
        QCoreApplication::processEvents();   // the paint the draw asked for
        if (!shots.isEmpty() && isShot(f))
            view->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, QLatin1String(b.name)).arg(f, 3, 10, QLatin1Char('0')));
    }
}

} // namespace

int main(int argc, char** argv)
{
    orbbench::BenchFolders folders;
    QApplication app(argc, argv);
    orbbench::BenchSeam seam(orbisk::MsgBoxResult::OK);
    orbisk::setSeam(&seam);
    orbisk::shared().MagGainScale = orbisk::shared().AccelGainScale = orbisk::shared().GyroGainScale = 2000;

    const Bench benches[] = {bench<ACFrames>("ACInstruments", 1), bench<SelfTestFrames>("SelfTest", 10),
                             bench<NetworkAnglesFrames>("NetworkAngles", 1)};
    const Bench* chosen = &benches[0];
    int frames = 500;
    QString shots;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--shots") == 0 && a + 1 < argc) {
            shots = QString::fromLocal8Bit(argv[++a]);
            QDir().mkpath(shots);
        } else if (std::atoi(argv[a]) > 0) {
            frames = std::atoi(argv[a]);
        } else {
            chosen = nullptr;
            for (const Bench& b : benches)
                if (std::strcmp(argv[a], b.name) == 0) chosen = &b;
            if (!chosen) {
                std::fprintf(stderr, "usage: bench_drawing [ACInstruments|SelfTest|NetworkAngles] [frames] [--shots DIR]\n");
                return 2;
            }
        }
    }

    std::unique_ptr<QWidget> view(chosen->create());
    view->show();
    QCoreApplication::processEvents();
    chosen->begin(view.get());
    // Fills the chart and warms the caches; not measured.
    drawFrames(*chosen, view.get(), 0, 1, shots);
    const double cpu0 = orbbench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    drawFrames(*chosen, view.get(), 1, frames, shots);
    const double cpu = orbbench::cpuSeconds() - cpu0;
    std::printf("%s: %d frames of %d repl%s, %dx%d window, %.0f us CPU a frame (%.0f us wall)\n", chosen->name, frames,
                chosen->repliesPerFrame, chosen->repliesPerFrame == 1 ? "y" : "ies", view->width(), view->height(),
                1e6 * cpu / frames, 1e3 * wall.elapsed() / frames);
    orbisk::setSeam(nullptr);
    return 0;
}
