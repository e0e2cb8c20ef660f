/*
 * Hands Main a factory for each of four Tools items: the EEPROM map, analog, vertical and
 * calc-cycle windows. The lambdas only construct a window; when and how often they run is left to
 * registerModeless.
 */
#include "desktop/config/eeprommap/register_config.h"

#include "desktop/config/analog/analog.h"
#include "desktop/config/calccycle/calc_cycle.h"
#include "desktop/config/eeprommap/eeprom_map.h"
#include "desktop/config/vertical/vertical.h"
#include "desktop/shell/main/main_window.h"

void registerConfigWindows(Main& main)
{
    main.registerModeless(QStringLiteral("mnuEEPROMmap"), [] { return new EEPROMmap; });
    main.registerModeless(QStringLiteral("mnuAnalog"), [] { return new Analog; });
    main.registerModeless(QStringLiteral("mnuVertical"), [] { return new Vertical; });
    main.registerModeless(QStringLiteral("mnuSetCalcCycle"), [] { return new CalcCycle; });
}
