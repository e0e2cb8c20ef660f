// The main window's items from one table and the window registry shared with
// orbnet: unknown names fail loudly, the before-open step runs only for the
// items that ask for it, one instance per modeless window, an item without
// its slot runs through the registry; and every orbdesk item has its window
// or is a command of the main window itself.
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/orbdesk_windows.h"
#include "common/shell/window_registry.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/scripted_seam.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <stdexcept>

using orbisk::MDIForm1;
using orbisk::programIcon;
using namespace orbdesk;

using orbisk::MenuEntry;
using orbisk::WindowRegistry;

namespace {

const std::vector<MenuEntry> kTable = {
    {"mnuFile", "&File", "", false, false},
    {"mnuConnect", "&Connect", "mnuFile", false, false},
    {"mnuSep", "", "mnuFile", false, false},
    {"mnuTools", "&Tools", "", false, false},
    {"mnuSensor", "&Sensor", "mnuTools", true, false},
    {"mnuHidden", "&Hidden", "mnuTools", true, true},
};

TEST(WindowRegistry, UnknownNamesThrow)
{
    WindowRegistry r(kTable);
    for (const char* name : {"mnuVectorz", "mnuFile", "mnuSep", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(r.setHandler(name, [] {}), std::logic_error);
        EXPECT_THROW(r.registerModeless(name, [] { return new QWidget; }), std::logic_error);
        EXPECT_THROW(r.registerModal(name, [] {}), std::logic_error);
        EXPECT_THROW(r.run(name), std::logic_error);
    }
    EXPECT_EQ(r.itemNames(), (QStringList{"mnuConnect", "mnuSensor", "mnuHidden"}));
}

TEST(WindowRegistry, BeforeOpenStepOnlyForItemsThatAskAndOneInstancePerWindow)
{
    WindowRegistry r(kTable);
    int steps = 0;
    bool allow = true;
    r.setBeforeOpen([&] { ++steps; return allow; });
    int created = 0, modal = 0;
    r.registerModeless("mnuSensor", [&] { ++created; return new QWidget; });
    r.registerModal("mnuConnect", [&] { ++modal; });

    r.run("mnuConnect");
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(modal, 1);
    r.run("mnuSensor");
    r.run("mnuSensor");
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(created, 1);
    QWidget* w = r.openWindow("mnuSensor");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    delete w;
    EXPECT_EQ(r.openWindow("mnuSensor"), nullptr);
    // A step that says no stops the opening.
    allow = false;
    r.run("mnuSensor");
    EXPECT_EQ(created, 1);
    // No handler: the step alone.
    r.run("mnuHidden");
    EXPECT_EQ(steps, 4);
    // Without a step (orbnet's case) windows open as they are.
    WindowRegistry plain(kTable);
    plain.registerModeless("mnuSensor", [&] { ++created; return new QWidget; });
    plain.run("mnuSensor");
    EXPECT_EQ(created, 2);
    delete plain.openWindow("mnuSensor");
}

TEST(WindowRegistry, MenusAreBuiltFromTheTable)
{
    QMenuBar bar;
    orbisk::BuiltMenus built = orbisk::buildMenus(&bar, kTable, {"mnuTools"});
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions()[0]->text(), "&File");
    EXPECT_FALSE(built.menus.value("mnuTools")->isEnabled());
    EXPECT_TRUE(built.items.value("mnuSep")->isSeparator());
    EXPECT_FALSE(built.items.value("mnuHidden")->isVisible());
    EXPECT_EQ(built.items.value("mnuSensor")->text(), "&Sensor");
    const std::vector<MenuEntry> orphan = {{"mnuItem", "&Item", "mnuNone", false, false}};
    EXPECT_THROW(orbisk::buildMenus(&bar, orphan, {}), std::logic_error);
}

// A main window's item with no slot of its own runs by its name, so a new
// window needs only its table entry and its registration; elsewhere a missing
// slot is a mistake and fails at once.
TEST(WindowRegistry, AnItemWithoutItsSlotRunsByItsNameInAMainWindowOnly)
{
    QObject owner;  // has no mnu..._Click slots
    QMenuBar bar;
    QStringList ran;
    const orbisk::BuiltMenus built = orbisk::buildMainWindowMenus(
        &owner, &bar, kTable, [&ran](const QString& item) { ran << item; });
    built.items.value("mnuSensor")->trigger();
    built.items.value("mnuConnect")->trigger();
    EXPECT_EQ(ran, (QStringList{"mnuSensor", "mnuConnect"}));

    QMenuBar other;
    EXPECT_THROW(orbisk::connectItemSlots(&owner, orbisk::buildMenus(&other, kTable, {})), std::logic_error);
}

// An owner with a slot of its own for one item of kTable.
class ConnectOwner : public QObject {
    Q_OBJECT
public slots:
    void mnuConnect_Click() {}
};

// Start-up refuses an item that would not do its work.
TEST(WindowRegistry, AnItemThatWouldNotDoItsWorkStopsTheStartUp)
{
    const struct {
        const char* what;
        QStringList ownCommands;
        bool connectSlot;         // the owner has mnuConnect_Click
        QStringList registered;   // items with a handler
        const char* error;        // nullptr: none
    } cases[] = {
        {"every item handled", {"mnuConnect"}, true, {"mnuSensor", "mnuHidden"}, nullptr},
        {"an item with nothing behind it", {"mnuConnect"}, true, {"mnuSensor"},
         "no window behind the menu item mnuHidden"},
        {"a slot that is no own command needs its window", {}, true, {"mnuSensor", "mnuHidden"},
         "no window behind the menu item mnuConnect"},
        {"an own command without its slot", {"mnuConnect"}, false, {"mnuSensor", "mnuHidden"},
         "no slot mnuConnect_Click for the menu item mnuConnect"},
        {"an own command's window its slot would hide", {"mnuConnect"}, true, {"mnuConnect", "mnuSensor", "mnuHidden"},
         "a window behind the main window's own command mnuConnect"},
        {"an own command that is no item", {"mnuConnect", "mnuTools"}, true, {"mnuSensor", "mnuHidden"},
         "mnuTools is no menu item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectOwner withSlot;
        QObject plain;
        WindowRegistry r(kTable);
        for (const QString& item : c.registered) r.registerModal(item, [] {});
        const QObject* owner = c.connectSlot ? static_cast<QObject*>(&withSlot) : &plain;
        try {
            orbisk::requireEveryItemHandled(owner, r, c.ownCommands);
            EXPECT_EQ(c.error, nullptr);
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.error ? c.error : "(none)");
        }
    }
}

// orbdesk's windows pass its start-up check, and the hard-iron item, whose
// slot only gates its window, needs that window registered.
TEST(OrbdeskWindows, EveryItemHasItsWindowOrIsAMainCommand)
{
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    Main main;
    EXPECT_NO_THROW(registerOrbdeskWindows(main));
    EXPECT_EQ(Main::ownCommands(), (QStringList{"mnuExit", "mnuHelpHelp"}));
    main.setItemHandler("mnuHardIronCal", nullptr);
    EXPECT_THROW(orbisk::requireEveryItemHandled(&main, main.registry(), Main::ownCommands()), std::logic_error);
}

TEST(ProgramIcon, FrameGivesEveryWindowTheProgramsOwnIcon)
{
    orbtest::DesktopEnv env;
    const QIcon stock = QApplication::windowIcon();
    MDIForm1 frame;
    EXPECT_FALSE(programIcon().isNull());
    EXPECT_EQ(programIcon().availableSizes().size(), 4);
    EXPECT_FALSE(frame.windowIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().cacheKey() == stock.cacheKey(), false);
    QWidget dialog;
    EXPECT_FALSE(dialog.windowIcon().isNull());
}

} // namespace

#include "test_window_registry.moc"
