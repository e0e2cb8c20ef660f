#pragma once

namespace orbdesk {

class Main;

// Puts the configuration windows behind their Tools items, each opened
// modeless after the polled-mode switch (one instance, raised when open):
// "&EEPROM Map", and the advanced "Analog Outpu&t", "&Vertical Gyro Mode" and
// "Set Timer Tic&k Interval".
void registerConfigWindows(Main& main);

} // namespace orbdesk
