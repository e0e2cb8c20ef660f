// The main window and every window behind its menus, of orbdesk and of
// orbnet, opened in the frame at its opening size against the emulator
// (orbnet's playing fifteen nodes): whole in the client area at no less than
// its layout's minimum, clean when maximised with captions kept beside what
// they caption, focused on its first control with Tab kept inside, and still
// the active window with its menus after a box, and after its own walk and
// boxes chosen with the mouse.
#include "common/eeprom/eeprom_map.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/orbdesk_windows.h"
#include "orbnet/devices/devices.h"
#include "orbnet/eeprommap/network_eeprom_map.h"
#include "orbnet/network_main.h"
#include "orbnet/nodes/network_state.h"
#include "orbnet/orbnet_windows.h"
#include "platform/controls/cwnumedit.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "tests/orbdesk/shell/programs_in_frame.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/frame_moves.h"
#include "tests/common/support/window_fit.h"
#include "tests/orbdesk/config/lost_line.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <gtest/gtest.h>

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

// Each program's EEPROM map as the user opens it, and what its Write sends.
template <class Program>
struct MapOf;

template <>
struct MapOf<Orbdesk> {
    static EEPROMmap* open(MDIForm1&, QWidget* main)
    {
        auto* m = static_cast<Main*>(main);
        m->mnuEEPROMmap->trigger();
        return qobject_cast<EEPROMmap*>(m->openWindow(QStringLiteral("mnuEEPROMmap")));
    }
    // Thirty marked words: time enough to lose the line in the middle.
    static void markWords(EEPROMmap& map)
    {
        for (int i = 60; i < 90; ++i) map.NumEdit[i]->setValue(1);
    }
};

template <>
struct MapOf<Orbnet> {
    static EEPROMmap* open(MDIForm1& frame, QWidget* main)
    {
        static_cast<NetworkMain*>(main)->mnuDevices->trigger();
        auto* devices = frame.findForm<Devices>();
        if (!devices) return nullptr;
        devices->Option1[4]->click();
        devices->mnuEEPROMMap->trigger();
        return frame.findForm<NetworkEEPROMmap>();
    }
    // Every word read goes back.
    static void markWords(EEPROMmap&) {}
};

TYPED_TEST(WindowsInFrame, TheMapStaysActiveThroughItsWalksAndBoxesChosenWithTheMouse)
{
    using Map = MapOf<TypeParam>;
    orbtest::ScriptedSeam& seam = this->link.seam;
    seam.realBoxes = true;
    const QPointer<EEPROMmap> map = Map::open(this->frame, this->main);
    ASSERT_TRUE(map);
    // orbnet's map reads its node as it opens (some 13 s).
    const auto walkEnds = [&] { return orbtest::waitUntil([&] { return map && !map->walk()->running(); }, 90000); };
    ASSERT_TRUE(walkEnds());
    orbtest::runEventLoop(20);

    // Read, with its box answered.
    seam.clear();
    ASSERT_TRUE(orbtest::chooseWithMouse(this->frame, map->mnuRead));
    ASSERT_TRUE(map->walk()->running());
    ASSERT_TRUE(walkEnds());
    EXPECT_EQ(seam.prompts(), QStringList{"Read process has completed!"});
    this->windows().expectActiveWithItsMenus(map);

    // Write, the line lost in the middle: the port's error record names the
    // map, and the map is still in front after the boxes.
    Map::markWords(*map);
    const int before = this->link.requests().size();
    ASSERT_TRUE(orbtest::chooseWithMouse(this->frame, map->mnuWrite));
    ASSERT_TRUE(map->walk()->running());
    ASSERT_TRUE(orbtest::waitUntil([&] { return this->link.requests().size() >= before + 4; }));
    this->link.sim.stop();
    ASSERT_TRUE(walkEnds());
    const QString log = this->link.errorLog();
    EXPECT_TRUE(orbtest::reportedOnce(log, "mnuWrite_Click"));
    EXPECT_TRUE(log.contains(QStringLiteral("Screen: ") + map->windowTitle() + QStringLiteral("\r\n")))
        << log.toStdString();
    this->windows().expectActiveWithItsMenus(map);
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
