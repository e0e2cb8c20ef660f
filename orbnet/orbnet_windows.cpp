/*
 * Registers each of orbnet's windows with the main window, then checks that no menu item is left
 * without a handler.
 */
#include "orbnet/orbnet_windows.h"

#include "orbnet/connect/network_connect.h"
#include "orbnet/devices/devices.h"
#include "orbnet/eeprommap/network_eeprom_map.h"
#include "orbnet/network_main.h"
#include "orbnet/temperature/network_temperature.h"
#include "orbnet/views/register_network_views.h"

namespace orbnet {

void registerOrbnetWindows(NetworkMain& main)
{
    registerNetworkConnectWindow(main);
    registerNetworkViewWindows(main);
    registerDevicesWindow(main, [] { showNetworkEEPROMmap(); });
    registerNetworkTemperatureWindow(main);
    // Must come last: an item registered after the check would be reported as unhandled.
    orbisk::requireEveryItemHandled(&main, main.registry(), NetworkMain::ownCommands());
}

} // namespace orbnet
