// orbnet's EEPROM map in the frame against orbsim's network (nodes 1, 3 and
// 15): what it reads and writes on the node of its caption alone, the
// messages, the node tables, the marks of the user's changes, a node address
// beyond the network's limit, the line settings after Return, which
// activations start a read, a write that Devices cannot cut off, Write only
// after a completed read, a failing walk told once, a write cut off by a lost
// line told how far it came, and a node that falls silent ending the read.
#include "orbnet/eeprommap/network_eeprom_map.h"

#include "common/shell/app_profile.h"
#include "common/shell/communication.h"
#include "common/shell/frame.h"
#include "common/shell/shared_state.h"
#include "orbnet/communications.h"
#include "orbnet/devices/devices.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/network_state.h"
#include "platform/controls/cwnumedit.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "common/eeprom/eeprom_field_table.h"
#include "tests/orbdesk/config/lost_line.h"
#include "tests/common/support/frame_moves.h"
#include "tests/orbdesk/dialogs/sensor_link.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using orbisk::EEPROMWalk;
using orbisk::MDIForm1;
using orbisk::shared;
using orbtest::SensorLink;
using namespace orbnet;

namespace {

const char kMark[] = "38400,m,8,1";

// The byte address the map's walk is at; -1 when none runs.
int walkAddress(const NetworkEEPROMmap& map)
{
    const auto* walk = dynamic_cast<const EEPROMWalk*>(map.walk());
    return walk ? walk->currentAddress() : -1;
}

// The link to a network of nodes 1, 3 and 15 (the emulator's other options
// in `extra`) with the node at position `selected` chosen, the frame with
// orbnet's main window.
struct NetworkLink {
    explicit NetworkLink(int selected = 2, std::vector<std::string> extra = {})
    {
        extra.insert(extra.begin(), {"--network", "1,3,15"});
        started = link.start(extra);
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbnet::resetNetwork();
        orbnet::NetworkState& n = orbnet::network();
        n.ActiveNodes = orbnet::NodeList({1, 3, 15});
        n.SelectedIndex = std::int16_t(selected);
        shared().CurrentCommSettings = QString::fromLatin1(kMark);
        // The advanced view: a write sends every word read but the serial
        // number and the firmware version.
        shared().AdvancedMode = true;
        main = new NetworkMain;
        frame.showForm(main);
        frame.show();
        QApplication::setActiveWindow(&frame);
    }

    // A word of a node as the emulator saved it; -1 before it saved any.
    int nodeWord(int node, int byteAddress)
    {
        SensorLink& l = link;
        const std::string base = l.eepromPath;
        l.eepromPath = base + "." + std::to_string(node);
        const int w = l.eepromWord(byteAddress);
        l.eepromPath = base;
        return w;
    }

    // The requests of the log from position `from` on.
    QList<QByteArray> requestsFrom(int from) const { return link.requests().mid(from); }

    SensorLink link;
    bool started = false;
    MDIForm1 frame;
    NetworkMain* main;
};

bool waitForWalk(NetworkEEPROMmap& map, int timeoutMs = 90000)
{
    orbtest::runEventLoop(10);
    return orbtest::waitUntil([&] { return !map.walk()->running(); }, timeoutMs);
}

// The map of the selected node once its first read ended; null when it did
// not open or the read did not end.
QPointer<NetworkEEPROMmap> readMap()
{
    QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
    if (!map || !waitForWalk(*map)) return nullptr;
    return map;
}

// The map is back after a walk that did not complete: Read offered, Write
// as given, the port closed, the pointer and the line settings as before.
void expectBack(const NetworkEEPROMmap& map, bool writeOffered)
{
    EXPECT_TRUE(map.mnuRead->isEnabled());
    EXPECT_EQ(map.mnuWrite->isEnabled(), writeOffered);
    EXPECT_TRUE(map.fraEEPROMAddresses->isEnabled());
    EXPECT_EQ(map.fraPB->title(), "Progress");
    EXPECT_FALSE(map.MSComm1->PortOpen());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int x : b) out.append(char(x));
    return out;
}

// A temperature poll of node 3 on a control of the test: the reply's echo,
// or -1 when no reply of 7 bytes came.
int pollTemperature()
{
    MSComm port;
    Communications::OpenCommPort(port, nullptr);
    if (!port.PortOpen()) return -1;
    Communications::SendRequest(port, 7, 3);
    const bool got = orbtest::waitUntil([&] { return port.InBufferCount() >= 7; }, 5000);
    const QByteArray in = port.Input();
    Communication::CloseCommPort(port, QStringLiteral("test"));
    return got && in.size() == 7 ? quint8(in[0]) : -1;
}

} // namespace

TEST(NetworkEEPROMmapE2E, ReadsAndWritesTheCaptionsNodeOnly)
{
    NetworkLink net;
    ASSERT_TRUE(net.started) << net.link.sim.error();
    orbnet::network().Nodes.GyroGainScales[3] = 1;
    orbnet::network().Nodes.AccelGainScales[3] = 2;
    orbnet::network().Nodes.MagGainScales[3] = 3;
    const int before = net.link.requests().size();

    // Opening it reads the node: every word 2..254 of node 3, in order (a
    // word asked again when its reply came late).
    QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->windowTitle(), "EEPROM Map for Address: 3");
    ASSERT_TRUE(map->walk()->running());
    // The devices window choosing another node meanwhile changes nothing.
    orbnet::network().SelectedIndex = 3;
    ASSERT_TRUE(waitForWalk(*map)) << orbtest::readFile(net.link.sim.logPath()).substr(0, 3000);
    EXPECT_EQ(net.link.seam.prompts(), QStringList{"Read process has completed!"});
    EXPECT_EQ(shared().CurrentCommSettings, kMark);
    QList<QByteArray> asked;
    for (const QByteArray& r : net.requestsFrom(before))
        if (asked.isEmpty() || asked.last() != r) asked << r;
    QList<QByteArray> expected;
    for (int a = 2; a <= 254; a += 2) expected << bytes({0x83, a});
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(map->NumEdit[32]->Value(), 3);
    EXPECT_EQ(map->NumEdit[67]->Value(), 2103); // node 3's serial number

    // A write: every word read within its limits, 254 included, on node 3.
    net.link.seam.clear();
    const QVector<double> read = map->fieldValues();
    const int beforeWrite = net.link.requests().size();
    map->NumEdit[13]->setValue(200);
    map->mnuWrite_Click();
    ASSERT_TRUE(waitForWalk(*map, 30000));
    EXPECT_EQ(net.link.seam.prompts(),
              (QStringList{"Write process has completed!",
                           "BAUD RATE changes will not take effect until 1) the program is exited/re-started "
                           "and 2) the Orbisk is powered-down/re-powered!",
                           "NODE ADDRESS changes require you to exit software and re-connect!"}));
    ASSERT_TRUE(orbtest::waitUntil([&] { return net.nodeWord(3, 26) == 200; }, 5000));
    QList<int> written;
    for (const QByteArray& r : net.requestsFrom(beforeWrite)) {
        ASSERT_EQ(r.size(), 6);
        EXPECT_EQ(quint8(r[0]), 0x93);
        written << quint8(r[2]);
    }
    EXPECT_TRUE(written.contains(254));
    EXPECT_FALSE(written.contains(0));
    EXPECT_FALSE(written.contains(ORB_ADDR_SERIAL_NUMBER));
    EXPECT_FALSE(written.contains(ORB_ADDR_FIRMWARE_VERSION));
    EXPECT_EQ(written.toVector(), map->WriteAddresses());
    // Node 3 holds what was read and the edited word; the other nodes were
    // never written.
    for (int i = 1; i < 128; ++i)
        EXPECT_EQ(net.nodeWord(3, 2 * i), i == 13 ? 200 : int(Communication::SignedToUnsigned(read[i]))) << i;
    EXPECT_EQ(net.nodeWord(1, 26), -1);
    EXPECT_EQ(net.nodeWord(15, 26), -1);
    const orbnet::NodeTables& t = orbnet::network().Nodes;
    EXPECT_EQ(t.GyroGainScales[3], read[65]);
    EXPECT_EQ(t.AccelGainScales[3], read[115]);
    EXPECT_EQ(t.MagGainScales[3], read[116]);
    EXPECT_NE(t.GyroGainScales[3], 1);
    EXPECT_EQ(net.link.env.setting("CurrentCommSettings"), "38400,n,8,1");
    EXPECT_EQ(shared().CurrentCommSettings, kMark);
    EXPECT_TRUE(net.link.errorLog().isEmpty()) << net.link.errorLog().toStdString();
    map->mnuReturn_Click();
}

// Show Min or Show Max (their items hidden in orbnet, the handlers shared)
// after a read, then Write: only the words the view lets the user edit go
// out, with the shown limits; the node keeps its serial number (134) and
// firmware version (198).
TEST(NetworkEEPROMmapE2E, ShowMinOrMaxThenWriteKeepsTheWordsTheViewDoesNotLetTheUserEdit)
{
    const struct {
        bool advanced;
        bool max;
    } cases[] = {{false, false}, {true, true}};
    const orbisk::EEPROMFieldTable table(orbisk::EEPROMVariant::Network);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.advanced ? "advanced, " : "standard, ") + (c.max ? "Show Max" : "Show Min"));
        NetworkLink net;
        ASSERT_TRUE(net.started) << net.link.sim.error();
        shared().AdvancedMode = c.advanced;
        QPointer<NetworkEEPROMmap> map = readMap();
        ASSERT_TRUE(map);
        const QVector<double> read = map->fieldValues();
        ASSERT_EQ(read[67], 2103);
        if (c.max) map->mnuShowMax_Click();
        else map->mnuShowMin_Click();
        const int from = net.link.requests().size();
        map->mnuWrite_Click();
        ASSERT_TRUE(waitForWalk(*map, 30000));
        EXPECT_EQ(net.link.seam.prompts().value(1), "Write process has completed!");

        QVector<int> expected;
        for (int i = 1; i < 128; ++i)
            if (table.editable(i, c.advanced)) expected << 2 * i;
        ASSERT_TRUE(orbtest::waitUntil([&] { return net.requestsFrom(from).size() == expected.size(); }, 10000));
        QVector<int> sent;
        for (const QByteArray& r : net.requestsFrom(from)) sent << quint8(r[2]);
        EXPECT_FALSE(sent.contains(ORB_ADDR_SERIAL_NUMBER));
        EXPECT_FALSE(sent.contains(ORB_ADDR_FIRMWARE_VERSION));
        EXPECT_EQ(sent, expected);
        const int shown13 = c.max ? table.maximum(13) : table.minimum(13);
        ASSERT_TRUE(orbtest::waitUntil([&] { return net.nodeWord(3, 26) == shown13; }, 5000));
        for (int i = 1; i < 128; ++i) {
            const double shown = c.max ? table.maximum(i) : table.minimum(i);
            EXPECT_EQ(net.nodeWord(3, 2 * i), int(Communication::SignedToUnsigned(expected.contains(2 * i) ? shown : read[i])))
                << 2 * i;
        }
        EXPECT_EQ(net.nodeWord(3, ORB_ADDR_SERIAL_NUMBER), 2103);
        // The map shows what the node now holds; a read then changes no field.
        for (int i = 1; i < 128; ++i)
            EXPECT_EQ(map->fieldValue(i), orbisk::eepromWordToValue(2 * i, unsigned(net.nodeWord(3, 2 * i)))) << 2 * i;
        const QVector<double> shown = map->fieldValues();
        map->mnuRead_Click();
        ASSERT_TRUE(waitForWalk(*map));
        EXPECT_EQ(map->fieldValues(), shown);
        EXPECT_TRUE(net.link.errorLog().isEmpty()) << net.link.errorLog().toStdString();
        map->mnuReturn_Click();
    }
}

// Typed as a user types: the field turns pink and stays so through a write
// (the mark says what changed since the last Read); the next Read clears it.
TEST(NetworkEEPROMmapE2E, AFieldTheUserChangesIsMarkedUntilTheNextRead)
{
    NetworkLink net;
    ASSERT_TRUE(net.started) << net.link.sim.error();
    shared().AdvancedMode = false;
    QPointer<NetworkEEPROMmap> map = readMap();
    ASSERT_TRUE(map);
    const struct {
        int index;
        const char* typed;
    } fields[] = {{13, "200"}, {64, "7"}};
    for (const auto& f : fields) {
        CWNumEdit* e = map->NumEdit[f.index];
        ASSERT_TRUE(e->isEnabled()) << f.index;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(f.typed));
        QTest::keyClick(e, Qt::Key_Return);
    }
    const auto marked = [&map] {
        QList<int> out;
        for (int i = 0; i < 128; ++i)
            if (map->isMarked(i)) out << i;
        return out;
    };
    EXPECT_EQ(marked(), (QList<int>{13, 64}));

    map->mnuWrite->trigger();
    ASSERT_TRUE(waitForWalk(*map, 30000));
    ASSERT_TRUE(orbtest::waitUntil([&] { return net.nodeWord(3, 26) == 200 && net.nodeWord(3, 128) == 7; }, 5000));
    EXPECT_EQ(marked(), (QList<int>{13, 64}));

    map->mnuRead->trigger();
    ASSERT_TRUE(waitForWalk(*map));
    EXPECT_EQ(marked(), QList<int>());
    EXPECT_EQ(map->fieldValue(13), 200);
    EXPECT_EQ(map->fieldValue(64), 7);
    EXPECT_TRUE(net.link.errorLog().isEmpty()) << net.link.errorLog().toStdString();
    map->mnuReturn_Click();
}

TEST(NetworkEEPROMmapE2E, ANodeAtAddress15KeepsItThroughAReadAndAWrite)
{
    NetworkLink net(3);
    ASSERT_TRUE(net.started) << net.link.sim.error();
    QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->windowTitle(), "EEPROM Map for Address: 15");
    ASSERT_TRUE(waitForWalk(*map));
    EXPECT_EQ(map->NumEdit[32]->Value(), 15);   // shown as read, beyond the network's 14
    const int beforeWrite = net.link.requests().size();
    map->NumEdit[13]->setValue(200);
    map->mnuWrite_Click();
    ASSERT_TRUE(waitForWalk(*map, 30000));
    ASSERT_TRUE(orbtest::waitUntil([&] { return net.nodeWord(15, 26) == 200; }, 5000));
    EXPECT_EQ(net.nodeWord(15, 64), 15);
    EXPECT_EQ(map->NumEdit[32]->Value(), 15);
    for (const QByteArray& r : net.requestsFrom(beforeWrite)) {
        EXPECT_EQ(quint8(r[0]), 0x9F);
        EXPECT_NE(quint8(r[2]), 64);
    }
    map->mnuReturn_Click();
}

TEST(NetworkEEPROMmapE2E, OnlyComingFromAnotherWindowReadsAndReturnLeavesMarkParity)
{
    NetworkLink net;
    ASSERT_TRUE(net.started) << net.link.sim.error();
    QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
    ASSERT_TRUE(map);
    ASSERT_TRUE(waitForWalk(*map));
    const int reads = net.link.requests().size();

    // Its own boxes and the matrix viewer closing start nothing.
    orbtest::boxOpensAndCloses(net.frame);
    QTimer::singleShot(100, [] {
        if (QWidget* viewer = QApplication::activeModalWidget()) viewer->close();
    });
    map->mnuViewMatrix_Click();
    orbtest::runEventLoop(300);
    EXPECT_FALSE(map->walk()->running());
    EXPECT_EQ(net.link.requests().size(), reads);

    // Coming back from the main window reads again; coming back once more
    // during that read does not start it over.
    orbtest::returnFromMain(net.frame, net.main, map);
    ASSERT_TRUE(map->walk()->running());
    ASSERT_TRUE(orbtest::waitUntil([&] { return walkAddress(*map) >= 20; }, 20000));
    orbtest::returnFromMain(net.frame, net.main, map);
    EXPECT_GE(walkAddress(*map), 20);
    EXPECT_TRUE(map->walk()->running());

    // Return in the middle of the read: the port closes, the settings are
    // mark again, and a poll goes out and is answered.
    map->mnuReturn_Click();
    orbtest::runEventLoop(50);
    EXPECT_FALSE(map);
    EXPECT_EQ(shared().CurrentCommSettings, kMark);
    EXPECT_EQ(pollTemperature(), 7);
    EXPECT_TRUE(net.link.errorLog().isEmpty()) << net.link.errorLog().toStdString();
}

TEST(NetworkEEPROMmapE2E, AWritingMapSurvivesDevicesOpeningAnotherNodesMapAndReturnSaysHowFarItCame)
{
    NetworkLink net;
    ASSERT_TRUE(net.started) << net.link.sim.error();
    QPointer<NetworkEEPROMmap> map = readMap();
    ASSERT_TRUE(map);
    const int total = map->WriteAddresses().size();
    ASSERT_GT(total, 100);

    // Devices chooses the first node again, as it does whenever it comes to
    // the front, and File > EEPROM Map is chosen while node 3 is written.
    net.link.seam.clear();
    int before = net.link.requests().size();
    map->mnuWrite_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return net.link.requests().size() >= before + 5; }, 10000));
    {
        Devices devices(showNetworkEEPROMmap);
        devices.Form_Activate();
        ASSERT_EQ(selectedNetworkNode(), 1);
        devices.mnuEEPROMMap_Click();
    }
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->walk()->running());
    EXPECT_EQ(net.frame.findForm<NetworkEEPROMmap>(), map.data());
    ASSERT_TRUE(waitForWalk(*map, 30000));
    EXPECT_EQ(net.link.seam.prompts().value(0), "The EEPROM Map for Address: 3 is still reading or writing!");
    EXPECT_EQ(net.link.seam.prompts().value(1), "Write process has completed!");
    const auto writtenToNode3 = [&] {
        int written = 0;
        for (const QByteArray& r : net.requestsFrom(before))
            if (quint8(r[0]) == 0x93) ++written;
        return written;
    };
    EXPECT_TRUE(orbtest::waitUntil([&] { return writtenToNode3() == total; }, 10000)) << writtenToNode3();

    // Return in the middle of a write stops it and says how many words went
    // out: as many as the node received.
    net.link.seam.clear();
    before = net.link.requests().size();
    map->mnuWrite_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return net.link.requests().size() >= before + 10; }, 10000));
    map->mnuReturn_Click();
    orbtest::runEventLoop(50);
    EXPECT_FALSE(map);
    ASSERT_EQ(net.link.seam.prompts().size(), 1);
    const QString stopped = net.link.seam.prompts().first();
    ASSERT_TRUE(stopped.startsWith("Write process stopped: ")) << stopped.toStdString();
    const int said = stopped.mid(int(strlen("Write process stopped: "))).section(' ', 0, 0).toInt();
    EXPECT_TRUE(stopped.endsWith(QStringLiteral(" of %1 words were written!").arg(total))) << stopped.toStdString();
    EXPECT_TRUE(orbtest::waitUntil([&] { return net.requestsFrom(before).size() == said; }, 10000))
        << said << " said, " << net.requestsFrom(before).size() << " received";
    EXPECT_TRUE(net.link.errorLog().isEmpty()) << net.link.errorLog().toStdString();
}

TEST(NetworkEEPROMmapE2E, WriteIsOfferedOnlyAfterAReadThatCompleted)
{
    NetworkLink net;
    ASSERT_TRUE(net.started) << net.link.sim.error();
    // Another window holds the port: the read cannot start.
    MSComm holder;
    Communications::OpenCommPort(holder, nullptr);
    ASSERT_TRUE(holder.PortOpen());
    QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
    ASSERT_TRUE(map);
    orbtest::runEventLoop(300);
    EXPECT_FALSE(map->walk()->running());
    EXPECT_FALSE(map->mnuWrite->isEnabled());
    EXPECT_TRUE(map->mnuRead->isEnabled());
    EXPECT_EQ(net.link.seam.boxes().size(), 1);   // the port helper's
    Communication::CloseCommPort(holder, QStringLiteral("test"));
    const int before = net.link.requests().size();
    map->mnuWrite_Click();
    orbtest::runEventLoop(300);
    EXPECT_EQ(net.link.requests().size(), before);
    EXPECT_FALSE(net.link.seam.prompts().contains("Write process has completed!"));

    // A read that completes brings Write.
    map->mnuRead_Click();
    ASSERT_TRUE(waitForWalk(*map));
    EXPECT_TRUE(map->mnuWrite->isEnabled());
    map->mnuReturn_Click();
}

TEST(NetworkEEPROMmapE2E, AFailingWalkGivesOneBoxLoggedWithTheHandlerThatStartedIt)
{
    const struct {
        const char* what;
        bool settingsWithoutMark;
    } cases[] = {
        {"line settings without mark parity", true},
        {"the port gone during the read", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkLink net;
        ASSERT_TRUE(net.started) << net.link.sim.error();
        if (c.settingsWithoutMark) shared().CurrentCommSettings = QStringLiteral("38400,n,8,1");
        QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
        ASSERT_TRUE(map);
        if (!c.settingsWithoutMark) {
            ASSERT_TRUE(orbtest::waitUntil([&] { return walkAddress(*map) >= 10; }, 20000));
            const std::string link = net.link.env.portsDir() + "/COM" + std::to_string(SensorLink::kPort);
            ASSERT_EQ(::unlink(link.c_str()), 0);
        }
        ASSERT_TRUE(waitForWalk(*map, 10000));
        // Ticks that would have come meanwhile ask nothing more.
        orbtest::runEventLoop(500);
        EXPECT_EQ(net.link.seam.boxes().size(), 1) << net.link.seam.prompts().join("\n").toStdString();
        EXPECT_TRUE(orbtest::reportedOnce(net.link.errorLog(), "mnuRead_Click"));
        expectBack(*map, false);
        if (!c.settingsWithoutMark) { EXPECT_EQ(shared().CurrentCommSettings, kMark); }
        EXPECT_FALSE(net.link.seam.endRequested());
        map->mnuReturn_Click();
    }
}

TEST(NetworkEEPROMmapE2E, AWriteCutOffByALostLineSaysHowFarItCame)
{
    NetworkLink net;
    ASSERT_TRUE(net.started) << net.link.sim.error();
    QPointer<NetworkEEPROMmap> map = readMap();
    ASSERT_TRUE(map);
    const int total = map->WriteAddresses().size();
    net.link.seam.clear();
    const int before = net.link.requests().size();
    map->mnuWrite_Click();
    // The emulator ends some 26 words in.
    ASSERT_TRUE(orbtest::waitUntil([&] { return net.link.requests().size() >= before + 26; }, 20000));
    net.link.sim.stop();
    ASSERT_TRUE(waitForWalk(*map, 10000));
    orbtest::runEventLoop(500);

    // The port's own report once, then how far the write came.
    const QStringList shown = net.link.seam.prompts();
    ASSERT_EQ(shown.size(), 2) << shown.join("\n").toStdString();
    EXPECT_TRUE(orbtest::reportedOnce(net.link.errorLog(), "mnuWrite_Click"));
    const orbtest::WriteFailure told = orbtest::parseWriteFailure(shown[1]);
    ASSERT_EQ(told.total, total) << shown[1].toStdString();
    EXPECT_EQ(told.unconfirmed, 0);   // a short write has no echo: a packet sent counts
    EXPECT_GT(told.notWritten, 0);
    // Every packet the node received is said written; a packet that left as
    // the emulator went may not have reached it.
    const int received = orbtest::countCommand(net.requestsFrom(before), 0x93);
    EXPECT_GE(told.written(), received) << shown[1].toStdString();
    EXPECT_LE(told.written(), received + 2) << shown[1].toStdString();

    // The map is back, and its settings mark again.
    expectBack(*map, true);
    EXPECT_EQ(shared().CurrentCommSettings, kMark);
    EXPECT_FALSE(net.link.seam.endRequested());
    map->mnuReturn_Click();
}

TEST(NetworkEEPROMmapE2E, ANodeThatFallsSilentEndsTheReadWithOneBoxAndReadTriesAgain)
{
    // Node 3 answers twenty words, then nothing.
    NetworkLink net(2, {"--fault", "3:none+20"});
    ASSERT_TRUE(net.started) << net.link.sim.error();
    const int before = net.link.requests().size();
    QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
    ASSERT_TRUE(map);
    ASSERT_TRUE(waitForWalk(*map, 30000)) << net.link.requests().size() - before << " requests";
    orbtest::runEventLoop(500);
    EXPECT_EQ(net.link.seam.prompts(), QStringList{"Read process failed: the Orbisk at address 3 did not answer!"});
    // The word the node fell silent on was asked for some two seconds, then
    // no more: neither the box nor its closing starts another read.
    const QList<QByteArray> asked = net.requestsFrom(before);
    ASSERT_FALSE(asked.isEmpty());
    const QByteArray stuck = asked.last();
    EXPECT_EQ(quint8(stuck[0]), 0x83);
    EXPECT_GE(quint8(stuck[1]), 40);
    EXPECT_LT(asked.count(stuck), 100);
    expectBack(*map, false);
    EXPECT_EQ(shared().CurrentCommSettings, kMark);
    EXPECT_TRUE(net.link.errorLog().isEmpty()) << net.link.errorLog().toStdString();

    // The node answers again: Read reads it whole.
    net.link.sim.stop();
    ASSERT_TRUE(net.link.start({"--network", "1,3,15"})) << net.link.sim.error();
    net.link.seam.clear();
    map->mnuRead_Click();
    ASSERT_TRUE(waitForWalk(*map));
    EXPECT_EQ(net.link.seam.prompts(), QStringList{"Read process has completed!"});
    EXPECT_TRUE(map->mnuWrite->isEnabled());
    map->mnuReturn_Click();
}
