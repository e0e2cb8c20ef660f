// The dialogs and the tare runs behind the real main window's items.
#include "common/shell/about.h"
#include "common/shell/communication.h"
#include "common/shell/general.h"
#include "orbdesk/shell/connect/connect.h"
#include "platform/controls/cwnumedit.h"
#include "orbdesk/shell/dialogs/get_temperature.h"
#include "orbdesk/shell/main/main_window.h"
#include "platform/qt/mscomm.h"
#include "protocol/orbisk_protocol.h"
#include "orbdesk/shell/dialogs/register_dialogs.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "tests/common/support/desktop_env.h"
#include "orbdesk/shell/dialogs/set_mode.h"
#include "common/shell/shared_state.h"
#include "orbdesk/shell/tare/tare.h"
#include "platform/qt/timer.h"
#include "orbdesk/shell/dialogs/version_serial.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using orbisk::About;
using namespace orbdesk;

using orbtest::SensorLink;

namespace {

// Counts the requests in the emulator's log that equal the polled-mode write byte for byte, so
// other requests never add to the count.
int polledWrites(const SensorLink& link)
{
    return link.requests().count(orbtest::polledModeWrite());
}

// The polled-mode switch does not wait for the sensor: its write reaches the
// emulator's log when the emulator gets to it.
bool waitForPolledWrites(const SensorLink& link, int count)
{
    // The wait succeeds once at least `count` writes are logged within 5000 ms, but the result
    // also demands exact equality: with count 2 and three writes logged, the wait returns at once
    // and the equality check fails, so an extra switch is caught.
    return orbtest::waitUntil([&] { return polledWrites(link) >= count; }, 5000) && polledWrites(link) == count;
}

// Each test gets a new SensorLink and Main; `link` is declared first, so it is built before `main`
// and destroyed after it.
class Registered : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialogs are hooked onto the main window's items first; the Tools and Display menus
        // are then enabled so their items can be triggered.
        registerDialogs(main);
        main.mnuTools->setEnabled(true);
        main.mnuDisplay->setEnabled(true);
    }
    SensorLink link;
    Main main;
};

} // namespace

// Each case pairs one of Main's items with the class name of the modal it should open and whether
// it runs the polled-mode switch first.
TEST_F(Registered, EachItemOpensItsDialogAfterTheSwitchWhereItHasOne)
{
    ASSERT_TRUE(link.start()) << link.sim.error();
    const struct {
        QAction* Main::*item;
        const char* dialog;
        bool switched;
    } cases[] = {
        {&Main::mnuSetMode, "SetMode", true},
        {&Main::mnuGetTemperature, "GetTemperature", true},
        {&Main::mnuGetVersionSerial, "VersionSerial", false},
        {&Main::mnuAbout, "About", false},
    };
    // Running count of expected polled writes: SetMode makes it 1 and GetTemperature 2, while
    // VersionSerial and About leave it at 2.
    int switches = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // The item must open exactly one modal, of the expected class.
        EXPECT_EQ(orbtest::chooseWithModal(main.*c.item), QStringList{c.dialog});
        if (c.switched) ++switches;
        EXPECT_TRUE(waitForPolledWrites(link, switches));
    }
    // The extra 200 ms gives a late, unexpected switch time to reach the log before the final
    // count, and no message box may have appeared.
    orbtest::runEventLoop(200);
    EXPECT_EQ(polledWrites(link), switches);
    EXPECT_TRUE(link.seam.boxes().isEmpty());
}

TEST_F(Registered, TheAboutBoxShowsTheMainWindowsLogoAndTheVersion)
{
    // The version is loaded before the box is built, since Label2 is read from it.
    General::GetAppVersion();
    QImage logo;
    QString version;
    orbtest::chooseWithModal(main.mnuAbout, [&](QDialog* d) {
        auto* a = qobject_cast<About*>(d);
        logo = a->Picture1->pixmap(Qt::ReturnByValue).toImage();
        version = a->Label2->text();
    });
    const QImage want = main.Image2->pixmap(Qt::ReturnByValue).toImage();
    // Two null images compare equal, so the main window's picture must be non-null for the
    // comparison below to mean anything.
    ASSERT_FALSE(want.isNull());
    EXPECT_EQ(logo, want);
    EXPECT_EQ(version, "Version 2.0.5");
}

TEST_F(Registered, AContinuousModeStreamsUntilTheNextDisplayChoiceWritesPolledMode)
{
    ASSERT_TRUE(link.start()) << link.sim.error();
    orbtest::chooseWithModal(main.mnuSetMode, [](QDialog* d) {
        auto* m = qobject_cast<SetMode*>(d);
        m->optQCV->setChecked(true);
        m->cmdOK->click();
    });
    EXPECT_EQ(link.seam.prompts(),
              QStringList{"The Orbisk is now operating in CONTINUOUS Quaternions and Comp Vectors mode!"});
    // 0x12 is the code the mode dialog writes for the Quaternions and Comp Vectors option.
    EXPECT_EQ(link.eepromWord(ORB_ADDR_CONTINUOUS_MODE), 0x12);
    // Any incoming byte at all shows that the sensor is streaming.
    EXPECT_FALSE(orbtest::listenUntil([](const QByteArray& in) { return !in.isEmpty(); }).isEmpty());

    main.mnuVectors->trigger();  // no view behind it here: the switch alone
    EXPECT_TRUE(link.waitForEepromWord(ORB_ADDR_CONTINUOUS_MODE, 0));
    // Once the word is back to 0, 100 ms of silence shows that the stream has stopped.
    EXPECT_EQ(orbtest::listen(100), QByteArray());
}

TEST_F(Registered, TheTemperatureDialogReadsTheSensor)
{
    // The emulator starts with word 0x07 preset, which the dialog must show as "25".
    ASSERT_TRUE(link.start({"--words", "0x07=9830"})) << link.sim.error();
    QString celsius;
    orbtest::chooseWithModal(main.mnuGetTemperature, [&](QDialog* d) {
        auto* t = qobject_cast<GetTemperature*>(d);
        t->cmdGet->click();
        // The wait result is not checked: if the field never fills, the comparison with "25" fails
        // instead.
        orbtest::waitUntil([&] { return !t->txtC->text().isEmpty(); }, 10000);
        celsius = t->txtC->text();
        t->cmdOK->click();
    });
    EXPECT_EQ(celsius, "25");
}

TEST_F(Registered, TheFirmwareWindowShowsWhatTheLastConnectionRead)
{
    // The case table pairs port 4 with this emulator's presets and port 5 with the second
    // emulator's, so each connection reads different values.
    ASSERT_TRUE(link.start({"--set", "198=3101", "--set", "134=512"})) << link.sim.error();
    orbtest::OrbsimProcess other;
    ASSERT_TRUE(other.start(link.env.portsDir(), 5, {"--no-pacing", "--set", "198=3102", "--set", "134=77"}))
        << other.error();

    const struct {
        int port;
        const char* version;
        const char* serial;
    } cases[] = {{4, "3.1.01", "512"}, {5, "3.1.02", "77"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        Connect connect(&main);
        connect.NumEditCommPort->setValue(c.port);
        connect.optBaud38400->setChecked(true);
        connect.cmdConnectManual_Click();
        // The connection formats the raw value as dotted text, for example 3101 as "3.1.01" and
        // 3102 as "3.1.02".
        ASSERT_EQ(orbisk::shared().FirmwareVersion, c.version);

        // The count taken before the window opens shows that opening it adds no request.
        const int requestsBefore = link.requests().size();
        QString version, serial;
        orbtest::chooseWithModal(main.mnuGetVersionSerial, [&](QDialog* d) {
            auto* w = qobject_cast<VersionSerial*>(d);
            version = w->txtVersion->text();
            serial = w->txtSerialNumber->text();
        });
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(serial, c.serial);
        EXPECT_EQ(link.requests().size(), requestsBefore);
    }
}

TEST_F(Registered, TareRunsOnTheMainWindowsPortTimerAndItems)
{
    ASSERT_TRUE(link.start()) << link.sim.error();
    auto* runs = main.findChild<TareRuns*>();
    ASSERT_NE(runs, nullptr);
    // The tare runs share the main window's timer object rather than owning their own.
    EXPECT_EQ(runs->TimerTare, main.TimerTare);
    // The advanced items show after the gesture on the sensor picture.
    main.picOrbisk_MouseDown(Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier, 0, 0);
    ASSERT_TRUE(main.mnuTare->isVisible());

    // Starting the run checks the item, enables the timer and opens the main window's port.
    main.mnuTare->trigger();
    EXPECT_TRUE(main.mnuTare->isChecked());
    EXPECT_TRUE(main.TimerTare->Enabled());
    EXPECT_TRUE(main.MSComm1->PortOpen());
    // These items are disabled for the length of the run.
    for (QAction* a : {main.mnuDisplay->menuAction(), main.mnuHelp->menuAction(), main.mnuConnect,
                       main.mnuRemove, main.mnuSetCalcCycle, main.mnuGetVersionSerial})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // File, Exit, Tools and the Tare item itself stay enabled, so a second click on Tare can still
    // stop the run.
    for (QAction* a : {main.mnuFile->menuAction(), main.mnuExit, main.mnuTools->menuAction(), main.mnuTare})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    ASSERT_NE(runs->progress(), nullptr);

    // The emulator answers at once: the first tick ends the run.
    ASSERT_TRUE(orbtest::waitUntil([&] { return !link.seam.boxes().isEmpty(); }, 10000));
    // The expected text keeps the program's spelling "Cooordinate" exactly.
    EXPECT_EQ(link.seam.prompts(), QStringList{"Tare Cooordinate System succeeded!"});
    EXPECT_FALSE(main.mnuTare->isChecked());
    for (QAction* a : main.findChildren<QAction*>()) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(main.MSComm1->PortOpen());
    // A run first writes polled mode and only then sends the tare request.
    EXPECT_EQ(link.requests().mid(0, 2),
              (QList<QByteArray>{orbtest::polledModeWrite(), TareRuns::request(ORB_CMD_TARE)}));

    // Remove tare, stopped by a second click.
    link.seam.clear();
    // Starting a remove-tare run disables Tare; the second trigger stops the run and enables Tare
    // again.
    main.mnuRemove->trigger();
    EXPECT_TRUE(main.mnuRemove->isChecked());
    EXPECT_FALSE(main.mnuTare->isEnabled());
    main.mnuRemove->trigger();
    EXPECT_FALSE(main.mnuRemove->isChecked());
    EXPECT_EQ(link.seam.prompts(), QStringList{"Remove Tare Cooordinate System stopped by user!"});
    EXPECT_TRUE(main.mnuTare->isEnabled());
    EXPECT_FALSE(main.TimerRemove->Enabled());
    // Three polled writes in all: one before tare, one before remove tare and one when the user
    // stops it.
    EXPECT_TRUE(waitForPolledWrites(link, 3));
    EXPECT_TRUE(link.errorLog().isEmpty());
}
