#pragma once

// orbdesk and orbnet as the frame tests run them against the emulator: the
// state a connection leaves, the main window with every window registered
// and its menus enabled, and the items that open a window of their own.
#include "common/shell/app_profile.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/orbdesk_windows.h"
#include "common/shell/shared_state.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/orbnet_windows.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "tests/common/support/desktop_env.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

namespace orbtest {

// orbdesk: the items of its menu table, the advanced ones shown.
struct OrbdeskInFrame {
    static std::vector<std::string> simArgs() { return {}; }
    static void prepare()
    {
        orbisk::setProfile(orbisk::AppProfile::orbdesk());
        orbisk::shared().AdvancedMode = true;
        orbisk::shared().FirmwareVersion = QStringLiteral("3.1.01");
    }
    static QWidget* makeMain()
    {
        auto* main = new orbdesk::Main;
        orbdesk::registerOrbdeskWindows(*main);
        main->mnuTools->setEnabled(true);
        main->mnuDisplay->setEnabled(true);
        for (QAction* a : main->advancedItems()) a->setVisible(true);
        return main;
    }
    static QStringList items(QWidget* main)
    {
        // Items that open no window of their own are left out.
        const QStringList noWindow = {"mnuExit", "mnuHelpHelp", "mnuTare", "mnuRemove"};
        QStringList out;
        for (const QString& item : static_cast<orbdesk::Main*>(main)->registry().itemNames())
            if (!noWindow.contains(item)) out << item;
        return out;
    }
    static QAction* item(QWidget* main, const QString& name) { return static_cast<orbdesk::Main*>(main)->item(name); }
};

// orbnet: every item of its menus, with fifteen nodes found.
struct OrbnetInFrame {
    static std::vector<std::string> simArgs() { return {"--network", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"}; }
    static void prepare()
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbisk::shared().CurrentCommSettings = QStringLiteral("38400,m,8,1");
        orbnet::resetNetwork();
        std::vector<std::int16_t> all;
        for (int a = orbnet::FirstNodeAddress; a <= orbnet::LastNodeAddress; ++a) {
            all.push_back(std::int16_t(a));
            orbnet::network().Nodes.SerialNumbers[a] = std::int16_t(2100 + a);
        }
        orbnet::network().ActiveNodes = orbnet::NodeList(all);
    }
    static QWidget* makeMain()
    {
        auto* main = new orbnet::NetworkMain;
        orbnet::registerOrbnetWindows(*main);
        main->mnuTools->setEnabled(true);
        main->mnuDisplay->setEnabled(true);
        return main;
    }
    static QStringList items(QWidget* main)
    {
        const QStringList noWindow = {"mnuExit", "mnuHelpHelp"};
        QStringList out;
        for (QMenu* menu : main->findChild<QMenuBar*>()->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu() && !noWindow.contains(a->objectName())) out << a->objectName();
        return out;
    }
    static QAction* item(QWidget* main, const QString& name) { return static_cast<orbnet::NetworkMain*>(main)->item(name); }
};

// The program's frame at its opening size with the main window in it,
// against the emulator.
template <class Program>
class ProgramInFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Program::prepare();
        ASSERT_TRUE(link.start(Program::simArgs())) << link.sim.error();
        main = Program::makeMain();
        // As the program starts: the main window goes in before the frame shows.
        frame.showMainForm(main);
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        ASSERT_EQ(frame.size(), QSize(1024, 768));
    }
    void TearDown() override
    {
        orbisk::shared().AdvancedMode = false;
        orbnet::resetNetwork();
        orbisk::setProfile(orbisk::AppProfile::orbdesk());
    }

    // Chooses an item (a modal dialog it runs goes to onDialog) and returns
    // the modeless window it opened: the child window that was not there
    // before, or nullptr.
    QWidget* open(QAction* item, const std::function<void(QDialog*)>& onDialog)
    {
        const QList<QWidget*> before = frame.forms();
        chooseWithModal(item, onDialog);
        runEventLoop(20);
        for (QWidget* f : frame.forms())
            if (!before.contains(f)) return f;
        return nullptr;
    }

    SensorLink link;
    orbisk::MDIForm1 frame;
    QWidget* main = nullptr;
};

using ProgramsInFrame = ::testing::Types<OrbdeskInFrame, OrbnetInFrame>;
class ProgramNames {
public:
    template <class T>
    static std::string GetName(int)
    {
        return std::is_same<T, OrbdeskInFrame>::value ? "orbdesk" : "orbnet";
    }
};

} // namespace orbtest
