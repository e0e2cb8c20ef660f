// What the sampling loop of both programs takes for the sensor's silence and
// what it shows of it, against the emulator: orbdesk's Vectors view and
// orbnet's Euler Angles and Get Temperature windows.
//
// - A box the user reads for a while (the window's own row box, or another
//   window's refused start) is no silence of the sensor: the run goes on
//   after it and its file's time column keeps counting.
// - The reply that waited in the port under that box holds the sample from
//   before it: the first row after the box holds a sample taken after it.
// - A window that no longer samples shows no warning: a stop by the user
//   and a new detection take it away.
#include "common/shell/shared_state.h"
#include "orbdesk/views/angles.h"
#include "orbdesk/views/vectors.h"
#include "orbnet/node_boxes.h"
#include "orbnet/temperature/network_temperature.h"
#include "orbnet/views/network_angles.h"
#include "orbnet/views/network_vectors.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/timer.h"
#include "tests/orbdesk/views/sim_view_test.h"
#include "tests/common/support/view_test_support.h"
#include "tests/orbnet/views/network_view_test.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace orbdesk;

using viewtest::dataRows;
using viewtest::rowTimes;

namespace {

// The two boxes a saving window meets while it samples.
enum class Box { OwnRow, OtherWindowsStart };

const struct BoxCase {
    Box box;
    const char* name;
    int readSeconds;   // how long the user reads it
} boxCases[] = {
    {Box::OwnRow, "its own box: a row that cannot be written", 10},
    {Box::OtherWindowsStart, "another window's box: its start refused on the held port", 3},
};

// The saving window's data file and watchdog, and the other window's start.
struct Windows {
    QString path;
    std::function<void()> tick;
    std::function<bool()> warned;
    std::function<void()> refusedStart;   // refused: the port is held
};

// The saving window samples (its wall clock stopped at `clock`), then a box
// stays open while the user reads it: replies come under it, the wall clock
// moves on by the case's seconds, the saving window's watchdog ticks. Once
// the box is answered (Retry) and the watchdog ticks again, the run goes on
// without a restart: more rows, none of them with a time below the last
// time before the box.
void readABoxWhileSaving(const BoxCase& c, orbtest::ScriptedSeam& seam, orbtest::FakeClock& clock,
                         const Windows& w)
{
    // Long enough that a time column starting again would show.
    ASSERT_TRUE(orbtest::waitUntil(
        [&] { return !dataRows(w.path).isEmpty() && rowTimes(dataRows(w.path)).last() >= 0.5; }, 10000));
    // The row box: the file's folder is away until the box is open.
    const QString folder = QFileInfo(w.path).absolutePath();
    const QString away = folder + QStringLiteral("-away");
    bool read = false;
    seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
        if (read) return;
        read = true;
        if (c.box == Box::OwnRow) {
            EXPECT_TRUE(QDir().rename(away, folder));
        }
        orbtest::runEventLoop(200);   // a real box's own event loop
        clock.wallTime = clock.wallTime.addSecs(c.readSeconds);
        w.tick();
    };
    const double last = rowTimes(dataRows(w.path)).last();
    if (c.box == Box::OwnRow) {
        ASSERT_TRUE(QDir().rename(folder, away));
        ASSERT_TRUE(orbtest::waitUntil([&] { return read && seam.openBoxes() == 0; }, 10000));
    } else {
        w.refusedStart();
        ASSERT_TRUE(read);
    }
    w.tick();
    EXPECT_FALSE(w.warned());
    const int closed = dataRows(w.path).size();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(w.path).size() >= closed + 5; }, 10000))
        << "the run did not go on after the box";
    const QStringList after = dataRows(w.path).mid(closed);
    const QList<double> t = rowTimes(after);
    EXPECT_GE(*std::min_element(t.begin(), t.end()), last)
        << "the time column started again after " << last << ": " << after.join(" | ").toStdString();
    EXPECT_EQ(seam.boxes().size(), 1) << seam.prompts().join('|').toStdString();
}

// Every box case with a saving window and another one, both opened anew by
// `open` (and closed after it); `save` starts the saving window's saving
// into "Data Files/gone" and gives its file.
template <class Saving, class Other, class Save>
void throughEveryBox(orbtest::ScriptedSeam& seam, const QString& gone,
                     const std::function<std::pair<Saving*, Other*>()>& open, const Save& save)
{
    for (const BoxCase& c : boxCases) {
        SCOPED_TRACE(c.name);
        orbtest::FakeClock clock;
        clock.wallTime = QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0));
        const std::pair<Saving*, Other*> windows = open();
        Saving* saving = windows.first;
        Other* other = windows.second;
        ASSERT_TRUE(QDir().mkpath(gone));
        Windows w;
        w.path = save(saving, QStringLiteral("gone/run-%1.csv").arg(int(c.box)));
        w.tick = [&] { saving->TimerSamplingGyro_Timer(); };
        w.warned = [&] { return !saving->lblWarning->isHidden(); };
        w.refusedStart = [&] { other->mnuSampleGyro_Click(); };
        seam.clear();
        saving->mnuSampleGyro_Click();
        readABoxWhileSaving(c, seam, clock, w);
        seam.whileBoxOpen = nullptr;
        if (other->mnuSampleGyro->isChecked()) other->mnuSampleGyro_Click();
        saving->mnuSampleGyro_Click();
        saving->close();
        other->close();
        seam.clear();
    }
}

// A window's run as the warning's tests drive it.
struct WindowRun {
    std::string name;
    std::function<void()> click;     // starts or stops it, as the user does
    std::function<void()> tick;      // its watchdog, made due first
    std::function<bool()> runs;
    std::function<bool()> warned;
};

// With the sensor silent the watchdog warns and starts the run again; then
// `end` (a stop by the user, a new detection) leaves no warning behind.
void warningGoesWith(const WindowRun& run, const char* endName, const std::function<void()>& end)
{
    SCOPED_TRACE(run.name + ", then " + endName);
    run.click();
    ASSERT_TRUE(run.runs());
    run.tick();
    ASSERT_TRUE(run.warned());
    ASSERT_TRUE(run.runs());
    end();
    EXPECT_FALSE(run.warned());
    if (run.runs()) run.click();
    EXPECT_FALSE(run.warned());
}

class LoopSilenceDesk : public viewtest::SimViewTest {
protected:
    void SetUp() override
    {
        SimViewTest::SetUp();
        orbisk::SharedState& s = orbisk::shared();
        s.MagGainScale = s.AccelGainScale = s.GyroGainScale = 2000;
    }
};

TEST_F(LoopSilenceDesk, ReadingABoxRestartsNoRunAndTheTimeColumnGoesOn)
{
    throughEveryBox<Vectors, Angles>(
        seam, dataPath("gone"), [] { return std::make_pair(new Vectors, new Angles); },
        [this](Vectors* v, const QString& name) { return startSaving(v, name); });
}

// As a user met it: Vectors saves, a row cannot be written, and the error
// logger's box stays open for ten seconds of the sensor's ticks. The ticks
// stand still but under the box, where they move on by ten seconds of the
// sensor's calculation cycle, and the program's counter with them.
TEST_F(LoopSilenceDesk, TheFirstRowAfterABoxHoldsASampleTakenAfterIt)
{
    constexpr double TickSeconds = 0.0065536;
    constexpr int TicksBefore = 1000;
    constexpr int BoxTicks = 1526;
    orbtest::FakeClock clock;
    clock.freezeCounter = true;
    clock.counterOffset = 1'000'000'000;
    control("ticks " + std::to_string(TicksBefore) + "\n");
    QPointer<Vectors> v = new Vectors;
    ASSERT_TRUE(QDir().mkpath(dataPath("gone")));
    const QString path = startSaving(v, "gone/box.csv");
    seam.clear();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3; }));

    const QString folder = QFileInfo(path).absolutePath();
    const QString away = folder + QStringLiteral("-away");
    bool read = false;
    seam.whileBoxOpen = [&](const orbtest::ShownBox&) {
        if (read) return;
        read = true;
        // The reply to the request that left before the row waits under the box.
        EXPECT_TRUE(orbtest::waitUntil([&] { return v->loop().port(0)->thresholdWaiting(); }));
        control("ticks " + std::to_string(TicksBefore + BoxTicks) + "\n");
        clock.counterOffset += qint64(BoxTicks * TickSeconds * 1e9);
        EXPECT_TRUE(QDir().rename(away, folder));
    };
    const QStringList before = dataRows(path);
    ASSERT_TRUE(QDir().rename(folder, away));
    ASSERT_TRUE(orbtest::waitUntil(
        [&] { return read && seam.openBoxes() == 0 && dataRows(path).size() > before.size(); }));
    v->mnuSampleGyro_Click();
    seam.whileBoxOpen = nullptr;
    ASSERT_EQ(seam.boxes().size(), 1) << seam.prompts().join('|').toStdString();

    const QString last = before.last();
    const QString first = dataRows(path).at(before.size());
    SCOPED_TRACE("last row before the box: " + last.toStdString() + "; first after: " + first.toStdString());
    const int ticks = first.section(',', -1).toInt();
    EXPECT_EQ(ticks, TicksBefore + BoxTicks) << "a sample from before the box";
    EXPECT_NEAR(rowTimes({first}).first() - rowTimes({last}).first(),
                (ticks - last.section(',', -1).toInt()) * TickSeconds, 0.05)
        << "its time is not its sample's";
    delete v.data();
}

TEST_F(LoopSilenceDesk, AStopByTheUserTakesTheWarningAway)
{
    control("fault none\n");
    QPointer<Vectors> v = new Vectors;
    for (int mode : {0, 1}) {
        WindowRun run{"Vectors mode " + std::to_string(mode), [&, mode] { v->sampleClick(mode); },
                [&, mode] {
                    v->loop().setLastReplyTime(QDateTime());
                    v->watchdogTick(mode);
                },
                [&] { return v->samplingMode() >= 0; }, [&] { return !v->lblWarning->isHidden(); }};
        warningGoesWith(run, "a stop", run.click);
        EXPECT_FALSE(run.runs());
    }
    delete v.data();
    control("");
}

class LoopSilenceNet : public viewtest::NetworkViewTest {
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        control("words 0x0E 0x0800 0x1000 0x2000\n");
    }
};

TEST_F(LoopSilenceNet, ReadingABoxRestartsNoRunAndTheTimeColumnGoesOn)
{
    throughEveryBox<orbnet::NetworkAngles, orbnet::NetworkVectors>(
        seam, dataPath("gone"),
        [this] { return std::make_pair(open<orbnet::NetworkAngles>(), open<orbnet::NetworkVectors>()); },
        [this](orbnet::NetworkAngles* v, const QString& name) { return save(v, name); });
}

// orbnet: a sampling mode, an idle capture and Get Temperature, each ended by
// the user or by a new detection (OK of Connect with the nodes it found).
TEST_F(LoopSilenceNet, AStopByTheUserOrANewDetectionTakesTheWarningAway)
{
    control("fault none\n");
    const auto detection = [] { orbnet::NodeTableSignals::instance().announceNewNodes(); };
    auto* angles = open<orbnet::NetworkAngles>();
    auto temperature = std::make_unique<orbnet::NetworkGetTemperature>();
    auto* t = temperature.get();
    const WindowRun runs[] = {
        {"Euler Angles sampling", [&] { angles->mnuSampleInstant_Click(); },
         [&] {
             angles->loop().setLastReplyTime(QDateTime());
             angles->TimerSamplingInstant_Timer();
         },
         [&] { return angles->samplingMode() >= 0; }, [&] { return !angles->lblWarning->isHidden(); }},
        {"Euler Angles capturing bias", [&] { angles->mnuCaptureBias_Click(); },
         [&] {
             angles->loop().setLastReplyTime(QDateTime());
             angles->TimerSamplingBias_Timer();
         },
         [&] { return angles->mnuCaptureBias->isChecked(); }, [&] { return !angles->lblWarning->isHidden(); }},
        {"Get Temperature", [&] { t->mnuSample_Click(); },
         [&] {
             t->loop().setLastReplyTime(QDateTime());
             t->TimerSampling_Timer();
         },
         [&] { return t->mnuSample->isChecked(); }, [&] { return !t->lblWarning->isHidden(); }},
    };
    for (const WindowRun& run : runs) {
        warningGoesWith(run, "a stop", run.click);
        EXPECT_FALSE(run.runs());
        warningGoesWith(run, "a new detection", detection);
    }
    EXPECT_TRUE(seam.boxes().isEmpty()) << seam.prompts().join('|').toStdString();
    control("words 0x0E 0x0800 0x1000 0x2000\n");
}

} // namespace
