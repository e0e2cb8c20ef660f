#pragma once

class NetworkMain;

// Puts every window orbnet has behind the main window's items: the
// detection, the devices and their EEPROM map, the temperatures and the
// views.
void registerOrbnetWindows(NetworkMain& main);
