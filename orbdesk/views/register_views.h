#pragma once

namespace orbdesk {

class Main;

// Puts the measurement views and the write-rate dialog behind their menu
// items: the Display items of the views (Vectors, Sensor Bits, Quaternions,
// Orientation Matrix, Angles, AnglesAccRate, QuatVec, Aircraft Instruments)
// and the advanced Tools > "Se&lf Test" open their view modeless (after the
// polled-mode switch, one instance, raised when open); Tools > "&Set Data
// Acquisition Sampling Rate" opens SetWriteRate modal, without the switch.
void registerViewWindows(Main& main);

} // namespace orbdesk
