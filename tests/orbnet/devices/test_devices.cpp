// orbnet's Devices window on node tables set by the test: each activation
// from another window refreshes all fifteen rows, ticks the active nodes and
// chooses the first; a click on a row chooses that node.
#include "common/shell/app_profile.h"
#include "orbnet/devices/devices.h"
#include "orbnet/nodes/network_state.h"
#include "tests/common/support/desktop_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using orbnet::network;
using namespace orbnet;

namespace {

class DevicesWindow : public ::testing::Test {
protected:
    // Each node's gain scales are offset by its address, so a row's text shows which address it
    // came from: address 9 gives 8509, 10009 and 2009.
    void SetUp() override
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbnet::resetNetwork();
        orbnet::NetworkState& n = network();
        const int serials[] = {1021, 1187, 1300};
        const int addresses[] = {2, 9, 12};
        for (int i = 0; i < 3; ++i) {
            const int a = addresses[i];
            n.Nodes.SerialNumbers[a] = std::int16_t(serials[i]);
            n.Nodes.AccelGainScales[a] = 8500 + a;
            n.Nodes.GyroGainScales[a] = 10000 + a;
            n.Nodes.MagGainScales[a] = 2000 + a;
        }
        // SelectedIndex counts positions in this list from 1, so 1 is address 2 and 3 is address
        // 12.
        n.ActiveNodes = orbnet::NodeList({2, 9, 12});
    }
    void TearDown() override { orbnet::resetNetwork(); }

    // Waits until the window is really the active one, because the refresh under test runs when a
    // window comes to the front.
    static void activate(QWidget* w)
    {
        w->show();
        w->activateWindow();
        orbtest::waitUntil([w] { return QApplication::activeWindow() == w; });
    }

    orbtest::DesktopEnv env;
};

TEST_F(DevicesWindow, TicksOnlyTheActiveRowsAndChoosesTheFirst)
{
    // Starts away from 1 so the test can see activation choose the first node again.
    network().SelectedIndex = 3;
    Devices devices;
    EXPECT_EQ(devices.windowTitle(), "Devices");
    for (int a = 1; a <= 15; ++a) EXPECT_FALSE(devices.Option1[std::size_t(a)]->isEnabled()) << a;

    // Called directly here, without a real activation, to run the refresh once.
    devices.Form_Activate();
    for (int a = 1; a <= 15; ++a) {
        const bool active = a == 2 || a == 9 || a == 12;
        const std::size_t i = std::size_t(a);
        EXPECT_EQ(devices.Check1[i]->isChecked(), active) << a;
        EXPECT_EQ(devices.Check1[i]->isEnabled(), active) << a;
        EXPECT_EQ(devices.Option1[i]->isEnabled(), active) << a;
        EXPECT_EQ(devices.Option1[i]->isChecked(), a == 2) << a;
        // Rows without a node show 0, because resetNetwork leaves their table entries at zero.
        if (!active) {
            EXPECT_EQ(devices.txtSerial[i]->text(), "0") << a;
            EXPECT_EQ(devices.txtAGS[i]->text(), "0") << a;
        }
    }
    EXPECT_EQ(devices.txtSerial[9]->text(), "1187");
    EXPECT_EQ(devices.txtAGS[9]->text(), "8509");
    EXPECT_EQ(devices.txtGGS[9]->text(), "10009");
    EXPECT_EQ(devices.txtMGS[12]->text(), "2012");
    EXPECT_EQ(network().SelectedIndex, 1);
}

TEST_F(DevicesWindow, EveryActivationFromAnotherWindowRefreshesAndChoosesTheFirstAgain)
{
    Devices* devices = new Devices;
    QWidget other;
    activate(devices);
    ASSERT_EQ(devices->txtSerial[2]->text(), "1021");

    // Clicking row 12 selects position 3, the place of address 12 in the active list.
    devices->Option1[12]->click();
    EXPECT_EQ(network().SelectedIndex, 3);
    EXPECT_TRUE(devices->Option1[12]->isChecked());

    // A gain scale changed meanwhile (the EEPROM map's write) shows on return.
    network().Nodes.GyroGainScales[12] = 4321;
    // Going to another window and back counts as an activation from another window, so the rows
    // refresh and the first node is chosen.
    activate(&other);
    activate(devices);
    EXPECT_EQ(network().SelectedIndex, 1);
    EXPECT_TRUE(devices->Option1[2]->isChecked());
    EXPECT_EQ(devices->txtGGS[12]->text(), "4321");
    devices->mnuReturn_Click();
    EXPECT_FALSE(devices->isVisible());
}

} // namespace
