// The quaternions, orientation matrix and sensor-bits views against the
// emulator playing nodes 1 and 4.
#include "common/shell/shared_state.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/views/network_angles.h"
#include "orbnet/views/network_matrices.h"
#include "orbnet/views/network_quaternions.h"
#include "orbnet/views/network_sensor_bits.h"
#include "orbnet/views/network_vectors.h"
#include "orbnet/views/quat_vectors.h"
#include "orbnet/views/register_network_views.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/timer.h"
#include "tests/orbnet/views/network_view_test.h"
#include "tests/common/support/view_test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using orbisk::shared;
using orbnet::network;
using viewtest::dataRows;
using namespace orbnet;

namespace {

class NetworkOrientationTest : public viewtest::NetworkViewTest {
protected:
    // Each row's node parts (after the elapsed time), `fields` numbers each:
    // node 1's, then node 4's.
    static void expectNodeParts(const QStringList& rows, const QString& node1, const QString& node4, int fields)
    {
        ASSERT_FALSE(rows.isEmpty());
        for (const QString& r : rows) {
            const int time = r.indexOf(',');
            ASSERT_EQ(r.split(',').size(), 1 + 2 * fields) << r.toStdString();
            EXPECT_EQ(r.mid(time), node1 + node4) << r.toStdString();
        }
    }

};

TEST_F(NetworkOrientationTest, QuaternionsShowTheSelectedNodeAndSaveBothNodesParts)
{
    control("words 0x05 0x2000 0 0 0xE000\nwords 0x04 0x16A1 0 0 0\nticks 4660\n"
            "words 4:0x05 0 0x2000 0xF000 0x0800\nticks 4:77\n");
    auto* v = open<orbnet::NetworkQuaternions>();
    const QString path = save(v, "quaternions.csv");
    const int from = requestOrder().size();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3; }));
    v->flushDisplay();   // the display follows at its own pace
    EXPECT_EQ(v->txtGyroHeader->text(), "5");
    EXPECT_EQ(v->txtGyroQuat0->text(), "1");
    EXPECT_EQ(v->txtGyroQuat3->text(), "-1");
    EXPECT_EQ(v->txtGyroCS->text(), "4665");
    EXPECT_TRUE(v->LEDGyro->Value());
    v->mnuSampleGyro_Click();
    expectNodeParts(dataRows(path), ",1,0,0,-1,4660", ",0,1,-.5,.25,77", 5);
    const QStringList sent = sentSince(from);
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.mid(0, 2), (QStringList{"51", "54"}));
    for (QLineEdit* b : v->modeBoxes(0)) EXPECT_TRUE(b->text().isEmpty());

    // Instantaneous: asked with 0x40 + address, shown in its own group only.
    const int from2 = requestOrder().size();
    v->mnuSampleInstant_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->txtInstantQuat0->text() == "0.7072"; }));
    EXPECT_TRUE(v->txtGyroQuat0->text().isEmpty());
    EXPECT_EQ(v->txtInstantHeader->text(), "4");
    v->mnuSampleInstant_Click();
    EXPECT_EQ(sentSince(from2, '5').mid(0, 2), (QStringList{"41", "44"}));
}

TEST_F(NetworkOrientationTest, MatrixRowsHoldTheElementsInWireOrderAndASingularMatrixIsAskedAgain)
{
    control("words 0x0A 0 0x2000 0 0xE000 0 0 0 0 0x2000\nwords 0x0B 0x4000 0 0 0 0x4000 0 0 0 0x4000\n"
            "ticks 52\nwords 4:0x0A 0x2000 0 0 0 0 0x2000 0 0xE000 0\nticks 4:53\n");
    auto* v = open<orbnet::NetworkMatrices>();
    const QString path = save(v, "matrix.csv");
    const int from = requestOrder().size();
    v->mnuSampleInstant_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 3; }));
    v->flushDisplay();   // the display follows at its own pace
    EXPECT_EQ(v->txtInstantHeader->text(), "10");
    EXPECT_EQ(v->txtInstant21->text(), "1");
    EXPECT_EQ(v->txtInstant12->text(), "-1");
    EXPECT_EQ(v->txtInstant33->text(), "1");
    EXPECT_EQ(v->txtInstant11->text(), "0");
    v->mnuSampleInstant_Click();
    // Node 4's matrix turns about x: its own elements and ticks.
    expectNodeParts(dataRows(path), ",0,1,0,-1,0,0,0,0,1,52", ",1,0,0,0,0,1,0,-1,0,53", 10);
    EXPECT_EQ(sentSince(from).mid(0, 2), (QStringList{"A1", "A4"}));

    // Diagonal words of 0x4000: D = 8, shown as 0.25.
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return v->txtGyro22->text() == "0.25"; }));
    v->mnuSampleGyro_Click();

    // A singular matrix (every node's): the light goes off, node 1 is asked
    // again and again, nothing is shown and no row is written.
    control("words 0x0B 0 0 0 0 0 0 0 0 0\n");
    const int rows = dataRows(path).size();
    const int from2 = requestOrder().size();
    v->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from2).size() >= 4; }));
    EXPECT_FALSE(v->LEDGyro->Value());
    EXPECT_TRUE(v->txtGyro11->text().isEmpty());
    const QStringList sent = sentSince(from2);
    v->mnuSampleGyro_Click();
    EXPECT_EQ(sent.mid(0, 4), (QStringList{"B1", "B1", "B1", "B1"})) << sent.join(' ').toStdString();
    EXPECT_EQ(dataRows(path).size(), rows);
}

TEST_F(NetworkOrientationTest, SensorBitsShowTheSelectedNodesCountsOnBoxesAndSlides)
{
    control("words 0x01 1 2 3 4 5 6 7 8 65535\nticks 9\nwords 4:0x01 11 12 13 14 15 16 17 18 19\nticks 4:10\n");
    auto* v = open<orbnet::NetworkSensorBits>();
    EXPECT_EQ(v->MSComm2, nullptr);
    EXPECT_EQ(v->mnuCaptureBias, nullptr);
    EXPECT_EQ(v->fraBias, nullptr);
    const QString path = save(v, "bits.csv");
    const int from = requestOrder().size();
    v->mnuSample_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return dataRows(path).size() >= 2; }));
    v->flushDisplay();   // the display follows at its own pace
    EXPECT_EQ(v->txtHeader->text(), "1");
    EXPECT_EQ(v->txtRawAngRate3->text(), "65535");
    EXPECT_DOUBLE_EQ(v->SlideAR3->Value(), 65535);
    EXPECT_DOUBLE_EQ(v->SlideMag2->Value(), 2);
    EXPECT_TRUE(v->LED->Value());
    v->mnuSample_Click();
    expectNodeParts(dataRows(path), ",1,2,3,4,5,6,7,8,65535,9", ",11,12,13,14,15,16,17,18,19,10", 10);
    EXPECT_EQ(sentSince(from).mid(0, 2), (QStringList{"11", "14"}));
    for (CWSlide* s : v->slides()) EXPECT_DOUBLE_EQ(s->Value(), 0);
    EXPECT_TRUE(v->txtCS->text().isEmpty());
}

// Counts the times a widget is shown, however briefly.
class ShowCount : public QObject {
public:
    explicit ShowCount(QWidget* w) { w->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ShowToParent) ++shows;
        return false;
    }
};

// From the emulator's log: the times of the first request node 4 left
// unanswered and of the request after it, and that request's command byte.
struct Restart {
    double silent = -1, next = -1;
    QString code;
};
Restart firstRestart(const QString& log)
{
    Restart r;
    double lastRx = -1;
    QString lastCode;
    for (const QString& line : log.split('\n')) {
        const QStringList parts = line.split(' ');
        if (parts.size() < 3) continue;
        if (parts[1] == "rx") {
            if (r.silent >= 0) {
                r.next = parts[0].toDouble();
                r.code = parts[2];
                return r;
            }
            lastRx = parts[0].toDouble();
            lastCode = parts[2];
        } else if (line.contains(" note no reply: node 4") && lastCode == "14") {
            r.silent = lastRx;
        }
    }
    return r;
}

// The watchdog ticks every second and restarts the pass after more than a
// whole second of silence: within three seconds of the last reply, as the
// emulator's log shows. The warning shows from the restart until node 1
// answers, a moment, so its showing is counted rather than looked for; the
// pass resumes when node 4 answers again.
TEST_F(NetworkOrientationTest, SensorBitsRestartWithinThreeSecondsOfSilence)
{
    auto* v = open<orbnet::NetworkSensorBits>();
    EXPECT_EQ(v->TimerSampling->Interval(), 1000);
    ShowCount warning(v->lblWarning);
    v->mnuSample_Click();
    ASSERT_TRUE(waitRequests("14", requests("14"), 2));
    const int logFrom = simLog().size();
    control("fault 4:none\n");
    ASSERT_TRUE(orbtest::waitUntil([&] { return warning.shows > 0; }));
    EXPECT_TRUE(v->mnuSample->isChecked());
    Restart restart;
    ASSERT_TRUE(orbtest::waitUntil([&] { return (restart = firstRestart(simLog().mid(logFrom))).next >= 0; }));
    EXPECT_EQ(restart.code, "11");
    // More than a second, and at most three; a tenth and half a second
    // spare for the log's own delays and a busy machine's timers.
    EXPECT_GT(restart.next - restart.silent, 0.9);
    EXPECT_LT(restart.next - restart.silent, 3.5);
    const int from = requestOrder().size();
    control("");
    ASSERT_TRUE(orbtest::waitUntil([&] { return sentSince(from).contains("14"); }));
    EXPECT_TRUE(orbtest::waitUntil([&] { return v->lblWarning->isHidden(); }));
    v->mnuSample_Click();
}

// Each view's watchdogs at the intervals of its kind: 5000 ms for both modes
// but the Vectors view's instantaneous 3000 ms, 3000 ms for an idle capture,
// a second for Sensor Bits; each runs only while its state does.
TEST_F(NetworkOrientationTest, EveryViewsWatchdogsRunAtTheirOwnIntervals)
{
    const struct {
        orbnet::NetworkView* (*make)();
        int gyro, instant, one, bias;   // -1: the view has no such timer
    } cases[] = {
        {[]() -> orbnet::NetworkView* { return new orbnet::NetworkAngles; }, 5000, 5000, -1, 3000},
        {[]() -> orbnet::NetworkView* { return new orbnet::NetworkVectors; }, 5000, 3000, -1, 3000},
        {[]() -> orbnet::NetworkView* { return new orbnet::NetworkQuaternions; }, 5000, 5000, -1, 3000},
        {[]() -> orbnet::NetworkView* { return new orbnet::NetworkMatrices; }, 5000, 5000, -1, 3000},
        {[]() -> orbnet::NetworkView* { return new orbnet::NetworkSensorBits; }, -1, -1, 1000, -1},
        {[]() -> orbnet::NetworkView* { return new orbnet::QuatVectors; }, -1, -1, 5000, 3000},
    };
    const auto interval = [](orbisk::Timer* t) { return t ? t->Interval() : -1; };
    // Gain scales that convert, so the vectors views stay silent.
    for (auto* t : {&network().Nodes.MagGainScales, &network().Nodes.AccelGainScales,
                    &network().Nodes.GyroGainScales})
        (*t)[1] = (*t)[4] = 1000;
    for (const auto& c : cases) {
        orbnet::NetworkView* v = c.make();
        views << v;
        SCOPED_TRACE(v->windowTitle().toStdString());
        EXPECT_EQ(interval(v->TimerSamplingGyro), c.gyro);
        EXPECT_EQ(interval(v->TimerSamplingInstant), c.instant);
        EXPECT_EQ(interval(v->TimerSampling), c.one);
        EXPECT_EQ(interval(v->TimerSamplingBias), c.bias);
        for (int m = 0; m < v->modeCount(); ++m) {
            EXPECT_FALSE(v->modeTimer(m)->Enabled());
            v->sampleClick(m);
            EXPECT_TRUE(v->modeTimer(m)->Enabled()) << m;
            ASSERT_TRUE(orbtest::waitUntil([&] { return v->greenNode() != 0; })) << m;
            v->sampleClick(m);
            EXPECT_FALSE(v->modeTimer(m)->Enabled()) << m;
        }
        if (v->TimerSamplingBias) {
            control("fault 4:none@6\n");
            v->mnuCaptureBias_Click();
            EXPECT_TRUE(v->TimerSamplingBias->Enabled());
            v->mnuCaptureBias_Click();
            EXPECT_FALSE(v->TimerSamplingBias->Enabled());
            control("");
        }
        v->mnuReturn_Click();
    }
}

TEST_F(NetworkOrientationTest, DisplayItemsOpenOneWindowEach)
{
    NetworkMain main;
    registerNetworkViewWindows(main);
    const struct {
        QAction* NetworkMain::*item;
        const char* title;
    } items[] = {
        {&NetworkMain::mnuQuaternions, "Quaternions"},
        {&NetworkMain::mnuOrientationMatrix, "Orientation Matrix"},
        {&NetworkMain::mnuSensorBits, "Sensor Bits"},
    };
    for (const auto& item : items) {
        (main.*item.item)->trigger();
        (main.*item.item)->trigger();
        QList<orbnet::NetworkView*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = qobject_cast<orbnet::NetworkView*>(w); view && view->windowTitle() == item.title)
                found << view;
        ASSERT_EQ(found.size(), 1) << item.title;
        views << found[0];
    }
}

} // namespace
