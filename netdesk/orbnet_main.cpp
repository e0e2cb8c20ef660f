// orbnet: the RS-485 network application.
#include "desktop/shell/app_profile.h"
#include "desktop/shell/frame.h"
#include "netdesk/connect/network_connect.h"
#include "netdesk/devices/devices.h"
#include "netdesk/network_main.h"
#include "netdesk/views/register_network_views.h"
#include "netdesk/temperature/network_temperature.h"
#include "netdesk/eeprommap/network_eeprom_map.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbnet"));
    // The orbnet profile is set before runDesktop so that it is already in place when the main
    // window is built.
    orbisk::setProfile(orbisk::AppProfile::orbnet());
    // The network is always polled: no mode write precedes any window.
    return orbisk::runDesktop([] {
        // The factory builds the main window and registers each of its windows on it before
        // returning it to runDesktop.
        auto* main = new NetworkMain;
        registerNetworkConnectWindow(*main);
        registerNetworkViewWindows(*main);
        // The devices window gets a callback, not a window, so it opens the EEPROM map only when
        // it is asked to.
        registerDevicesWindow(*main, [] { showNetworkEEPROMmap(); });
        registerNetworkTemperatureWindow(*main);
        return main;
    });
}
