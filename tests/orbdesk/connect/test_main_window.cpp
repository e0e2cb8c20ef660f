// The main window: menus and captions, the frame's menu bar, the polled-mode
// switch before the sensor windows, one instance per modeless window, the
// advanced-mode gesture, the hard-iron gate, Help and Exit.
#include "tests/common/support/desktop_env.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "common/shell/main_commands.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "common/shell/shared_state.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using orbisk::MDIForm1;
using orbisk::formMenuBar;
using namespace orbdesk;

using orbisk::shared;

namespace {

// The seven bytes modeWrite(0) in sensor_link.cpp also builds: the EEPROM write command between
// its two guards, the continuous-mode address, and mode code 0 in the last data byte.
const QByteArray kPolledWrite = [] {
    const char bytes[] = {char(ORB_CMD_EEPROM_WRITE), char(ORB_GUARD_A), 0, char(ORB_ADDR_CONTINUOUS_MODE), 0, 0,
                          char(ORB_GUARD_B)};
    return QByteArray(bytes, 7);
}();

// Each test gets fresh folders, a pseudo-terminal standing in for COM2, and a Main shown in the
// frame.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.makeFolders();
        // Every trigger in these tests opens COM2, so nothing is worth checking without the
        // pseudo-terminal.
        ASSERT_TRUE(pty.ok());
        // The port number and settings are set before Main exists, so the port the menu items open
        // is the pseudo-terminal at 38400 baud; test 149 checks that speed on the line.
        shared().CurrentCommPort = 2;
        shared().CurrentCommSettings = "38400,n,8,1";
        main = new Main;
        // Showing Main makes it the active form, which is what puts its four menus into the
        // frame's menu bar.
        frame.showForm(main);
        frame.show();
    }

    // What the program sent on COM2 since the last call.
    QByteArray sent(int timeoutMs = 150) { return pty.receive(timeoutMs); }
    // The error log read as Latin-1, so the "\r\n" separated records can be searched as text.
    QString log() const { return QString::fromLatin1(env.errorLog()); }
    // These are the captions of the top-level menus in the frame's bar, in order; they change with
    // whichever form is active.
    QStringList frameMenus() const
    {
        QStringList out;
        for (QAction* a : frame.menuBar()->actions()) out << a->text();
        return out;
    }

    // The declaration order matters: env is built before pty, which takes its ports folder, and
    // frame before main.
    orbtest::DesktopEnv env;
    orbtest::ScriptedSeam seam;
    orbtest::PtyPort pty{env.portsDir(), 2};
    MDIForm1 frame;
    Main* main = nullptr;
};

TEST_F(MainWindow, EveryMenuAndItemCarriesItsCaptionAndControlName)
{
    struct Entry {
        const char* menu;
        const char* name;
        const char* caption;
    };
    // An empty caption marks a separator, and the menu column fixes both the menu an item belongs
    // to and its place in that menu.
    const Entry entries[] = {
        {"mnuFile", "mnuConnect", "&Connect"},
        {"mnuFile", "mnuSep", ""},
        {"mnuFile", "mnuExit", "E&xit"},
        {"mnuTools", "mnuEEPROMmap", "&EEPROM Map"},
        {"mnuTools", "mnuGetVersionSerial", "Get &Firmware and Serial"},
        {"mnuTools", "mnuGetTemperature", "&Get Temperature"},
        {"mnuTools", "mnuHardIronCal", "&Hard Iron Calibration"},
        {"mnuTools", "mnuSetMode", "Set Continuous/Polled &Mode"},
        {"mnuTools", "mnuSetWriteRate", "&Set Data Acquisition Sampling Rate"},
        {"mnuTools", "mnuSep1", ""},
        {"mnuTools", "mnuAnalog", "Analog Outpu&t"},
        {"mnuTools", "mnuTare", "Tare Coordinate S&ystem"},
        {"mnuTools", "mnuRemove", "Remove Tare Coor&dinate System"},
        {"mnuTools", "mnuGains", "Read/&Write System Gains"},
        {"mnuTools", "mnuVertical", "&Vertical Gyro Mode"},
        {"mnuTools", "mnuSelfTest", "Se&lf Test"},
        {"mnuTools", "mnuSetCalcCycle", "Set Timer Tic&k Interval"},
        {"mnuDisplay", "mnuAngles", "Euler &Angles"},
        {"mnuDisplay", "mnuAnglesAccRate", "Euler Angles, Accereleration and &Rate Vectors "},
        {"mnuDisplay", "mnuMatrices", "&Orientation Matrix"},
        {"mnuDisplay", "mnuQuaternions", "&Quaternions"},
        {"mnuDisplay", "mnuQuatVec", "Quaterions and Vec&tors"},
        {"mnuDisplay", "mnuSensorBits", "&Sensor Bits"},
        {"mnuDisplay", "mnuVectors", "&Vectors"},
        {"mnuDisplay", "mnuAC", "Aircraft &Instruments"},
        {"mnuHelp", "mnuHelpHelp", "&Help"},
        {"mnuHelp", "mnuAbout", "&About"},
    };

    // The menu bar, in order, as the frame shows it while Main is active.
    EXPECT_EQ(frameMenus(), (QStringList{"&File", "&Tools", "&Display", "&Help"}));
    QStringList menuNames;
    // Every top-level action is expected to carry a menu, and that menu's object name is what is
    // compared here.
    for (QAction* a : frame.menuBar()->actions()) menuNames << a->menu()->objectName();
    EXPECT_EQ(menuNames, (QStringList{"mnuFile", "mnuTools", "mnuDisplay", "mnuHelp"}));

    // The table is grouped by menu, keeping table order, so each menu's actual item order can be
    // compared in one step.
    QMap<QString, QStringList> itemsOfMenu;
    for (const Entry& e : entries) itemsOfMenu[e.menu] << e.name;
    for (QAction* m : frame.menuBar()->actions()) {
        QStringList names;
        for (QAction* a : m->menu()->actions()) names << a->objectName();
        // Streaming the menu name means a mismatch says which menu went wrong.
        EXPECT_EQ(names, itemsOfMenu[m->menu()->objectName()]) << m->menu()->objectName().toStdString();
    }
    for (const Entry& e : entries) {
        QAction* a = main->item(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->objectName(), e.name);
        // An item is a separator exactly when its caption is empty, and only non-separators have
        // their text checked.
        EXPECT_EQ(a->isSeparator(), QString(e.caption).isEmpty()) << e.name;
        if (!a->isSeparator()) {
            EXPECT_EQ(a->text(), e.caption) << e.name;
        }
        EXPECT_TRUE(a->shortcut().isEmpty()) << e.name;
        EXPECT_FALSE(a->isChecked()) << e.name;
        // Main::item must hand back the same action a lookup by object name finds among Main's
        // children.
        EXPECT_EQ(main->findChild<QAction*>(e.name), a) << e.name;
    }
}

// At start the File and Help menus work, Tools and Display are disabled, and the advanced-mode
// flag is off.
TEST_F(MainWindow, StartsWithToolsAndDisplayDisabledAndTheAdvancedItemsHidden)
{
    EXPECT_TRUE(main->mnuFile->menuAction()->isEnabled());
    EXPECT_TRUE(main->mnuHelp->menuAction()->isEnabled());
    EXPECT_FALSE(main->mnuTools->menuAction()->isEnabled());
    EXPECT_FALSE(main->mnuDisplay->menuAction()->isEnabled());
    const QStringList hidden{"mnuSep1", "mnuAnalog", "mnuTare", "mnuRemove",
                             "mnuGains", "mnuVertical", "mnuSelfTest", "mnuSetCalcCycle"};
    // Every Tools item outside the hidden list must be visible, so a new item added to Tools must
    // be either visible or put on this list.
    for (QAction* a : main->mnuTools->actions())
        EXPECT_EQ(a->isVisible(), !hidden.contains(a->objectName())) << a->objectName().toStdString();
    EXPECT_EQ(main->windowTitle(), "Main");
    EXPECT_EQ(main->Label3->text(), "Orbisk Data Acquisition and Display");
    EXPECT_EQ(main->Label1->text(), "for RS-232");
    EXPECT_EQ(main->Label2->text(), "for firmware 3.1.01 and higher");
    EXPECT_FALSE(shared().AdvancedMode);
}

// Each item listed first must send the polled-mode write and then close the port again; the items
// listed second must put nothing on the line.
TEST_F(MainWindow, SensorItemsSendThePolledModeWriteAndTheOthersSendNothing)
{
    const char* withSwitch[] = {"mnuEEPROMmap", "mnuGetTemperature", "mnuSetMode", "mnuAnalog", "mnuTare",
                                "mnuRemove", "mnuGains", "mnuVertical", "mnuSelfTest", "mnuSetCalcCycle",
                                "mnuAngles", "mnuAnglesAccRate", "mnuMatrices", "mnuQuaternions", "mnuQuatVec",
                                "mnuSensorBits", "mnuVectors", "mnuAC"};
    const char* without[] = {"mnuGetVersionSerial", "mnuSetWriteRate", "mnuConnect", "mnuAbout", "mnuHelpHelp",
                             "mnuExit"};
    // A firmware version that passes the hard-iron gate, so mnuHardIronCal sends the switch
    // instead of showing a box.
    shared().FirmwareVersion = "3.1.01";
    for (const char* name : withSwitch) {
        main->item(name)->trigger();
        EXPECT_EQ(sent(), kPolledWrite) << name;
        EXPECT_FALSE(main->MSComm1->PortOpen()) << name << ": the port is released again";
    }
    // The hard-iron item is tried on its own because, unlike the others, it depends on the
    // firmware gate.
    main->mnuHardIronCal->trigger();
    EXPECT_EQ(sent(), kPolledWrite) << "mnuHardIronCal";
    for (const char* name : without) {
        main->item(name)->trigger();
        // A shorter wait is enough here, since silence is the expected result.
        EXPECT_TRUE(sent(50).isEmpty()) << name;
    }
    EXPECT_TRUE(env.errorLog().isEmpty());
    // The only prompt comes from Help, whose PDF is absent in fresh folders; Exit shows nothing
    // and only asks for the program to end.
    EXPECT_EQ(seam.prompts(), QStringList{"Orbisk Version 205 Help.pdf missing from application path!"});
    EXPECT_TRUE(seam.endRequested()) << "Exit ends the program";
    // The line speed on the pseudo-terminal shows that CurrentCommSettings reached the port.
    const termios t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));
}

TEST_F(MainWindow, ModelessWindowOpensOnceAndComesToTheFrontAgain)
{
    int created = 0;
    // The factory counts its calls and gives the window its own "&Sample" menu, so the test can
    // see both reuse and the menu swap.
    main->registerModeless("mnuVectors", [&] {
        ++created;
        auto* w = new QWidget;
        w->setObjectName("Vectors");
        w->setWindowTitle("Vectors");
        formMenuBar(w)->addMenu("&Sample");
        return w;
    });
    main->mnuVectors->trigger();
    EXPECT_EQ(sent(), kPolledWrite);
    // openWindow returns the instance that is open now for that item, or nullptr once it is gone.
    QWidget* view = main->openWindow("mnuVectors");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame.activeForm(), view);
    EXPECT_EQ(frameMenus(), QStringList{"&Sample"}) << "the active child's menus stand in the frame's bar";

    // Main is brought back to the front so the second choice has a window to raise.
    frame.showForm(main);
    EXPECT_EQ(frameMenus(), (QStringList{"&File", "&Tools", "&Display", "&Help"}));

    // Choosing the item again still sends the switch, but it raises the existing window instead of
    // calling the factory again.
    main->mnuVectors->trigger();
    EXPECT_EQ(sent(), kPolledWrite) << "choosing it again switches again";
    EXPECT_EQ(created, 1);
    // The two subwindows are Main and the single Vectors view.
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(frame.activeForm(), view);
    EXPECT_EQ(frameMenus(), QStringList{"&Sample"});

    // Once closed, the next choice opens a new one.
    frame.unloadForm(view);
    // The event loop has to run so that closing the form is finished before openWindow is asked
    // again.
    orbtest::runEventLoop(20);
    EXPECT_EQ(main->openWindow("mnuVectors"), nullptr);
    main->mnuVectors->trigger();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(sent(), kPolledWrite);
}

// setItemHandler replaces what an item does and skips the switch, while registerModal keeps the
// switch before the handler.
TEST_F(MainWindow, HandlersReplaceTheDefaultAction)
{
    QStringList ran;
    main->setItemHandler("mnuSetWriteRate", [&] { ran << "rate"; });
    main->registerModal("mnuSetMode", [&] { ran << "mode"; });
    main->mnuSetWriteRate->trigger();
    EXPECT_TRUE(sent().isEmpty()) << "a handler without the switch sends nothing";
    main->mnuSetMode->trigger();
    EXPECT_EQ(sent(), kPolledWrite);
    EXPECT_EQ(ran, (QStringList{"rate", "mode"}));

    // Clearing mnuSetMode's handler also drops the modal registered above; the switch is still
    // sent, but "mode" is not added again.
    main->setItemHandler("mnuSetMode", nullptr);
    main->mnuSetMode->trigger();
    EXPECT_EQ(sent(), kPolledWrite);
    EXPECT_EQ(ran.size(), 2);
}

TEST_F(MainWindow, GestureRevealsTheAdvancedItemsOnlyForMiddleShiftAltOrShiftCtrl)
{
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    // Every case here must leave advanced mode off. Shift+Alt+Ctrl and Shift+Ctrl+Meta fail even
    // though they contain a passing pair, so the modifier set must match exactly, and the button
    // must be the middle one.
    const Case nothing[] = {
        {Qt::MiddleButton, Qt::ShiftModifier},
        {Qt::MiddleButton, Qt::AltModifier},
        {Qt::MiddleButton, Qt::ControlModifier},
        {Qt::MiddleButton, Qt::AltModifier | Qt::ControlModifier},
        {Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier},
        {Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier},
        {Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier},
        {Qt::MiddleButton, Qt::NoModifier},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier},
        {Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier},
    };
    for (const Case& c : nothing) {
        // A press and a release are both sent, so neither half of a click sets the mode on a wrong
        // combination.
        QTest::mousePress(main->picOrbisk, c.button, c.modifiers, QPoint(5, 5));
        QTest::mouseRelease(main->picOrbisk, c.button, c.modifiers, QPoint(5, 5));
        EXPECT_FALSE(shared().AdvancedMode) << int(c.button) << " " << int(c.modifiers);
        EXPECT_FALSE(main->mnuAnalog->isVisible());
    }

    // Before any connection: the items appear inside the still disabled menu.
    QTest::mousePress(main->picOrbisk, Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(60, 90));
    EXPECT_TRUE(shared().AdvancedMode);
    for (QAction* a : main->advancedItems()) {
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    // The revealed items are enabled, but the Tools menu itself stays disabled until a connection
    // is made.
    EXPECT_FALSE(main->mnuTools->menuAction()->isEnabled());
    EXPECT_TRUE(sent(50).isEmpty());

    // Repeating it, or any other press, takes nothing back.
    QTest::mousePress(main->picOrbisk, Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(1, 1));
    QTest::mousePress(main->picOrbisk, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_TRUE(shared().AdvancedMode);
    EXPECT_TRUE(main->mnuSetCalcCycle->isVisible());
}

// The check needs no window, so it calls the static test directly.
TEST(AdvancedGesture, ShiftCtrlCountsAsShiftAlt)
{
    EXPECT_TRUE(MainCommands::IsAdvancedGesture(Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_TRUE(MainCommands::IsAdvancedGesture(Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier));
    // The keypad flag is no modifier key.
    EXPECT_TRUE(MainCommands::IsAdvancedGesture(Qt::MiddleButton,
                                                Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier));
}

TEST_F(MainWindow, HardIronGateComparesTheLeadingNumberOfTheFirmwareText)
{
    struct Case {
        const char* firmware;
        bool passes;
    };
    // The cases show a numeric comparison of the leading numbers: "10.1.23" passes although "10"
    // sorts before "3" as text, "3.0.99" fails against a 3.1 floor, and an empty text or "0.."
    // fails.
    const Case cases[] = {
        {"3.1.00", true}, {"3.1.01", true}, {"10.1.23", true}, {"3.0.99", false}, {"", false}, {"0..", false},
    };
    int opened = 0;
    main->registerModeless("mnuHardIronCal", [&] {
        ++opened;
        return new QWidget;
    });
    for (const Case& c : cases) {
        // Boxes are cleared per case so each failing case sees exactly its own message.
        seam.clear();
        shared().FirmwareVersion = c.firmware;
        const int before = opened;
        // The slot is called directly rather than through trigger.
        main->mnuHardIronCal_Click();
        if (c.passes) {
            EXPECT_TRUE(seam.boxes().isEmpty()) << c.firmware;
            EXPECT_EQ(sent(), kPolledWrite) << c.firmware;
            // The window from the first passing case stays open, so later passing cases raise it
            // and the factory count stays at one.
            EXPECT_EQ(opened, before == 0 ? 1 : before) << c.firmware;
            EXPECT_NE(main->openWindow("mnuHardIronCal"), nullptr);
        } else {
            ASSERT_EQ(seam.boxes().size(), 1) << c.firmware;
            EXPECT_EQ(seam.boxes()[0].prompt,
                      QString("Hard Iron Calibration is not supported in firmware version ") + c.firmware + "!");
            EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
            EXPECT_EQ(seam.boxes()[0].buttons, orbisk::MsgBoxButtons::OKOnly);
            // A refused version sends no polled-mode switch and opens no window.
            EXPECT_TRUE(sent(50).isEmpty()) << c.firmware << ": no switch";
            EXPECT_EQ(opened, before);
        }
    }
}

// Help looks for the PDF in the home path that env provides; only when the file exists is it
// opened, and otherwise a box says it is missing.
TEST_F(MainWindow, HelpOpensThePdfThroughTheSeamOrSaysItIsMissing)
{
    main->mnuHelpHelp->trigger();
    ASSERT_EQ(seam.boxes().size(), 1);
    EXPECT_EQ(seam.boxes()[0].prompt, "Orbisk Version 205 Help.pdf missing from application path!");
    EXPECT_EQ(seam.boxes()[0].title, "Orbisk");
    EXPECT_TRUE(seam.openedDocuments().isEmpty());

    seam.clear();
    // The minimal PDF header is enough, because only the file's presence is checked before it is
    // handed over to be opened.
    orbtest::writeFile(env.homePath("Orbisk Version 205 Help.pdf").toStdString(), "%PDF-1.4\n");
    main->mnuHelpHelp->trigger();
    EXPECT_TRUE(seam.boxes().isEmpty());
    EXPECT_EQ(seam.openedDocuments(), QStringList{env.homePath("Orbisk Version 205 Help.pdf")});
}

TEST_F(MainWindow, SwitchOnAPortHeldElsewhereLogsTwiceAndStillOpensTheWindow)
{
    // A second control opened on COM2 first makes Main's own open fail.
    MSComm viewPort;   // a sampling view holds the port
    viewPort.setCommPort(2);
    viewPort.setSettings("38400,n,8,1");
    viewPort.setPortOpen(true);
    bool opened = false;
    main->registerModeless("mnuAngles", [&] {
        opened = true;
        return new QWidget;
    });
    main->mnuAngles->trigger();
    EXPECT_TRUE(opened);
    // There are two boxes: one for the failed open and one for the failed switch.
    EXPECT_EQ(seam.boxes().size(), 2);
    const QString l = log();
    // The order of the records matters: the OpenCommPort failure under Screen Main is logged
    // before the SetToPolledMode one.
    const int open = l.indexOf("Source: OpenCommPort\r\nScreen: Main\r\n");
    const int polled = l.indexOf("Source: SetToPolledMode\r\n");
    EXPECT_GE(open, 0) << l.toStdString();
    EXPECT_GT(polled, open) << l.toStdString();
    // The switch's record carries error number 8018, and even after both failures Main's port is
    // not left open.
    EXPECT_TRUE(l.contains("Number: 8018\r\nSource: SetToPolledMode")) << l.toStdString();
    EXPECT_FALSE(main->MSComm1->PortOpen());
}

} // namespace
