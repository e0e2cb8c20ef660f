#pragma once

class Main;

// Puts the measurement views and the write-rate dialog behind their menu
// items: Display > "&Vectors", "&Sensor Bits", "&Quaternions" and
// "&Orientation Matrix" open their views modeless (after the polled-mode
// switch, one instance each, raised when open); Tools > "&Set Data
// Acquisition Sampling Rate" opens SetWriteRate modal, without the switch.
void registerViewWindows(Main& main);
