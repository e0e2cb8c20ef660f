#pragma once

namespace orbnet {

class NetworkMain;

// Puts every window orbnet has behind the main window's items: the
// connection and detection, the views, Devices with its EEPROM map, and the
// temperatures.
void registerOrbnetWindows(NetworkMain& main);

} // namespace orbnet
