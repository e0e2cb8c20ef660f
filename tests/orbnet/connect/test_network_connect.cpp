// orbnet's Connect window on a scripted network: the search's boxes and
// texts, OK taking the nodes, the port settings and the menus, and OK or a
// close that must change nothing.
#include "common/shell/app_profile.h"
#include "common/shell/shared_state.h"
#include "orbnet/connect/network_connect.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/network_state.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/orbnet/support/scripted_network.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using orbisk::shared;
using orbnet::network;
using orbtest::node;
using namespace orbnet;

namespace {

// Builds the fifteen placeholder labels that addresses without a found node show, one for each
// address from 1 to 15.
QStringList noSerials()
{
    QStringList l;
    for (int a = 1; a <= 15; ++a) l << "-----";
    return l;
}

// The prompt OK raises when no node is ticked; the tests compare the last prompt against it.
const char* const kNotDetected =
    "A Orbisk RS-485 network has NOT been detected!\r\n"
    "Insure your hardware is properly configured and try again.";

class NetworkConnectWindow : public ::testing::Test {
protected:
    // The orbnet profile is set and the shared network reset before the form is built, and the
    // form is given the scripted line before any Auto Detect, so every search runs against net.
    void SetUp() override
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbnet::resetNetwork();
        env.makeFolders();
        shared().CurrentCommPort = 1;
        shared().CurrentCommSettings = "38400,n,8,1";
        // The form is built with main, which lets the tests check what OK does to main's Tools and
        // Display menus.
        form = std::make_unique<NetworkConnect>(&main);
        form->setLine(&net);
        form->show();
    }
    void TearDown() override
    {
        // The form is destroyed before the network state is reset again, so the next test starts
        // from clean global state.
        form.reset();
        orbnet::resetNetwork();
    }

    // Addresses ticked, and the serial-number labels of all fifteen.
    std::vector<int> ticked() const
    {
        std::vector<int> t;
        // Check1 is indexed by address, so its index 0 is never read.
        for (int a = 1; a <= 15; ++a)
            if (form->Check1[std::size_t(a)]->isChecked()) t.push_back(a);
        return t;
    }
    QStringList labels() const
    {
        QStringList l;
        for (int a = 1; a <= 15; ++a) l << form->lblSerialNumber[std::size_t(a)]->text();
        return l;
    }

    // A network with earlier OK'd nodes, to see whether anything touches it.
    static void earlierNetwork()
    {
        orbnet::NetworkState& n = network();
        n.Nodes.SerialNumbers[4] = 700;
        n.Nodes.GyroGainScales[4] = 1234;
        n.ActiveNodes = orbnet::NodeList({4});
    }
    static void expectEarlierNetwork()
    {
        const orbnet::NetworkState& n = network();
        EXPECT_EQ(n.ActiveNodes.addresses(), (std::vector<std::int16_t>{4}));
        EXPECT_EQ(n.Nodes.SerialNumbers[4], 700);
        EXPECT_EQ(n.Nodes.GyroGainScales[4], 1234);
        // Address 2 is where most tests put a found node, so a zero here shows the search did not
        // reach the network's tables.
        EXPECT_EQ(n.Nodes.SerialNumbers[2], 0);
    }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::ScriptedNetwork net;
    NetworkMain main;
    std::unique_ptr<NetworkConnect> form;
};

TEST_F(NetworkConnectWindow, LoadShowsTheSettingsInUseAndEmptyAddresses)
{
    EXPECT_EQ(form->windowTitle(), "Connect");
    EXPECT_EQ(form->txtCommPort->text(), "1");
    EXPECT_EQ(form->txtBaudRate->text(), "38400,n,8,1");
    EXPECT_EQ(form->fraPBar->title(), "Detect Progress");
    EXPECT_EQ(form->fraUnits->title(), "Addresses and Serial Numbers");
    EXPECT_EQ(form->cmdAutoDetect->text(), "Auto Detect");
    EXPECT_EQ(form->Check1[15]->text(), "15");
    EXPECT_EQ(labels(), noSerials());
    EXPECT_TRUE(ticked().empty());
}

TEST_F(NetworkConnectWindow, ThreeNodesFoundAndTakenByOk)
{
    net.add(1, 19200, 12, node(1300));
    net.add(1, 19200, 2, node(1021));
    net.add(1, 19200, 9, node(1187, 3100, 2100, 4100, 1600));
    // What the window shows while it searches.
    QStringList captions;
    QList<int> bar;
    bool buttonsOff = true;
    // The hook runs each time a port is tested; buttonsOff starts true and stays true only if
    // every call saw both OK and Auto Detect disabled.
    net.onTestPort = [&](int) {
        captions << form->fraPBar->title();
        buttonsOff = buttonsOff && !form->cmdOK->isEnabled() && !form->cmdAutoDetect->isEnabled();
    };
    // Sampling the bar only on reads of byte address 134 gives one value per address searched:
    // fifteen values, running from 1 to 15.
    net.onShortRead = [&](int, int byteAddress) {
        if (byteAddress == 134) bar << form->PBar->value();
    };

    form->cmdAutoDetect->click();
    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network found on Comm 1 at Baud Rate 19200!"});
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk RS-485 Network");
    // Only one port test took place, and its caption named Comm 1.
    EXPECT_EQ(captions, QStringList{"Running Comm 1 Detect..."});
    EXPECT_EQ(bar.size(), 15);
    EXPECT_EQ(bar.first(), 1);
    EXPECT_EQ(bar.last(), 15);
    EXPECT_TRUE(buttonsOff);
    EXPECT_EQ(form->fraPBar->title(), "Detect Progress");
    // After the search the caption and the bar go back to their idle state, and OK is enabled.
    EXPECT_EQ(form->PBar->value(), 0);
    EXPECT_TRUE(form->cmdOK->isEnabled());
    EXPECT_EQ(ticked(), (std::vector<int>{2, 9, 12}));
    // labels() starts at address 1, so index 1 is address 2, index 8 is address 9 and index 11 is
    // address 12.
    EXPECT_EQ(labels()[1], "1021");
    EXPECT_EQ(labels()[8], "1187");
    EXPECT_EQ(labels()[11], "1300");
    EXPECT_EQ(labels()[0], "-----");
    EXPECT_EQ(form->txtCommPort->text(), "1");
    // The baud box now shows the rate the search found, with m in place of the n it held before.
    EXPECT_EQ(form->txtBaudRate->text(), "19200,m,8,1");
    // Nothing is taken before OK.
    EXPECT_EQ(network().ActiveNodes.count(), 0);

    form->cmdOK->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(network().ActiveNodes.addresses(), (std::vector<std::int16_t>{2, 9, 12}));
    // OK copies the gain scales read from node 9 into the network tables, not only its serial
    // number.
    EXPECT_EQ(network().Nodes.AccelGainScales[9], 4100);
    EXPECT_EQ(shared().CurrentCommPort, 1);
    EXPECT_EQ(shared().CurrentCommSettings, "19200,m,8,1");
    // OK also writes the port and the settings to the stored settings that env.setting reads back.
    EXPECT_EQ(env.setting("CurrentCommPort"), "1");
    EXPECT_EQ(env.setting("CurrentCommSettings"), "19200,m,8,1");
    EXPECT_TRUE(main.mnuTools->isEnabled());
    EXPECT_TRUE(main.mnuDisplay->isEnabled());
    EXPECT_EQ(seam.boxes().size(), 1);
}

TEST_F(NetworkConnectWindow, NothingFoundAndOkSaysNotDetected)
{
    // The earlier network and the enabled menus show what OK does when nothing is found: it
    // disables both menus but leaves the earlier nodes untouched.
    earlierNetwork();
    main.mnuTools->setEnabled(true);
    main.mnuDisplay->setEnabled(true);
    form->cmdAutoDetect->click();
    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network not found on Comm 1-16!"});
    EXPECT_EQ(form->txtBaudRate->text(), "38400,n,8,1");   // the boxes keep what they held
    EXPECT_TRUE(form->cmdAutoDetect->isEnabled());

    form->cmdOK->click();
    EXPECT_EQ(seam.prompts().last(), kNotDetected);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(main.mnuTools->isEnabled());
    EXPECT_FALSE(main.mnuDisplay->isEnabled());
    expectEarlierNetwork();
    // The default "none" comes back only if OK wrote no CurrentCommSettings setting.
    EXPECT_EQ(env.setting("CurrentCommSettings", "none"), "none");
}

TEST_F(NetworkConnectWindow, LoneNodeWithSerial0xFFFFIsFoundButNotListed)
{
    // The node answers, so the search reports a network found, but a serial of 0xFFFF gets no tick
    // and no label, so OK has nothing to take.
    net.add(1, 19200, 6, node(0xFFFF));
    form->cmdAutoDetect->click();
    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network found on Comm 1 at Baud Rate 19200!"});
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(labels(), noSerials());
    form->cmdOK->click();
    EXPECT_EQ(seam.prompts().last(), kNotDetected);
    EXPECT_FALSE(main.mnuTools->isEnabled());
    EXPECT_EQ(network().ActiveNodes.count(), 0);
}

// A failed scan at 19200 (node 5 gives its serial number but no gyro gain
// scale) leaves none of its nodes for OK; 38400 finds node 9 alone.
TEST_F(NetworkConnectWindow, AFailedRateLeavesNoPhantoms)
{
    net.add(1, 19200, 2, node(1021));
    orbtest::ScriptedNode bad = node(1500);
    // Without reply 130, node 5 fails its scan at 19200, and node 2, read in that same scan, must
    // not survive into the 38400 result.
    bad.replies.erase(130);
    net.add(1, 19200, 5, bad);
    net.add(1, 38400, 9, node(1187));
    form->cmdAutoDetect->click();
    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk RS-485 Network found on Comm 1 at Baud Rate 38400!"});
    EXPECT_EQ(ticked(), (std::vector<int>{9}));
    form->cmdOK->click();
    EXPECT_EQ(network().ActiveNodes.addresses(), (std::vector<std::int16_t>{9}));
    EXPECT_EQ(network().Nodes.SerialNumbers[2], 0);
    EXPECT_EQ(shared().CurrentCommSettings, "38400,m,8,1");
}

TEST_F(NetworkConnectWindow, ClosingWithoutOkChangesNothing)
{
    earlierNetwork();
    net.add(1, 19200, 2, node(1021));
    form->cmdAutoDetect->click();
    // Closing the window drops what Auto Detect found; the network, the settings and the menus
    // stay as they were.
    form->close();
    expectEarlierNetwork();
    EXPECT_EQ(shared().CurrentCommSettings, "38400,n,8,1");
    EXPECT_EQ(env.setting("CurrentCommPort", "none"), "none");
    EXPECT_FALSE(main.mnuTools->isEnabled());

    // A new opening starts from empty tables: OK at once says not detected.
    NetworkConnect again(&main);
    again.setLine(&net);
    again.cmdOK->click();
    EXPECT_EQ(seam.prompts().last(), kNotDetected);
    expectEarlierNetwork();
}

TEST_F(NetworkConnectWindow, OkTakesWhatTheUserTypedIntoTheBoxes)
{
    net.add(1, 19200, 2, node(1021));
    form->cmdAutoDetect->click();
    form->txtCommPort->setText("4");
    // OK trims the spaces around the typed settings and takes port 4 over the 1 the search found.
    form->txtBaudRate->setText("  38400,m,8,1 ");
    form->cmdOK->click();
    EXPECT_EQ(shared().CurrentCommPort, 4);
    EXPECT_EQ(shared().CurrentCommSettings, "38400,m,8,1");
    EXPECT_EQ(env.setting("CurrentCommPort"), "4");
    EXPECT_EQ(env.setting("CurrentCommSettings"), "38400,m,8,1");
}

// A port text that is not a number is an error of OK: logged, and nothing
// taken (no half-done commit).
TEST_F(NetworkConnectWindow, APortTextThatIsNoNumberIsAnErrorOfOk)
{
    earlierNetwork();
    net.add(1, 19200, 2, node(1021));
    form->cmdAutoDetect->click();
    form->txtCommPort->setText("COM1");
    // Retry is queued as the answer to the error box OK raises; the window then stays open and
    // nothing is committed.
    seam.answer(orbisk::MsgBoxResult::Retry);
    form->cmdOK->click();
    EXPECT_TRUE(env.errorLog().contains("Source: cmdOK_Click"));
    expectEarlierNetwork();
    EXPECT_EQ(shared().CurrentCommPort, 1);
    EXPECT_FALSE(main.mnuTools->isEnabled());
    EXPECT_TRUE(form->isVisible());
}

} // namespace
