// The main window and every window behind its menus, of orbdesk and of
// orbnet, opened in the frame at its opening size against the emulator
// (orbnet's playing fifteen nodes): whole in the client area at no less than
// its layout's minimum, clean when maximised with captions kept beside what
// they caption, focused on its first control with Tab kept inside, and still
// the active window with its menus after a box.
#include "desktop/config/eeprommap/eeprom_map.h"
#include "desktop/config/fieldtable/eeprom_field_table.h"
#include "desktop/shell/app_profile.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/main/main_window.h"
#include "desktop/shell/orbdesk_windows.h"
#include "desktop/shell/shared_state.h"
#include "netdesk/devices/devices.h"
#include "netdesk/eeprommap/network_eeprom_map.h"
#include "netdesk/network_main.h"
#include "netdesk/nodes/network_state.h"
#include "netdesk/orbnet_windows.h"
#include "tests/desktop/dialogs/sensor_link.h"
#include "tests/desktop/support/desktop_env.h"
#include "tests/desktop/support/window_fit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using orbisk::shared;

namespace {

// orbdesk: the items of its menu table, the advanced ones shown.
struct Orbdesk {
    static std::vector<std::string> simArgs() { return {}; }
    static void prepare()
    {
        orbisk::setProfile(orbisk::AppProfile::orbdesk());
        shared().AdvancedMode = true;
        shared().FirmwareVersion = QStringLiteral("3.1.01");
    }
    static QWidget* makeMain()
    {
        auto* main = new Main;
        registerOrbdeskWindows(*main);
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
        for (const QString& item : static_cast<Main*>(main)->registry().itemNames())
            if (!noWindow.contains(item)) out << item;
        return out;
    }
    static QAction* item(QWidget* main, const QString& name) { return static_cast<Main*>(main)->item(name); }
};

// orbnet: every item of its menus, with fifteen nodes found.
struct Orbnet {
    static std::vector<std::string> simArgs() { return {"--network", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"}; }
    static void prepare()
    {
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        shared().CurrentCommSettings = QStringLiteral("38400,m,8,1");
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
        auto* main = new NetworkMain;
        registerOrbnetWindows(*main);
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
    static QAction* item(QWidget* main, const QString& name) { return static_cast<NetworkMain*>(main)->item(name); }
};

template <class Program>
class WindowsInFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Program::prepare();
        ASSERT_TRUE(link.start(Program::simArgs())) << link.sim.error();
        main = Program::makeMain();
        // As the program starts: the main window goes in before the frame shows.
        frame.showForm(main);
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        ASSERT_EQ(frame.size(), QSize(1024, 768));
    }
    void TearDown() override
    {
        shared().AdvancedMode = false;
        orbnet::resetNetwork();
        orbisk::setProfile(orbisk::AppProfile::orbdesk());
    }

    // The modeless window an item opened: the child window that was not
    // there before.
    orbtest::WindowsInFrame windows()
    {
        return orbtest::WindowsInFrame(frame, main, Program::items(main), [this](const QString& item, const auto& onDialog) {
            const QList<QWidget*> before = frame.forms();
            orbtest::chooseWithModal(Program::item(main, item), onDialog);
            orbtest::runEventLoop(20);
            for (QWidget* f : frame.forms())
                if (!before.contains(f)) return f;
            return static_cast<QWidget*>(nullptr);
        });
    }

    orbtest::SensorLink link;
    MDIForm1 frame;
    QWidget* main = nullptr;
};

using Programs = ::testing::Types<Orbdesk, Orbnet>;
class ProgramNames {
public:
    template <class T>
    static std::string GetName(int)
    {
        return std::is_same<T, Orbdesk>::value ? "orbdesk" : "orbnet";
    }
};
TYPED_TEST_SUITE(WindowsInFrame, Programs, ProgramNames);

TYPED_TEST(WindowsInFrame, EveryWindowFitsTheFrameWholeAndLaysOutCleanlyMaximised)
{
    this->windows().checkEveryWindowFits();
}

TYPED_TEST(WindowsInFrame, EveryWindowOpensWithItsFirstControlFocusedAndTabStaysInIt)
{
    this->windows().checkFocusAndTab();
}

TYPED_TEST(WindowsInFrame, AfterABoxTheWindowThatShowedItStaysActiveWithItsMenus)
{
    this->windows().checkActiveAfterABox(this->link.seam);
}

using OrbdeskTimerWindow = WindowsInFrame<Orbdesk>;

TEST_F(OrbdeskTimerWindow, StaysActiveAfterItsMissingTableBox)
{
    // No time-tick table in Logs: the window says so as it opens.
    link.seam.realBoxes = true;
    auto* m = static_cast<Main*>(main);
    m->mnuSetCalcCycle->trigger();
    QWidget* form = m->openWindow(QStringLiteral("mnuSetCalcCycle"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(orbtest::waitUntil([&] {
        return link.seam.prompts().contains(QStringLiteral("Time Tick Table not found in Logs directory!"));
    })) << link.seam.prompts().join(" | ").toStdString();
    windows().expectActiveWithItsMenus(form);
    EXPECT_FALSE(frame.menuBar()->actions().contains(m->mnuFile->menuAction()));
}

using OrbdeskMap = WindowsInFrame<Orbdesk>;

TEST_F(OrbdeskMap, ShowsEveryFieldsNameAndRemarksWhole)
{
    auto* m = static_cast<Main*>(main);
    m->mnuEEPROMmap->trigger();
    auto* map = qobject_cast<EEPROMmap*>(m->openWindow(QStringLiteral("mnuEEPROMmap")));
    ASSERT_TRUE(map);
    orbtest::runEventLoop(20);
    for (int i = 0; i < orbisk::kEEPROMFieldCount; ++i) {
        map->NumEdit_MouseOver(i);
        for (QLineEdit* box : {map->txtEAdd, map->txtEEPROMName, map->txtRemarks, map->txtMin, map->txtMax}) {
            const int room = box->contentsRect().width() - box->textMargins().left() - box->textMargins().right() - 4;
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room)
                << box->objectName().toStdString() << " of field " << i << ": \"" << box->text().toStdString()
                << "\" is cut";
        }
    }
}

using OrbnetMap = WindowsInFrame<Orbnet>;

TEST_F(OrbnetMap, TheMapFromDevicesFitsTheFrame)
{
    auto* m = static_cast<NetworkMain*>(main);
    m->mnuDevices->trigger();
    auto* devices = frame.findForm<Devices>();
    ASSERT_TRUE(devices);
    devices->Option1[4]->click();   // the map of node 4
    devices->mnuEEPROMMap->trigger();
    auto* map = frame.findForm<NetworkEEPROMmap>();
    ASSERT_TRUE(map);
    orbtest::runEventLoop(20);
    windows().checkWindow(map);
}

} // namespace
