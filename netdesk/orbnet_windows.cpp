/*
 * Builds every orbnet window on a NetworkMain in one call: the connect window, the data views, the
 * devices window, whose callback opens the EEPROM map, and the temperature window.
 */
#include "netdesk/orbnet_windows.h"

#include "netdesk/connect/network_connect.h"
#include "netdesk/devices/devices.h"
#include "netdesk/eeprommap/network_eeprom_map.h"
#include "netdesk/network_main.h"
#include "netdesk/temperature/network_temperature.h"
#include "netdesk/views/register_network_views.h"

void registerOrbnetWindows(NetworkMain& main)
{
    registerNetworkConnectWindow(main);
    registerNetworkViewWindows(main);
    registerDevicesWindow(main, [] { showNetworkEEPROMmap(); });
    registerNetworkTemperatureWindow(main);
}
