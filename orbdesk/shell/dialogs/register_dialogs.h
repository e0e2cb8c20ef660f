#pragma once

namespace orbdesk {

class Main;

// Puts the windows of this folder and the tare runs behind the main window's
// items: Tools > Set Continuous/Polled Mode and Get Temperature (after the
// polled-mode switch), Get Firmware and Serial and Help > About (without
// it), and the two tare items, whose runs use the main window's port control
// and timers.
void registerDialogs(Main& main);

} // namespace orbdesk
