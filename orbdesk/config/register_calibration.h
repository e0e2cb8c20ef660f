#pragma once

namespace orbdesk {

class Main;

// The hard-iron calibration and system-gains windows behind the main
// window's Tools items.
void registerCalibrationWindows(Main& main);

} // namespace orbdesk
