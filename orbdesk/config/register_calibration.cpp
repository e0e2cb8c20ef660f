#include "orbdesk/config/register_calibration.h"

#include "orbdesk/config/gains/gains.h"
#include "orbdesk/config/hardiron/hard_iron_cal.h"
#include "orbdesk/shell/main/main_window.h"

namespace orbdesk {

void registerCalibrationWindows(Main& main)
{
    // The main window's firmware gate runs before this handler.
    main.registerModeless(QStringLiteral("mnuHardIronCal"), [] { return new HardIronCal; });
    main.registerModeless(QStringLiteral("mnuGains"), [] { return new Gains; });
}

} // namespace orbdesk
