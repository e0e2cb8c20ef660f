// The firmware-and-serial window and the About box: they show what the
// program knows and send nothing.
#include "common/shell/about.h"
#include "common/shell/app_profile.h"
#include "common/shell/general.h"
#include "tests/orbdesk/dialogs/sensor_link.h"
#include "common/shell/shared_state.h"
#include "orbdesk/shell/dialogs/version_serial.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using orbisk::About;
using namespace orbdesk;

TEST(VersionSerialWindow, ShowsTheValuesOfTheLastConnectionAndSendsNothing)
{
    orbtest::SensorLink link;
    ASSERT_TRUE(link.start()) << link.sim.error();
    // The serial is a double but is shown as a whole number, for example 512 as "512"; an empty
    // version and a zero serial show as "" and "0".
    const struct {
        const char* version;
        double serial;
        const char* serialText;
    } cases[] = {
        {"3.1.01", 512, "512"},
        {"3.2.00", 65535, "65535"},  // a reconnection to another sensor
        {"", 0, "0"},
    };
    for (const auto& c : cases) {
        orbisk::shared().FirmwareVersion = c.version;
        orbisk::shared().SerialNumber = c.serial;
        VersionSerial w;
        EXPECT_EQ(w.windowTitle(), "Firmware and Serial");
        // Both fields are checked before show(), so the window reads the shared values when it is
        // built.
        EXPECT_EQ(w.txtVersion->text(), c.version);
        EXPECT_EQ(w.txtSerialNumber->text(), c.serialText);
        w.show();
        w.cmdOK->click();
        EXPECT_FALSE(w.isVisible());
    }
    // After 50 ms of event processing, the emulator must have received no request from any window.
    orbtest::runEventLoop(50);
    EXPECT_TRUE(link.requests().isEmpty());
}

TEST(AboutBox, ShowsTheProgramsVersion)
{
    orbtest::DesktopEnv env;
    General::GetAppVersion();
    About a;
    EXPECT_EQ(a.windowTitle(), "About");
    EXPECT_EQ(a.Label1->text(), "Orbisk Data Acquisition and Display Software");
    EXPECT_EQ(a.Label5->text(), "for RS-232");
    // Label2 is "Version " followed by the profile's version text, which is 2.0.5 by default.
    EXPECT_EQ(a.Label2->text(), "Version " + orbisk::versionText(orbisk::profile()));
    EXPECT_EQ(a.Label2->text(), "Version 2.0.5");
    EXPECT_FALSE(a.Label4->text().isEmpty());

    // With the profile set to 3.10.0 and the version reloaded, a new box shows the minor part as
    // "10" with no padding.
    orbisk::AppProfile p = orbisk::AppProfile::orbdesk();
    p.versionMajor = 3;
    p.versionMinor = 10;
    p.versionRevision = 0;
    orbisk::setProfile(p);
    General::GetAppVersion();
    About b;
    EXPECT_EQ(b.Label2->text(), "Version 3.10.0");
}
