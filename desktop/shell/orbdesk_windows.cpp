/*
 * Registers every orbdesk window group on a given Main window, in a fixed order: connect, views,
 * dialogs, calibration, then configuration.
 */
#include "desktop/shell/orbdesk_windows.h"

#include "desktop/config/eeprommap/register_config.h"
#include "desktop/config/register_calibration.h"
#include "desktop/shell/connect/connect.h"
#include "desktop/shell/dialogs/register_dialogs.h"
#include "desktop/shell/main/main_window.h"
#include "desktop/views/register_views.h"

void registerOrbdeskWindows(Main& main)
{
    registerConnectWindow(main);
    registerViewWindows(main);
    registerDialogs(main);
    registerCalibrationWindows(main);
    registerConfigWindows(main);
}
