#pragma once

class Main;

// Puts the configuration windows behind their Tools items: "&EEPROM Map"
// opens EEPROMmap modeless after the polled-mode switch (one instance,
// raised when open).
void registerConfigWindows(Main& main);
