// orbnet's shell: its start-up under its own settings, its main window with
// the menus, the gesture, Help, About and Exit, and the single running copy.
#include "common/shell/app_profile.h"
#include "common/shell/frame.h"
#include "common/shell/general.h"
#include "common/shell/shared_state.h"
#include "orbnet/network_main.h"
#include "orbnet/orbnet_windows.h"
#include "platform/qt/single_instance.h"
#include "tests/common/support/desktop_env.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using orbisk::MDIForm1;
using orbisk::shared;
using namespace orbnet;

namespace {

// The prompt Help gives when orbnet's own help file is absent from the home folder; a file under
// orbdesk's name does not count, as HelpOpensItsOwnFileOrSaysItIsMissing shows.
const char kHelpMissing[] = "Orbisk Version 200 Help.pdf missing from application path!";
// Title of orbnet's message boxes, both the refusal of a second copy and the missing-help prompt.
const char kTitle[] = "Orbisk RS-485 Network";

// Each test gets its own desktop environment (home, settings, error log) and a scripted seam that
// records boxes, opened documents and end requests instead of showing or doing them.
class OrbnetShell : public ::testing::Test {
protected:
    // The profile decides whose settings file and lock are used, so it is set to orbnet before
    // every test.
    void SetUp() override { orbisk::setProfile(orbisk::AppProfile::orbnet()); }

    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
};

// --- Start-up ---

TEST_F(OrbnetShell, FirstStartTakesTheDefaultsUnderItsOwnName)
{
    MDIForm1 frame;
    EXPECT_EQ(frame.windowTitle(), "Talvane Orbisk RS-485 Network ");
    // MDIForm_Load reports success; it returns false when the program must not go on, as for a
    // second copy.
    ASSERT_TRUE(frame.MDIForm_Load());
    // With no stored entries load falls back to port 1 and "38400,n,8,1".
    EXPECT_EQ(shared().CurrentCommPort, 1);
    EXPECT_EQ(shared().CurrentCommSettings, "38400,n,8,1");
    EXPECT_EQ(shared().AppVersion, "2.0.5");
    EXPECT_GT(shared().CounterFrequency, 0);
    // Load creates the Data Files and Logs folders under the home.
    EXPECT_TRUE(QDir(env.homePath("Data Files")).exists());
    EXPECT_TRUE(QDir(env.homePath("Logs")).exists());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

TEST_F(OrbnetShell, StoredPortTextIsTakenByItsNumber)
{
    struct Case {
        const char* port;
        int expected;
    };
    // Half to even; a text that is no number gives port 0, with no box.
    const Case cases[] = {{"3.5", 4}, {"2.5", 2}, {"abc", 0}, {"", 0}, {"7 x", 7}, {" 12 ", 12}};
    for (const Case& c : cases) {
        // A fresh environment and seam per case, so one case's stored settings and boxes cannot
        // leak into the next.
        orbtest::DesktopEnv caseEnv;
        orbisk::setProfile(orbisk::AppProfile::orbnet());
        orbtest::ScriptedSeam caseSeam;
        caseEnv.setSetting("CurrentCommPort", c.port);
        caseEnv.setSetting("CurrentCommSettings", "115200,m,8,1");
        // Preset to 5 so the check below can show that load leaves the write interval untouched.
        shared().WriteIntervalTicks = 5;
        MDIForm1 frame;
        ASSERT_TRUE(frame.MDIForm_Load()) << c.port;
        EXPECT_EQ(shared().CurrentCommPort, c.expected) << c.port;
        EXPECT_EQ(shared().CurrentCommSettings, "115200,m,8,1");
        EXPECT_TRUE(caseSeam.boxes().isEmpty()) << c.port;
        EXPECT_TRUE(caseEnv.errorLog().isEmpty()) << c.port;
        EXPECT_EQ(shared().WriteIntervalTicks, 5) << "no write interval is set up";
        // Its own entries: orbdesk's are never read.
        EXPECT_TRUE(QFile::exists(caseEnv.config() + "/OrbiskNetwork.ini"));
        EXPECT_FALSE(QFile::exists(caseEnv.config() + "/Orbisk-RS232.ini"));
    }
}

TEST_F(OrbnetShell, OrbdesksEntriesAreNotOrbnets)
{
    // The port is stored while orbdesk's profile is active, then orbnet's is restored; load must
    // ignore that entry and keep the default 1.
    orbisk::setProfile(orbisk::AppProfile::orbdesk());
    env.setSetting("CurrentCommPort", "5");
    orbisk::setProfile(orbisk::AppProfile::orbnet());
    MDIForm1 frame;
    ASSERT_TRUE(frame.MDIForm_Load());
    EXPECT_EQ(shared().CurrentCommPort, 1);
}

TEST_F(OrbnetShell, SecondCopyIsRefusedWithTheNetworkTitle)
{
    MDIForm1 first;
    ASSERT_TRUE(first.MDIForm_Load());
    // Shared state is cleared so the second load starts as a new run would, while the first frame
    // still holds the lock.
    orbisk::resetShared();
    MDIForm1 second;
    EXPECT_FALSE(second.MDIForm_Load());
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.boxes()[0].prompt, "The program is already running!");
    EXPECT_EQ(seam.boxes()[0].title, kTitle);
    EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
    // The refusal also requests that the program end.
    EXPECT_TRUE(seam.endRequested());
}

TEST_F(OrbnetShell, EachRunningProgramHoldsItsOwnLockAcrossProcesses)
{
    // orbnet and orbdesk in one program folder: neither refuses the other,
    // and each running copy would refuse a second one of its own.
    QProcess orbnet, orbdesk;
    // Both programs run as real processes against the same home, under the lock names their
    // settings files use.
    ASSERT_TRUE(env.startProgram(orbnet, ORBNET_PATH, "OrbiskNetwork"));
    ASSERT_TRUE(env.startProgram(orbdesk, ORBDESK_PATH, "Orbisk-RS232"));
    // Gives both processes 200 ms to start and take their locks before the probes try them.
    orbtest::runEventLoop(200);
    EXPECT_EQ(orbnet.state(), QProcess::Running);
    EXPECT_EQ(orbdesk.state(), QProcess::Running);

    // Probes from this process take the same lock names in the same home: tryLock fails while the
    // matching program is running.
    orbisk::SingleInstance netProbe("OrbiskNetwork", env.home());
    orbisk::SingleInstance deskProbe("Orbisk-RS232", env.home());
    EXPECT_FALSE(netProbe.tryLock()) << "a second orbnet would be refused";
    EXPECT_FALSE(deskProbe.tryLock()) << "a second orbdesk would be refused";
    orbnet.terminate();
    orbnet.waitForFinished(5000);
    // Ending orbnet frees only its own lock; orbdesk's is still held until it ends too.
    EXPECT_TRUE(netProbe.tryLock()) << "free once orbnet has gone";
    EXPECT_FALSE(deskProbe.tryLock());
    orbdesk.terminate();
    orbdesk.waitForFinished(5000);
    EXPECT_TRUE(deskProbe.tryLock());
}

// --- The main window ---

QStringList captionsOf(QMenu* menu)
{
    QStringList out;
    // Separators become "-" so a whole menu, separators included, compares as one list.
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(OrbnetShell, MainWindowCarriesItsLabelsAndMenus)
{
    NetworkMain main;
    EXPECT_EQ(main.windowTitle(), "Main");
    EXPECT_EQ(main.Label1->text(), "Orbisk Network Software");
    EXPECT_EQ(main.Label2->text(), "for RS-485");
    EXPECT_EQ(main.Label3->text(), "for firmware 3.1.00");
    EXPECT_FALSE(main.Picture2->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(main.Image2->pixmap(Qt::ReturnByValue).isNull());

    QStringList bar;
    for (QAction* a : main.menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Tools", "&Display", "&Help"}));
    EXPECT_EQ(captionsOf(main.mnuFile), (QStringList{"&Connect", "-", "E&xit"}));
    EXPECT_EQ(captionsOf(main.mnuTools), (QStringList{"&Devices", "Get &Temperature"}));
    EXPECT_EQ(captionsOf(main.mnuDisplay),
              (QStringList{"&Euler Angles", "&Orientation Matrix", "&Quaternions", "Q&uaternion and Vectors",
                           "&Sensor Bits", "&Vectors"}));
    EXPECT_EQ(captionsOf(main.mnuHelp), (QStringList{"&Help", "&About"}));

    // Tools and Display wait for a detection.
    EXPECT_FALSE(main.mnuTools->isEnabled());
    EXPECT_FALSE(main.mnuDisplay->isEnabled());
    EXPECT_TRUE(main.mnuFile->isEnabled());
    EXPECT_TRUE(main.mnuHelp->isEnabled());
    for (QAction* a : main.menuBar()->actions()) EXPECT_TRUE(a->isVisible());

    // Every item by its control name.
    for (const char* name : {"mnuConnect", "mnuSep", "mnuExit", "mnuDevices", "mnuTemperature", "mnuAngles",
                             "mnuOrientationMatrix", "mnuQuaternions", "mnuQuatVectors", "mnuSensorBits",
                             "mnuVectors", "mnuHelpHelp", "mnuAbout"}) {
        // ASSERT so the next line never dereferences a missing item.
        ASSERT_NE(main.item(name), nullptr) << name;
        EXPECT_EQ(main.item(name)->objectName(), name);
    }
}

TEST_F(OrbnetShell, MainWindowIsTheFramesFirstChildWithItsMenus)
{
    MDIForm1 frame;
    ASSERT_TRUE(frame.MDIForm_Load());
    auto* main = new NetworkMain;
    frame.showForm(main);
    EXPECT_EQ(frame.activeForm(), main);
    EXPECT_EQ(Screen::ActiveFormCaption(), "Main");
    ASSERT_EQ(frame.menuBar()->actions().size(), 4);
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), "&File");
}

TEST_F(OrbnetShell, ItemsRunTheirRegisteredWindowsAndSendNothing)
{
    // A sensor line on the program's port: no item writes to it (the
    // network is always polled, so no mode write comes first).
    env.makeFolders();
    // A pseudo-terminal as port 1, the port the program is set to, so anything written to it can
    // be caught.
    orbtest::PtyPort pty(env.portsDir(), 1);
    ASSERT_TRUE(pty.ok());
    shared().CurrentCommPort = 1;
    shared().CurrentCommSettings = "38400,m,8,1";

    NetworkMain main;
    // Enabled by hand because no detection runs in this test.
    main.mnuTools->setEnabled(true);
    main.mnuDisplay->setEnabled(true);
    QStringList ran;
    const QStringList names{"mnuConnect",     "mnuDevices",     "mnuTemperature", "mnuAngles",
                            "mnuOrientationMatrix", "mnuQuaternions", "mnuQuatVectors", "mnuSensorBits",
                            "mnuVectors"};
    // Without a window behind it an item does nothing.
    for (const QString& n : names) main.item(n)->trigger();
    // Each handler captures its own name by value and records it, so the order of calls is checked
    // against names.
    for (const QString& n : names) main.setItemHandler(n, [&ran, n] { ran << n; });
    for (const QString& n : names) main.item(n)->trigger();
    EXPECT_EQ(ran, names);
    // Nothing arrives on the port within 100 ms of all the triggers.
    EXPECT_TRUE(pty.receive(100).isEmpty());
    EXPECT_TRUE(seam.boxes().isEmpty());

    // Only names of orbnet's own menu items are accepted; mnuEEPROMmap is not one of them.
    EXPECT_THROW(main.setItemHandler("mnuEEPROMmap", [] {}), std::invalid_argument) << "not an orbnet item";
}

// orbnet's windows pass its start-up check: Exit, Help and About are the
// main window's own, every other item has its window.
TEST_F(OrbnetShell, EveryItemHasItsWindowOrIsAMainCommand)
{
    NetworkMain main;
    // Registering orbnet's windows passes its check that every item outside ownCommands has a
    // window.
    EXPECT_NO_THROW(registerOrbnetWindows(main));
    EXPECT_EQ(NetworkMain::ownCommands(), (QStringList{"mnuExit", "mnuHelpHelp", "mnuAbout"}));
}

TEST_F(OrbnetShell, GestureSetsTheAdvancedModeAndNothingElse)
{
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        bool advanced;
    };
    // Cases run in order on one window and the mode is never cleared: only the middle button with
    // exactly Shift and Alt sets it, and the last plain click shows that it stays set.
    const Case cases[] = {
        {Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, false},
        {Qt::MiddleButton, Qt::ShiftModifier, false},
        {Qt::MiddleButton, Qt::AltModifier, false},
        {Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, false},
        {Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier, true},
        {Qt::LeftButton, Qt::NoModifier, true},   // never switched back
    };
    NetworkMain main;
    main.show();
    QStringList before;
    // Each action's name with its visibility, taken again after the gestures to prove that they
    // change no item.
    for (QAction* a : main.findChildren<QAction*>()) before << a->objectName() + (a->isVisible() ? "+" : "-");
    for (const Case& c : cases) {
        QTest::mousePress(main.Picture2, c.button, c.keys, QPoint(10, 10));
        QTest::mouseRelease(main.Picture2, c.button, c.keys, QPoint(10, 10));
        EXPECT_EQ(shared().AdvancedMode, c.advanced) << int(c.button) << " " << int(c.keys);
    }
    QStringList after;
    for (QAction* a : main.findChildren<QAction*>()) after << a->objectName() + (a->isVisible() ? "+" : "-");
    EXPECT_EQ(after, before) << "nothing in the window changes";
    EXPECT_FALSE(main.mnuTools->isEnabled());
}

TEST_F(OrbnetShell, HelpOpensItsOwnFileOrSaysItIsMissing)
{
    NetworkMain main;
    // No help file is in the home yet: one box, and no document opened.
    main.mnuHelpHelp->trigger();
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.boxes()[0].prompt, kHelpMissing);
    EXPECT_EQ(seam.boxes()[0].title, kTitle);
    EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
    EXPECT_TRUE(seam.openedDocuments().isEmpty());

    // orbdesk's help file is not orbnet's.
    orbtest::writeFile(env.homePath("Orbisk Version 205 Help.pdf").toStdString(), "%PDF-1.4\n");
    // Clears the recorded boxes so each trigger is judged alone.
    seam.clear();
    main.mnuHelpHelp->trigger();
    EXPECT_EQ(seam.prompts(), QStringList{kHelpMissing});

    orbtest::writeFile(env.homePath("Orbisk Version 200 Help.pdf").toStdString(), "%PDF-1.4\n");
    seam.clear();
    main.mnuHelpHelp->trigger();
    EXPECT_TRUE(seam.boxes().isEmpty());
    // Once orbnet's file exists it is opened by its full home path, with no box.
    EXPECT_EQ(seam.openedDocuments(), QStringList{env.homePath("Orbisk Version 200 Help.pdf")});
}

TEST_F(OrbnetShell, AboutShowsTheNetworkTextsAndTheVersion)
{
    // Called here since no frame load runs in this test to supply the version that Label2 shows.
    General::GetAppVersion();
    NetworkMain main;
    QString title, label1, label2, label3, label4;
    bool linkShown = true;
    // Triggers About, hands each modal dialog to the callback and returns the names of the dialogs
    // it saw.
    const QStringList seen = orbtest::chooseWithModal(main.mnuAbout, [&](QDialog* d) {
        title = d->windowTitle();
        label1 = d->findChild<QLabel*>("Label1")->text();
        label2 = d->findChild<QLabel*>("Label2")->text();
        label3 = d->findChild<QLabel*>("Label3")->text();
        label4 = d->findChild<QLabel*>("Label4")->text();
        // linkShown starts true, so if the callback never runs the final check fails.
        linkShown = !d->findChild<QLabel*>("Label5")->isHidden();
    });
    EXPECT_EQ(seen, QStringList{"NetworkAbout"});
    EXPECT_EQ(title, "About");
    EXPECT_EQ(label1, "Orbisk RS-485 Network Software");
    EXPECT_EQ(label2, "Version 2.0.5");
    EXPECT_FALSE(label3.isEmpty()) << "contact details";
    EXPECT_FALSE(label4.isEmpty()) << "legal notice";
    EXPECT_FALSE(linkShown) << "no RS-232 line in orbnet's box";
}

TEST_F(OrbnetShell, ExitEndsTheProgramAtOnce)
{
    NetworkMain main;
    // Exit asks for the program to end straight away, with no confirmation box.
    main.mnuExit->trigger();
    EXPECT_TRUE(seam.endRequested());
    EXPECT_TRUE(seam.boxes().isEmpty());
}

} // namespace
