/*
 * Registers four configuration windows with the main window, each under its menu item's object
 * name with a lambda that creates a new window.
 */
#include "orbdesk/config/register_config.h"

#include "orbdesk/config/analog/analog.h"
#include "orbdesk/config/calccycle/calc_cycle.h"
#include "common/eeprom/eeprom_map.h"
#include "orbdesk/config/vertical/vertical.h"
#include "orbdesk/shell/main/main_window.h"

using orbisk::EEPROMmap;

namespace orbdesk {

void registerConfigWindows(Main& main)
{
    // The map's class comes from the orbisk namespace; the other three are this program's own.
    main.registerModeless(QStringLiteral("mnuEEPROMmap"), [] { return new EEPROMmap; });
    main.registerModeless(QStringLiteral("mnuAnalog"), [] { return new Analog; });
    main.registerModeless(QStringLiteral("mnuVertical"), [] { return new Vertical; });
    main.registerModeless(QStringLiteral("mnuSetCalcCycle"), [] { return new CalcCycle; });
}

} // namespace orbdesk
