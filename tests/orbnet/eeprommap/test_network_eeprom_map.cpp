// orbnet's EEPROM map without a line: its caption and node, the network
// limits, the marks of the user's changes, what a write sends, the gain
// scales it hands on, the node it opens.
#include "orbnet/eeprommap/network_eeprom_map.h"

#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "orbnet/nodes/network_state.h"
#include "platform/controls/cwnumedit.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"

#include <QAction>
#include <QGroupBox>
#include <gtest/gtest.h>

using namespace orbnet;

namespace {

struct NetFixture {
    NetFixture()
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbnet::resetNetwork();
        env.makeFolders();
    }
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
};

} // namespace

TEST(NetworkEEPROMmap, CaptionNodeLimitsNoHiddenKeyAndMarksOfTheUsersChanges)
{
    NetFixture f;
    NetworkEEPROMmap map(3);
    EXPECT_EQ(map.windowTitle(), "EEPROM Map for Address: 3");
    EXPECT_EQ(map.objectName(), "NetworkEEPROMmap");
    EXPECT_EQ(map.fraPB->objectName(), "fraPBar");
    EXPECT_EQ(static_cast<NetworkEEPROMWalk*>(map.walk())->node(), 3);
    EXPECT_EQ(map.NumEdit[32]->Maximum(), 14);   // "Node Address"
    EXPECT_EQ(map.NumEdit[32]->Minimum(), 1);
    EXPECT_EQ(map.NumEdit[28]->Maximum(), 65535);  // "Unused"
    EXPECT_EQ(map.NumEdit[0]->Maximum(), 0);
    map.Form_KeyDown(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_FALSE(map.mnuShowMin->isVisible());
    map.NumEdit[13]->setValue(7);
    EXPECT_TRUE(map.isMarked(13));
    EXPECT_TRUE(map.isKnown(13));
}

TEST(NetworkEEPROMmap, WriteSendsWhatWasReadOrEditedWithinItsLimitsThatTheViewLetsTheUserEdit)
{
    NetFixture f;
    orbisk::shared().AdvancedMode = true;
    NetworkEEPROMmap map(4);
    // As a read leaves them: every word but 0 known.
    map.Reading = true;
    for (int i = 1; i < 128; ++i) map.NumEdit[i]->setValue(i == 32 ? 15 : 1);
    map.Reading = false;
    EXPECT_FALSE(map.isKnown(1));   // a store of the walk makes a word known, not setValue under Reading
    QVector<int> none = map.WriteAddresses();
    EXPECT_TRUE(none.isEmpty());

    const struct {
        bool advanced;
        int index;
        double value;
        bool written;
    } cases[] = {
        {true, 127, 5, true},      // byte address 254 goes out too
        {true, 13, 200, true},
        {true, 32, 15, false},     // node address beyond the network's 14: left on the node
        {true, 32, 14, true},
        {true, 0, 0, true},        // field 0 only when entered
        {true, 33, -5, true},      // signed
        {true, 67, 5, false},      // the serial number and firmware version: never
        {true, 99, 5, false},
        {false, 13, 200, true},    // the standard view: only what a user may modify
        {false, 33, -5, false},
        {false, 67, 5, false},
    };
    for (const auto& c : cases) {
        orbisk::shared().AdvancedMode = c.advanced;
        NetworkEEPROMmap m(4);
        m.NumEdit[c.index]->setValue(c.value + 1);
        m.NumEdit[c.index]->setValue(c.value);
        EXPECT_EQ(m.WriteAddresses(), c.written ? QVector<int>{2 * c.index} : QVector<int>{})
            << c.advanced << " " << c.index << " " << c.value;
    }
}

TEST(NetworkEEPROMmap, GainScalesGoToTheNodesAddressAndTheSelectedNodeIsOpened)
{
    NetFixture f;
    orbnet::NetworkState& n = orbnet::network();
    n.Nodes.GyroGainScales[5] = 1;
    n.Nodes.AccelGainScales[5] = 2;
    n.Nodes.MagGainScales[5] = 3;
    {
        NetworkEEPROMmap map(5);
        map.NumEdit[65]->setValue(10000);
        map.NumEdit[115]->setValue(8500);
        map.UpdateNodeGainScales(5);
        EXPECT_EQ(n.Nodes.GyroGainScales[5], 10000);
        EXPECT_EQ(n.Nodes.AccelGainScales[5], 8500);
        EXPECT_EQ(n.Nodes.MagGainScales[5], 3);   // field 116 never read nor entered
        EXPECT_EQ(n.Nodes.GyroGainScales[4], 0);
    }

    EXPECT_EQ(selectedNetworkNode(), 0);
    EXPECT_EQ(showNetworkEEPROMmap(), nullptr);
    n.ActiveNodes = orbnet::NodeList({2, 9, 12});
    n.SelectedIndex = 2;
    EXPECT_EQ(selectedNetworkNode(), 9);
    n.SelectedIndex = 0;
    EXPECT_EQ(selectedNetworkNode(), 2);
}
