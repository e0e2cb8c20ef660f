// The main window and every window behind its menus, of orbdesk and of
// orbnet, opened in the frame at its opening size against the emulator
// (orbnet's playing fifteen nodes): whole in the client area at no less than
// its layout's minimum, clean when maximised with captions kept beside what
// they caption, focused on its first control with Tab kept inside, still
// the active window with its menus after a box and after its own walk and
// boxes chosen with the mouse, and closed by Ctrl+F4, handing the
// activation back to the window active before; Main never closed.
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
#include "common/panels/polling_window.h"
#include "common/shell/communication.h"
#include "platform/qt/app_error.h"
#include "platform/qt/mscomm.h"
#include "platform/qt/seam.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "tests/orbdesk/shell/programs_in_frame.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/frame_moves.h"
#include "tests/common/support/window_fit.h"
#include "tests/orbdesk/config/lost_line.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <functional>
#include <utility>

using orbisk::EEPROMmap;
using orbisk::MDIForm1;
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
        static_cast<orbnet::NetworkMain*>(main)->mnuDevices->trigger();
        auto* devices = frame.findForm<orbnet::Devices>();
        if (!devices) return nullptr;
        devices->Option1[4]->click();
        devices->mnuEEPROMMap->trigger();
        return frame.findForm<orbnet::NetworkEEPROMmap>();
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

// The windows Ctrl+F4 is tried on, besides the main window: a view that
// samples, and a window that holds no port.
template <class Program>
struct CloseKeyItems;
template <>
struct CloseKeyItems<Orbdesk> {
    static constexpr const char* polling = "mnuAngles";
    static constexpr const char* plain = "mnuEEPROMmap";
};
template <>
struct CloseKeyItems<Orbnet> {
    static constexpr const char* polling = "mnuAngles";
    static constexpr const char* plain = "mnuDevices";
};

// Whether a control of the test can take the sensor's port now.
bool portFree()
{
    MSComm probe;
    try {
        Communication::OpenCommPortOrThrow(probe);
    } catch (const orbisk::AppError&) {
        return false;
    }
    Communication::CloseCommPort(probe, QStringLiteral("Test"));
    return true;
}

// The Linux desktops' key scheme, played offscreen: there a child window's
// own Close has Ctrl+W alone, where offscreen (as on Windows) it has Ctrl+F4.
void takeCtrlF4OffTheChildWindow(QMdiSubWindow* sub)
{
    for (QAction* a : sub->actions())
        if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
            a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W)});
}

// The user presses Ctrl+F4 where the focus is.
void pressCtrlF4(MDIForm1& frame)
{
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &frame, Qt::Key_F4, Qt::ControlModifier);
}

// Ctrl+F4 closes the active child window as its close button does, under
// either key scheme: a view that samples stops and lets its port go, and the
// frame and the program stay. (Main stays: see below.)
TYPED_TEST(WindowsInFrame, CtrlF4ClosesTheActiveChildWindow)
{
    using Items = CloseKeyItems<TypeParam>;
    const struct {
        const char* name;
        const char* item;
        bool samples;
        bool linuxKeys;
    } cases[] = {
        {"a view that samples", Items::polling, true, true},
        {"a window with no port", Items::plain, false, true},
        {"a window with no port, offscreen's keys", Items::plain, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointer<QWidget> form = this->open(TypeParam::item(this->main, QLatin1String(c.item)), [](QDialog*) {});
        ASSERT_TRUE(form);
        if (c.samples) {
            auto* view = qobject_cast<orbisk::panels::PollingWindow*>(form.data());
            ASSERT_TRUE(view);
            const int before = this->link.requests().size();
            view->sampleClick(0);
            ASSERT_TRUE(orbtest::waitUntil([&] { return this->link.requests().size() > before; }));
            ASSERT_FALSE(portFree());
        }
        QMdiSubWindow* sub = this->frame.showForm(form);
        ASSERT_EQ(this->frame.activeForm(), form.data());
        if (c.linuxKeys) takeCtrlF4OffTheChildWindow(sub);
        pressCtrlF4(this->frame);
        EXPECT_TRUE(orbtest::waitUntil([&] { return form.isNull(); }));
        EXPECT_TRUE(portFree());
    }
    EXPECT_TRUE(this->frame.isVisible());
    EXPECT_FALSE(orbisk::programEnded());
}

// A window the user opens from the window they work in, as each program has
// one: orbnet's map of a node, from Devices (its Return unloads it); in
// orbdesk, whose windows all open from Main, a view opened while the map is
// open, the user going from the map to the view (a view's Return closes the
// view itself). Returns the window the user came from and the window opened.
template <class Program>
struct OpenedFromAWindow;

template <>
struct OpenedFromAWindow<Orbdesk> {
    static std::pair<QWidget*, QWidget*> open(MDIForm1& frame, QWidget* main)
    {
        auto* m = static_cast<Main*>(main);
        m->mnuEEPROMmap->trigger();
        QWidget* map = m->openWindow(QStringLiteral("mnuEEPROMmap"));
        frame.showForm(m);
        if (!orbtest::chooseWithMouse(frame, m->mnuAngles)) return {};
        QWidget* view = m->openWindow(QStringLiteral("mnuAngles"));
        if (!view || !map) return {};
        if (!orbtest::activateByClick(frame, map) || !orbtest::activateByClick(frame, view)) return {};
        return {map, view};
    }
};

template <>
struct OpenedFromAWindow<Orbnet> {
    static std::pair<QWidget*, QWidget*> open(MDIForm1& frame, QWidget* main)
    {
        static_cast<orbnet::NetworkMain*>(main)->mnuDevices->trigger();
        auto* devices = frame.findForm<orbnet::Devices>();
        if (!devices) return {};
        devices->Option1[4]->click();
        if (!orbtest::chooseWithMouse(frame, devices->mnuEEPROMMap)) return {};
        return {devices, frame.findForm<orbnet::NetworkEEPROMmap>()};
    }
};

// Closing a child window, whichever way the user closes it, activates the
// window that was active before it, with its menus (not Main's, whose File
// ends the program). orbnet's map reads its node as it opens: closed
// during its walk.
TYPED_TEST(WindowsInFrame, ClosingAWindowActivatesTheWindowActiveBeforeIt)
{
    enum class Way { Return, CtrlF4, CloseButton };
    const struct {
        const char* name;
        Way way;
    } cases[] = {
        {"Return chosen with the mouse", Way::Return},
        {"Ctrl+F4", Way::CtrlF4},
        {"the close button of its title bar", Way::CloseButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [cameFrom, opened] = OpenedFromAWindow<TypeParam>::open(this->frame, this->main);
        ASSERT_TRUE(cameFrom && opened);
        const QPointer<QWidget> from = cameFrom;
        ASSERT_EQ(this->frame.activeForm(), opened);
        const QPointer<QWidget> gone = opened;
        QMdiSubWindow* sub = this->frame.showForm(opened);
        switch (c.way) {
        case Way::Return: {
            auto* item = opened->template findChild<QAction*>(QStringLiteral("mnuReturn"));
            ASSERT_TRUE(item);
            ASSERT_TRUE(orbtest::chooseWithMouse(this->frame, item));
            break;
        }
        case Way::CtrlF4: {
            takeCtrlF4OffTheChildWindow(sub);
            pressCtrlF4(this->frame);
            break;
        }
        case Way::CloseButton:
            ASSERT_TRUE(orbtest::clickCloseButton(sub));
            break;
        }
        ASSERT_TRUE(orbtest::waitUntil([&] { return gone.isNull(); }));
        ASSERT_TRUE(from);
        this->windows().expectActiveWithItsMenus(from);
        this->frame.unloadForm(from);
        ASSERT_TRUE(orbtest::waitUntil([&] { return from.isNull(); }));
    }
}

// Main holds the program's menus: it has no close button and no way of
// closing a window closes it. File > Exit still ends the program without a
// question, and the frame still closes.
TYPED_TEST(WindowsInFrame, TheMainWindowStaysOpenAndExitEndsTheProgram)
{
    const QPointer<QWidget> main = this->main;
    QMdiSubWindow* sub = this->frame.showForm(main);
    EXPECT_FALSE(orbtest::clickCloseButton(sub)) << "Main shows a close button";
    const struct {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"Ctrl+F4", [&] { pressCtrlF4(this->frame); }},
        {"its child window closed", [&] { sub->close(); }},
        {"the form closed", [&] { main->close(); }},
        {"unloaded", [&] { orbisk::unloadForm(main); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        this->frame.showForm(main);
        c.close();
        orbtest::runEventLoop(50);
        ASSERT_TRUE(main && main->isVisible());
        // Main has no control to hold the focus: its child window holds it.
        EXPECT_EQ(this->frame.activeForm(), main.data());
        EXPECT_EQ(this->frame.menuBar()->actions(), orbisk::formMenuBar(main)->actions());
    }
    EXPECT_TRUE(this->link.seam.prompts().isEmpty()) << this->link.seam.prompts().join(" | ").toStdString();
    EXPECT_FALSE(this->link.seam.endRequested());

    auto* exit = this->main->template findChild<QAction*>(QStringLiteral("mnuExit"));
    ASSERT_TRUE(exit);
    ASSERT_TRUE(orbtest::chooseWithMouse(this->frame, exit));
    EXPECT_TRUE(this->link.seam.endRequested());
    EXPECT_TRUE(this->link.seam.prompts().isEmpty()) << this->link.seam.prompts().join(" | ").toStdString();
    // The frame's own closing is not held up by Main.
    EXPECT_TRUE(this->frame.close());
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
    auto* m = static_cast<orbnet::NetworkMain*>(main);
    m->mnuDevices->trigger();
    auto* devices = frame.findForm<orbnet::Devices>();
    ASSERT_TRUE(devices);
    devices->Option1[4]->click();   // the map of node 4
    devices->mnuEEPROMMap->trigger();
    auto* map = frame.findForm<orbnet::NetworkEEPROMmap>();
    ASSERT_TRUE(map);
    orbtest::runEventLoop(20);
    windows().checkWindow(map);
}

} // namespace
