#pragma once

namespace orbnet {

class NetworkMain;

// Puts every window orbnet has behind the main window's items: the
// connection and detection, the views, Devices with its EEPROM map, and the
// temperatures. An item left with nothing behind it throws std::logic_error:
// the program does not start.
void registerOrbnetWindows(NetworkMain& main);

} // namespace orbnet
