// The main window and every window behind its menus, of orbdesk and of
// orbnet, opened in the frame at its opening size against the emulator
// (orbnet's playing fifteen nodes): whole in the client area at no less than
// its layout's minimum, clean when maximised with captions kept beside what
// they caption, focused on its first control with Tab kept inside, and still
// the active window with its menus after a box.
#include "common/eeprom/eeprom_map.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/orbdesk_windows.h"
#include "orbnet/devices/devices.h"
#include "orbnet/eeprommap/network_eeprom_map.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/orbnet_windows.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "tests/orbdesk/shell/programs_in_frame.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/window_fit.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace orbdesk;

namespace {

using Orbdesk = orbtest::OrbdeskInFrame;
using Orbnet = orbtest::OrbnetInFrame;

template <class Program>
class WindowsInFrame : public orbtest::ProgramInFrame<Program> {
protected:
    orbtest::WindowsInFrame windows()
    {
        return orbtest::WindowsInFrame(this->frame, this->main, Program::items(this->main),
                                       [this](const QString& item, const auto& onDialog) {
                                           return this->open(Program::item(this->main, item), onDialog);
                                       });
    }
};

TYPED_TEST_SUITE(WindowsInFrame, orbtest::ProgramsInFrame, orbtest::ProgramNames);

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
