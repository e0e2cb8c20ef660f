// orbnet's Get Temperature window against the network emulator (nodes 2, 5,
// 9 on COM4): every node's temperature on the slide of its address, a bad
// checksum asking the same node again, and a window that keeps its polling
// position and saving to itself.
#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "orbnet/node_boxes.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/temperature/network_temperature.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/mscomm.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <gtest/gtest.h>

using orbisk::shared;
using orbnet::network;
using namespace orbnet;

namespace {

const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);

class NetworkTemperatureE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbnet::resetNetwork();
        network().ActiveNodes = orbnet::NodeList({2, 5, 9});
        shared().CurrentCommSettings = QStringLiteral("38400,m,8,1");
    }
    void TearDown() override
    {
        delete window;
        link.sim.stop();
        orbnet::resetNetwork();
    }
    void open()
    {
        window = new NetworkGetTemperature;
        window->show();
    }
    double slide(int a) const { return window->SlideDegreesC[std::size_t(a)]->Value(); }
    // The first bytes of the requests the emulator took.
    QByteArray asked() const
    {
        QByteArray out;
        for (const QByteArray& r : link.requests()) out.append(r.left(1));
        return out;
    }

    orbtest::SensorLink link;
    NetworkGetTemperature* window = nullptr;
};

// Each node answers its own temperature (20 degrees plus its address), so a
// value on another node's slide shows.
TEST_F(NetworkTemperatureE2E, EveryNodeOnTheSlideOfItsAddressUntilStop)
{
    ASSERT_TRUE(link.start({"--network", "2,5,9"})) << link.sim.error();
    open();
    EXPECT_EQ(window->windowTitle(), "Get Temperature");
    EXPECT_TRUE(window->Check1[5]->isChecked());
    EXPECT_FALSE(window->Check1[4]->isEnabled());
    EXPECT_TRUE(window->Option1[2]->isChecked());
    // Absent addresses look disabled from the start.
    QCheckBox probe;
    probe.setEnabled(false);
    const QColor disabled = probe.palette().color(QPalette::WindowText);
    ASSERT_NE(disabled, kBlack);
    const auto present = [](int a) { return a == 2 || a == 5 || a == 9; };
    for (int a = 1; a <= 15; ++a) EXPECT_EQ(window->nodeColour(a), present(a) ? kBlack : disabled) << a;

    window->mnuSample->trigger();
    EXPECT_TRUE(window->mnuSample->isChecked());
    ASSERT_TRUE(orbtest::waitUntil([&] { return slide(2) == 22.0 && slide(5) == 25.0 && slide(9) == 29.0; }))
        << slide(2) << " " << slide(5) << " " << slide(9);
    EXPECT_EQ(slide(1), 0.0);
    EXPECT_TRUE(window->LED->Value());
    EXPECT_TRUE(window->lblWarning->isHidden());
    // One node green at a time: the one that answered last.
    int green = 0;
    for (int a = 1; a <= 15; ++a) green += window->nodeColour(a) == kGreen;
    EXPECT_EQ(green, 1);
    // The fourth request leaves with node 9's answer; the emulator logs it a
    // moment later.
    ASSERT_TRUE(orbtest::waitUntil([&] { return asked().size() >= 4; })) << asked().toHex().toStdString();
    EXPECT_TRUE(asked().startsWith(QByteArray("\x72\x75\x79\x72", 4))) << asked().toHex().toStdString();

    window->mnuSample->trigger();
    EXPECT_FALSE(window->mnuSample->isChecked());
    EXPECT_FALSE(window->MSComm1->PortOpen());
    EXPECT_FALSE(window->LED->Value());
    // Every caption black, but those of absent addresses keep their
    // disabled look.
    for (int a = 1; a <= 15; ++a) {
        EXPECT_EQ(slide(a), 0.0) << a;
        EXPECT_EQ(window->nodeColour(a), present(a) ? kBlack : disabled) << a;
    }

    window->mnuReturn->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(link.errorLog().isEmpty()) << link.errorLog().toStdString();
}

// Node 5 answers every temperature request with a bad checksum: the light
// goes off, node 5 is asked again and again, node 2's slide and colour stay.
TEST_F(NetworkTemperatureE2E, BadChecksumTurnsTheLightOffAndAsksTheSameNodeAgain)
{
    ASSERT_TRUE(link.start({"--network", "2,5,9", "--words", "7=0x4000", "--fault", "5:checksum@7"}))
        << link.sim.error();
    open();
    // Every reply drawn at once: node 2's answer lights the light before
    // node 5's first one fails.
    window->loop().setDisplayInterval(0);
    bool lightWentOff = false;
    QObject::connect(window->LED, &CWButton::ValueChanged, window, [&](bool lit) {
        if (!lit && window->mnuSample->isChecked()) lightWentOff = true;
    });
    window->mnuSample->trigger();
    ASSERT_TRUE(orbtest::waitUntil([&] { return asked().count('\x75') >= 4; })) << asked().toHex().toStdString();
    window->loop().flushDisplay();   // the slides follow at the display's pace
    EXPECT_TRUE(lightWentOff);
    EXPECT_FALSE(window->LED->Value());
    EXPECT_EQ(slide(2), 75.0);
    EXPECT_EQ(slide(5), 0.0);
    EXPECT_EQ(window->nodeColour(2), kGreen);
    EXPECT_EQ(window->nodeColour(5), kBlack);
    window->mnuSample->trigger();

    const QByteArray requests = asked();
    EXPECT_TRUE(requests.startsWith(QByteArray("\x72\x75\x75\x75\x75", 5))) << requests.toHex().toStdString();
    EXPECT_FALSE(requests.contains('\x79'));
    EXPECT_TRUE(link.errorLog().isEmpty()) << link.errorLog().toStdString();
}

// A silent node holds up every pass: the warning comes with the first
// restart and stays through the replies of the node before it, which come
// a few milliseconds after each restart, until the user stops.
TEST_F(NetworkTemperatureE2E, ASilentNodeKeepsTheWarningShownUntilStop)
{
    ASSERT_TRUE(link.start({"--network", "2,5,9", "--fault", "5:none"})) << link.sim.error();
    open();
    window->mnuSample->trigger();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !window->lblWarning->isHidden(); }, 20000));
    int checks = 0, hiddenAt = 0;
    const int node2 = asked().count('\x72');
    // Two more restarts, each answered by node 2.
    ASSERT_TRUE(orbtest::waitUntil(
        [&] {
            ++checks;
            if (!hiddenAt && window->lblWarning->isHidden()) hiddenAt = checks;
            return asked().count('\x72') >= node2 + 2;
        },
        30000))
        << asked().toHex().toStdString();
    EXPECT_EQ(hiddenAt, 0) << "hidden at check " << hiddenAt << " of " << checks;
    EXPECT_FALSE(asked().contains('\x79')) << "a pass got past the silent node";
    window->mnuSample->trigger();
    EXPECT_TRUE(window->lblWarning->isHidden());
}

// Replies come faster than the eye (the display waits a minute unless the test
// draws it): the node marks and the light move with the display, not with
// every reply; a checksum failure puts the light out at once; a stop resets
// them at once and leaves nothing of its run to a later draw or run.
TEST_F(NetworkTemperatureE2E, MarksAndLightFollowTheDisplayAndAStopLeavesNothingOfItsRun)
{
    // Every second answer of node 5 fails its checksum.
    ASSERT_TRUE(link.start({"--network", "2,5,9", "--fault", "5:checksum:2"})) << link.sim.error();
    open();
    window->loop().setDisplayInterval(60000);
    bool drawing = false, litByReply = false, outByReply = false;
    QObject::connect(window->LED, &CWButton::ValueChanged, window, [&](bool lit) {
        if (drawing || !window->mnuSample->isChecked()) return;
        (lit ? litByReply : outByReply) = true;
    });
    const auto draw = [&] {
        drawing = true;
        window->loop().flushDisplay();
        drawing = false;
    };
    const auto greens = [&] {
        QList<int> g;
        for (int a = 1; a <= 15; ++a)
            if (window->nodeColour(a) == kGreen) g << a;
        return g;
    };
    const auto show = [](const QList<int>& g) {
        QStringList t;
        for (int a : g) t << QString::number(a);
        return ("green: " + t.join(' ')).toStdString();
    };
    // The node before the one asked now: the last good answer.
    const auto lastAnswered = [&] {
        const orbnet::NodeList& n = network().ActiveNodes;
        const int p = window->pollIndex();
        return int(n.at(p == 1 ? n.count() : p - 1));
    };

    window->mnuSample->trigger();
    ASSERT_TRUE(orbtest::waitUntil([&] { return asked().count('\x79') >= 3; })) << asked().toHex().toStdString();
    EXPECT_TRUE(greens().isEmpty()) << "marked before the display: " << show(greens());
    EXPECT_FALSE(window->LED->Value());
    EXPECT_EQ(slide(9), 0.0);

    draw();
    const int first = lastAnswered();
    EXPECT_EQ(greens(), QList<int>{first}) << show(greens());
    EXPECT_EQ(slide(9), 29.0);
    // The mark moves to the next node that answered; the one before goes black.
    ASSERT_TRUE(orbtest::waitUntil([&] { return lastAnswered() != first; }));
    draw();
    EXPECT_EQ(greens(), QList<int>{lastAnswered()}) << show(greens()) << " first " << first;

    // Lit only by a draw, put out by node 5's bad answer without one.
    EXPECT_TRUE(orbtest::waitUntil(
        [&] {
            draw();
            return outByReply;
        },
        5000));
    EXPECT_FALSE(litByReply);

    // A reply waits to be drawn when the stop comes.
    const int drawn = lastAnswered();
    draw();
    ASSERT_TRUE(orbtest::waitUntil([&] { return lastAnswered() != drawn; }));
    window->mnuSample->trigger();
    draw();
    EXPECT_TRUE(greens().isEmpty()) << "after the stop: " << show(greens());
    EXPECT_FALSE(window->LED->Value());
    EXPECT_EQ(slide(9), 0.0);

    // The node green before the stop, alone in a new detection, is marked
    // green again by the next run's first draw.
    network().ActiveNodes = orbnet::NodeList({std::int16_t(drawn)});
    orbnet::NodeTableSignals::instance().announceNewNodes();
    // One request of the run before may be logged late; two answers of the
    // new run hold a good one.
    const int before = asked().count(char(0x70 + drawn));
    window->mnuSample->trigger();
    ASSERT_TRUE(orbtest::waitUntil([&] { return asked().count(char(0x70 + drawn)) >= before + 4; }))
        << asked().toHex().toStdString();
    draw();
    EXPECT_EQ(greens(), QList<int>{drawn}) << show(greens());
    window->mnuSample->trigger();
    EXPECT_TRUE(greens().isEmpty()) << show(greens());
    EXPECT_TRUE(link.errorLog().isEmpty()) << link.errorLog().toStdString();
}

// A new detection while sampling: the boxes follow the new list and the
// polling starts again from its first node, never asking a node that left.
TEST_F(NetworkTemperatureE2E, ANewDetectionWhileSamplingPollsTheNewNodesOnly)
{
    ASSERT_TRUE(link.start({"--network", "2,5,9"})) << link.sim.error();
    open();
    window->mnuSample->trigger();
    ASSERT_TRUE(orbtest::waitUntil([&] { return slide(9) == 29.0; }));
    network().ActiveNodes = orbnet::NodeList({5, 9});
    orbnet::NodeTableSignals::instance().announceNewNodes();
    const int from = asked().size();
    EXPECT_TRUE(window->mnuSample->isChecked());
    EXPECT_FALSE(window->Check1[2]->isEnabled());
    EXPECT_FALSE(window->Option1[2]->isChecked());
    EXPECT_TRUE(window->Option1[5]->isChecked());
    EXPECT_EQ(slide(2), 0.0);
    ASSERT_TRUE(orbtest::waitUntil([&] { return slide(5) == 25.0 && slide(9) == 29.0 && asked().size() >= from + 6; }));
    window->mnuSample->trigger();
    // A request to node 2 that was under way may be logged late; none after it.
    const QByteArray after = asked().mid(from);
    const int last2 = after.lastIndexOf('\x72');
    EXPECT_GE(after.mid(last2 + 1).size(), 4) << after.toHex().toStdString();
    EXPECT_EQ(slide(2), 0.0);
    EXPECT_TRUE(link.errorLog().isEmpty()) << link.errorLog().toStdString();
}

} // namespace
