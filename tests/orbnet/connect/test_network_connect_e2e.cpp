// orbnet's Connect window against the network emulator, with only the
// emulator's port (COM1) in the port folder, so each search costs the waits
// of COM1's scans alone. Every test prints its search time beside the sum of
// the waits it planned.
#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "orbnet/connect/network_connect.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/detection.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/temperature/network_temperature.h"
#include "orbnet/views/network_angles.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/clock.h"
#include "platform/qt/mscomm.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/view_test_support.h"
#include "tests/support/orbsim_process.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using orbisk::shared;
using orbnet::network;
using namespace orbnet;

namespace {

const char* const kNotDetected =
    "A Orbisk RS-485 network has NOT been detected!\r\n"
    "Insure your hardware is properly configured and try again.";

class NetworkConnectE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbnet::resetNetwork();
        env.makeFolders();
        shared().CurrentCommPort = 3;
        shared().CurrentCommSettings = "38400,n,8,1";
    }
    void TearDown() override
    {
        if (HasFailure()) std::printf("%s\n", orbtest::readFile(logPath()).c_str());
        form.reset();
        sim.stop();
        orbnet::resetNetwork();
    }

    void startNetwork(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--log", logPath()});
        ASSERT_TRUE(sim.start(env.portsDir(), 1, all)) << sim.error();
    }
    // Opens the window and runs Auto Detect; prints its time beside the
    // planned waits.
    void detect(const char* what, int plannedMs)
    {
        form = std::make_unique<NetworkConnect>(&main);
        form->show();
        QElapsedTimer timer;
        timer.start();
        form->cmdAutoDetect->click();
        elapsedMs = timer.elapsed();
        std::printf("%s: search %lld ms, planned waits %d ms (%+.1f%%)\n", what,
                    static_cast<long long>(elapsedMs), plannedMs,
                    100.0 * double(elapsedMs - plannedMs) / double(plannedMs ? plannedMs : 1));
        EXPECT_GE(elapsedMs, plannedMs);
        EXPECT_LT(elapsedMs, plannedMs + 60000);
    }
    std::vector<int> ticked() const
    {
        std::vector<int> t;
        for (int a = 1; a <= 15; ++a)
            if (form->Check1[std::size_t(a)]->isChecked()) t.push_back(a);
        return t;
    }

    std::string logPath() const { return env.config().toStdString() + "/orbsim.log"; }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::OrbsimProcess sim;
    NetworkMain main;
    std::unique_ptr<NetworkConnect> form;
    qint64 elapsedMs = 0;
};

// Waits of a failed scan that read `words` of the four further words of a
// node at address a before it stopped.
int failedScanMs(int address, int words)
{
    return (address - 1) * orbnet::PresenceWaitMs + orbnet::PresenceWaitMs + words * 2 * orbnet::WordWaitMs;
}

TEST_F(NetworkConnectE2E, ThreeNodesAt38400FoundAndTakenByOk)
{
    startNetwork({"--network", "12,2,9", "--baud", "38400", "--node-set", "9:130=3100"});
    detect("3 nodes", orbnet::ScanWaitMilliseconds(0) + orbnet::ScanWaitMilliseconds(3));

    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network found on Comm 1 at Baud Rate 38400!"});
    EXPECT_EQ(ticked(), (std::vector<int>{2, 9, 12}));
    EXPECT_EQ(form->lblSerialNumber[9]->text(), "2109");   // 2100 + address
    EXPECT_EQ(form->lblSerialNumber[1]->text(), "-----");
    EXPECT_EQ(form->txtBaudRate->text(), "38400,m,8,1");
    EXPECT_FALSE(form->MSComm1->PortOpen());
    EXPECT_FALSE(main.mnuTools->isEnabled());

    form->cmdOK->click();
    EXPECT_EQ(network().ActiveNodes.addresses(), (std::vector<std::int16_t>{2, 9, 12}));
    EXPECT_EQ(network().Nodes.SerialNumbers[12], 2112);
    EXPECT_EQ(network().Nodes.GyroGainScales[9], 3100);
    EXPECT_EQ(network().Nodes.AccelGainScales[9], 8500);
    EXPECT_EQ(network().Nodes.MagGainScales[12], 2000);
    EXPECT_EQ(shared().CurrentCommPort, 1);
    EXPECT_EQ(shared().CurrentCommSettings, "38400,m,8,1");
    EXPECT_EQ(env.setting("CurrentCommPort"), "1");
    EXPECT_EQ(env.setting("CurrentCommSettings"), "38400,m,8,1");
    EXPECT_TRUE(main.mnuTools->isEnabled());
    EXPECT_TRUE(main.mnuDisplay->isEnabled());
    EXPECT_EQ(seam.prompts().size(), 1);
}

// Three rates on one line: node 4 (19200) gives its serial number but not its
// firmware word, node 3 (38400) a serial number above 32767, node 9 (115200)
// is sound. The first two rates fail and leave none of their nodes behind.
TEST_F(NetworkConnectE2E, FailedRatesLeaveNoPhantoms)
{
    startNetwork({"--network", "4,3,9", "--node-set", "4:44=129", "--node-set", "3:44=64", "--node-set",
                  "9:44=21", "--node-set", "3:134=40000", "--fault", "4:none@8/198"});
    const int planned = failedScanMs(4, 1) + failedScanMs(3, 4) + orbnet::ScanWaitMilliseconds(1);
    detect("failed rates, then 1 node", planned);

    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network found on Comm 1 at Baud Rate 115200!"});
    EXPECT_EQ(ticked(), (std::vector<int>{9}));
    EXPECT_EQ(form->lblSerialNumber[3]->text(), "-----");
    EXPECT_EQ(form->lblSerialNumber[4]->text(), "-----");
    EXPECT_EQ(form->detection().Tables().SerialNumbers[4], 0);
    EXPECT_EQ(form->detection().Tables().GyroGainScales[3], 0);

    form->cmdOK->click();
    EXPECT_EQ(network().ActiveNodes.addresses(), (std::vector<std::int16_t>{9}));
    EXPECT_EQ(shared().CurrentCommSettings, "115200,m,8,1");
}

TEST_F(NetworkConnectE2E, LoneNodeWithSerial0xFFFFIsFoundButNotListed)
{
    startNetwork({"--network", "5", "--baud", "38400", "--node-set", "5:134=0xFFFF"});
    detect("1 node, serial 0xFFFF", orbnet::ScanWaitMilliseconds(0) + orbnet::ScanWaitMilliseconds(1));

    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network found on Comm 1 at Baud Rate 38400!"});
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(form->lblSerialNumber[5]->text(), "-----");

    form->cmdOK->click();
    EXPECT_EQ(seam.prompts().last(), kNotDetected);
    EXPECT_EQ(network().ActiveNodes.count(), 0);
    EXPECT_FALSE(main.mnuTools->isEnabled());
    EXPECT_FALSE(main.mnuDisplay->isEnabled());
    EXPECT_EQ(env.setting("CurrentCommSettings", "none"), "none");
}

// A view samples the network: the search cannot open its port and says that
// this program's view holds it, not that nothing is there; the view samples on.
TEST_F(NetworkConnectE2E, APortHeldByTheProgramsOwnSamplingIsToldNotTakenForNoNetwork)
{
    startNetwork({"--network", "2", "--baud", "38400", "--still"});
    network().ActiveNodes = orbnet::NodeList({2});
    shared().CurrentCommPort = 1;
    shared().CurrentCommSettings = "38400,m,8,1";
    shared().CounterFrequency = orbisk::clock().counterFrequency();
    auto* view = new orbnet::NetworkAngles;
    std::unique_ptr<QWidget> ownView(view);
    view->mnuSampleGyro_Click();
    ASSERT_TRUE(view->MSComm1->PortOpen());

    detect("port held by a view", 0);
    EXPECT_EQ(seam.prompts(), QStringList{"Comm 1 is in use by this program's Euler Angles window and was not "
                                          "searched: stop its sampling first, then Auto Detect again."});
    EXPECT_TRUE(view->MSComm1->PortOpen());
    EXPECT_TRUE(view->mnuSampleGyro->isChecked());
    view->mnuSampleGyro_Click();
    EXPECT_TRUE(env.errorLog().isEmpty()) << env.errorLog().toStdString();
}

TEST_F(NetworkConnectE2E, EmptyPortFolderFindsNothing)
{
    main.mnuTools->setEnabled(true);
    main.mnuDisplay->setEnabled(true);
    detect("no port", 0);

    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network not found on Comm 1-16!"});
    EXPECT_EQ(form->txtCommPort->text(), "3");
    EXPECT_EQ(form->txtBaudRate->text(), "38400,n,8,1");

    form->cmdOK->click();
    EXPECT_EQ(seam.prompts().last(), kNotDetected);
    EXPECT_FALSE(main.mnuTools->isEnabled());
    EXPECT_FALSE(main.mnuDisplay->isEnabled());
    EXPECT_EQ(shared().CurrentCommPort, 3);
    EXPECT_TRUE(env.errorLog().isEmpty());
}

} // namespace

namespace {

// The words of the last reply to `code` that `node` sent, from the log.
QList<int> loggedWords(const std::string& log, int code, int node)
{
    const QRegularExpression line(QStringLiteral("^\\S+ tx ((?:[0-9A-F]{2} ?)+)# node (\\d+)"),
                                  QRegularExpression::MultilineOption);
    QList<int> words;
    auto it = line.globalMatch(QString::fromStdString(log));
    while (it.hasNext()) {
        const auto m = it.next();
        const QStringList bytes = m.captured(1).split(' ', Qt::SkipEmptyParts);
        if (m.captured(2).toInt() != node || bytes.isEmpty() || bytes[0].toInt(nullptr, 16) != code) continue;
        words.clear();
        for (int i = 1; i + 1 < bytes.size(); i += 2)
            words << bytes[i].toInt(nullptr, 16) * 256 + bytes[i + 1].toInt(nullptr, 16);
    }
    return words;
}

} // namespace

// A view and Get Temperature open during a re-detection that finds other
// nodes: OK hands them the new list before their next pass, and they poll
// and show the new nodes.
TEST_F(NetworkConnectE2E, OpenWindowsTakeTheNodesOfANewDetection)
{
    startNetwork({"--network", "2,4", "--baud", "38400", "--still"});
    // As an earlier detection left it: nodes 1 and 4.
    network().ActiveNodes = orbnet::NodeList({1, 4});
    shared().CounterFrequency = orbisk::clock().counterFrequency();
    auto* view = new orbnet::NetworkAngles;
    auto* temperature = new NetworkGetTemperature;
    std::unique_ptr<QWidget> ownView(view), ownTemperature(temperature);
    view->Option1[4]->click();
    detect("2 nodes", orbnet::ScanWaitMilliseconds(0) + orbnet::ScanWaitMilliseconds(2));
    form->cmdOK->click();
    ASSERT_EQ(network().ActiveNodes.addresses(), (std::vector<std::int16_t>{2, 4}));

    // The view keeps showing node 4, now at position 2; Get Temperature's
    // first node is gone, so node 2 is chosen.
    EXPECT_FALSE(view->Check1[1]->isEnabled());
    EXPECT_FALSE(view->Check1[1]->isChecked());
    EXPECT_TRUE(view->Check1[2]->isChecked());
    EXPECT_TRUE(view->Option1[2]->isEnabled());
    EXPECT_TRUE(view->Option1[4]->isChecked());
    EXPECT_EQ(view->selectedIndex(), 2);
    EXPECT_FALSE(temperature->Check1[1]->isEnabled());
    EXPECT_TRUE(temperature->Check1[2]->isChecked());
    EXPECT_TRUE(temperature->Option1[2]->isChecked());
    EXPECT_FALSE(temperature->Option1[1]->isChecked());

    view->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return !loggedWords(orbtest::readFile(logPath()), 0x0E, 4).isEmpty(); }));
    const QList<int> node4 = loggedWords(orbtest::readFile(logPath()), 0x0E, 4);
    ASSERT_GE(node4.size(), 3);
    // Pitch, the second word, as the box shows it: one decimal.
    const double pitch = std::nearbyint(qint16(node4[1]) * 360.0 / 65536.0 * 10) / 10;
    EXPECT_TRUE(orbtest::waitUntil([&] { return view->txtGyroPitch->text() == QString::number(pitch); }))
        << view->txtGyroPitch->text().toStdString() << " " << pitch;
    view->mnuSampleGyro_Click();
    EXPECT_NE(loggedWords(orbtest::readFile(logPath()), 0x0E, 2), QList<int>{});

    // 20 degrees plus the address on each node's slide.
    temperature->mnuSample->trigger();
    EXPECT_TRUE(orbtest::waitUntil([&] {
        return temperature->SlideDegreesC[2]->Value() == 22.0 && temperature->SlideDegreesC[4]->Value() == 24.0;
    })) << temperature->SlideDegreesC[2]->Value() << " " << temperature->SlideDegreesC[4]->Value();
    EXPECT_EQ(temperature->SlideDegreesC[1]->Value(), 0.0);
    temperature->mnuSample->trigger();
    EXPECT_TRUE(env.errorLog().isEmpty()) << env.errorLog().toStdString();
}

// A view saving while the network is detected again (its sampling stopped, so
// the search may open the port). The same nodes, same serial numbers, in the
// same order: no box, and the file goes on taking rows. A node whose serial
// number changed: the file's header no longer holds, its saving ends, told.
TEST_F(NetworkConnectE2E, ADetectionOfTheSameNodesLeavesAViewSavingAndAChangedListEndsIt)
{
    const std::vector<std::string> nodes = {"--network", "2,9,12", "--baud", "38400", "--still"};
    const int planned = orbnet::ScanWaitMilliseconds(0) + orbnet::ScanWaitMilliseconds(3);
    startNetwork(nodes);
    detect("3 nodes", planned);
    form->cmdOK->click();
    ASSERT_EQ(network().ActiveNodes.addresses(), (std::vector<std::int16_t>{2, 9, 12}));
    shared().CounterFrequency = orbisk::clock().counterFrequency();
    auto* view = new orbnet::NetworkAngles;
    std::unique_ptr<QWidget> ownView(view);
    const QString path = env.homePath("Data Files/angles.csv");
    seam.saveAs(path);
    view->mnuSave_Click();
    ASSERT_TRUE(view->saving());
    const QByteArray header = viewtest::readFile(path);
    // Samples until the file holds `more` rows beyond `rows`, then stops.
    const auto sample = [&](int rows, int more) {
        view->mnuSampleGyro_Click();
        const bool grew = orbtest::waitUntil([&] { return viewtest::dataRows(path).size() >= rows + more; });
        view->mnuSampleGyro_Click();
        return grew;
    };
    ASSERT_TRUE(sample(0, 2));

    const struct {
        const char* what;
        std::vector<std::string> extra;   // the emulator's options beside `nodes`
        bool changed;
    } detections[] = {
        {"the same nodes again", {}, false},
        {"node 12's serial number changed", {"--node-set", "12:134=4321"}, true},
    };
    for (const auto& d : detections) {
        SCOPED_TRACE(d.what);
        sim.stop();
        std::vector<std::string> args = nodes;
        args.insert(args.end(), d.extra.begin(), d.extra.end());
        startNetwork(args);
        seam.clear();
        detect(d.what, planned);
        form->cmdOK->click();
        orbtest::runEventLoop(100);
        const QStringList found{"Orbisk RS-485 Network found on Comm 1 at Baud Rate 38400!"};
        const QStringList told{QStringLiteral("The network's nodes changed: saving to %1 has ended. "
                                              "Choose Save to start a new file.")
                                   .arg(path)};
        EXPECT_EQ(seam.prompts(), d.changed ? found + told : found);
        EXPECT_EQ(view->saving(), !d.changed);
        EXPECT_EQ(view->mnuSave->isChecked(), !d.changed);

        const int rows = viewtest::dataRows(path).size();
        if (d.changed) {
            // The view samples on, and the file takes no more rows.
            const int from = int(orbtest::readFile(logPath()).size());
            view->mnuSampleGyro_Click();
            ASSERT_TRUE(orbtest::waitUntil(
                [&] { return !loggedWords(orbtest::readFile(logPath()).substr(std::size_t(from)), 0x0E, 12).isEmpty(); }));
            view->mnuSampleGyro_Click();
            EXPECT_EQ(viewtest::dataRows(path).size(), rows);
        } else {
            EXPECT_TRUE(sample(rows, 2)) << rows;
        }
        // One header, every row whole: time, three nodes of pitch, yaw, roll
        // and ticks.
        const QByteArray now = viewtest::readFile(path);
        EXPECT_TRUE(now.startsWith(header));
        for (const QString& r : viewtest::dataRows(path)) EXPECT_EQ(r.split(',').size(), 13) << r.toStdString();
    }
    EXPECT_TRUE(env.errorLog().isEmpty()) << env.errorLog().toStdString();
}
