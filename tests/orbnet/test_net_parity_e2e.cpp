// Parity on the line, judged by the emulator's --strict-parity: it drops a
// request whose poll byte did not come with mark parity, or whose short-read
// address byte did not come with space, so a window that gets its answers
// sent them right.
//
// What a pseudo-terminal cannot show: it carries no parity bit, so the
// emulator reads only the port's setting (CMSPAR and PARODD), and not whether
// parity is switched on at all (PARENB); and it reads that setting when it
// reads the bytes, so a short read's node byte, written just before the
// port closes for the switch to space, is read at the settings put back on
// close or after the switch and cannot be judged.
#include "common/shell/app_profile.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "common/shell/shared_state.h"
#include "orbnet/eeprommap/network_eeprom_map.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/temperature/network_temperature.h"
#include "orbnet/views/network_angles.h"
#include "platform/controls/cwbutton.h"
#include "platform/controls/cwnumedit.h"
#include "platform/controls/cwslide.h"
#include "platform/qt/clock.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "tests/common/support/frame_moves.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using orbisk::MDIForm1;
using orbisk::shared;
using orbnet::network;
using namespace orbnet;

namespace {

const char kMark[] = "38400,m,8,1";

class NetworkParityE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbnet::resetNetwork();
        network().ActiveNodes = orbnet::NodeList({1, 3});
        network().SelectedIndex = 2;
        shared().CurrentCommSettings = QString::fromLatin1(kMark);
        shared().CounterFrequency = orbisk::clock().counterFrequency();
        General::GetAppVersion();
        ASSERT_TRUE(link.start({"--network", "1,3", "--strict-parity", "--still"})) << link.sim.error();
    }
    void TearDown() override
    {
        if (HasFailure()) std::printf("%s\n", link.sim.log().left(4000).toStdString().c_str());
        link.sim.stop();
        orbnet::resetNetwork();
    }
    // Requests dropped for their parity while the client had the port open.
    // A byte the emulator reads only after the client closed the port is
    // judged at the settings put back on close (a loaded machine can hold
    // the emulator back that long): it says nothing of the byte. The
    // emulator leaves such bytes unjudged when it sees the close first; a
    // drop it logs right before the close (the settings were put back, the
    // port not yet closed) is the same case.
    QStringList parityDrops() const
    {
        QStringList drops;
        bool open = false;
        const QStringList lines = link.sim.log().split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (line.contains(QStringLiteral("note port opened"))) open = true;
            if (line.contains(QStringLiteral("note port closed by the last client"))) open = false;
            const bool atClose =
                i + 1 < lines.size() && lines[i + 1].contains(QStringLiteral("note port closed by the last client"));
            if (open && !atClose && line.contains(QStringLiteral(" drop ")) && line.contains(QStringLiteral("parity")))
                drops << line;
        }
        return drops;
    }
    int answered(const char* hex) const { return link.sim.requests(hex); }

    orbtest::SensorLink link;
};

// Every poll byte of a view and of Get Temperature goes out in mark.
TEST_F(NetworkParityE2E, PollsOfAViewAndOfGetTemperatureGoOutInMark)
{
    auto view = std::make_unique<orbnet::NetworkAngles>();
    view->mnuSampleGyro_Click();
    ASSERT_TRUE(orbtest::waitUntil([&] { return answered("E3") >= 3 && answered("E1") >= 3; }))
        << answered("E1") << " " << answered("E3");
    view->loop().flushDisplay();   // the light follows at the display's pace
    EXPECT_TRUE(view->LEDGyro->Value());
    EXPECT_FALSE(view->txtGyroPitch->text().isEmpty());
    view->mnuSampleGyro_Click();

    auto temperature = std::make_unique<NetworkGetTemperature>();
    temperature->mnuSample->trigger();
    EXPECT_TRUE(orbtest::waitUntil([&] {
        return temperature->SlideDegreesC[1]->Value() == 21.0 && temperature->SlideDegreesC[3]->Value() == 23.0;
    }));
    temperature->mnuSample->trigger();
    EXPECT_TRUE(parityDrops().isEmpty()) << parityDrops().join('\n').toStdString();
    EXPECT_TRUE(link.errorLog().isEmpty()) << link.errorLog().toStdString();
}

// The EEPROM map's reads: the address byte in space (the node byte cannot be
// seen); its writes: all six bytes in mark, or the word would not be stored;
// every word of node 3 read, and the line in mark again afterwards.
TEST_F(NetworkParityE2E, TheMapsAddressBytesGoOutInSpace)
{
    // The advanced view: a write sends every word read but the serial number
    // and the firmware version.
    shared().AdvancedMode = true;
    MDIForm1 frame;
    auto* main = new NetworkMain;
    frame.showForm(main);
    frame.show();
    QApplication::setActiveWindow(&frame);
    QPointer<NetworkEEPROMmap> map = showNetworkEEPROMmap();
    ASSERT_TRUE(map);
    orbtest::runEventLoop(10);
    ASSERT_TRUE(orbtest::waitUntil([&] { return !map->walk()->running(); }, 90000));
    EXPECT_EQ(map->NumEdit[67]->Value(), 2103);   // node 3's serial number
    EXPECT_EQ(map->NumEdit[32]->Value(), 3);
    EXPECT_GE(answered("83"), 127);
    EXPECT_TRUE(parityDrops().isEmpty()) << parityDrops().join('\n').toStdString();
    EXPECT_EQ(shared().CurrentCommSettings, kMark);

    map->NumEdit[13]->setValue(200);
    map->mnuWrite_Click();
    orbtest::runEventLoop(10);
    ASSERT_TRUE(orbtest::waitUntil([&] { return !map->walk()->running(); }, 60000));
    // Node 3's EEPROM file holds the word once the emulator stored it.
    link.eepromPath += ".3";
    EXPECT_TRUE(link.waitForEepromWord(26, 200)) << link.eepromWord(26);
    EXPECT_GE(link.sim.requests("93"), 100);
    EXPECT_TRUE(parityDrops().isEmpty()) << parityDrops().join('\n').toStdString();
    map->mnuReturn_Click();
    EXPECT_TRUE(link.errorLog().isEmpty()) << link.errorLog().toStdString();
}

} // namespace
