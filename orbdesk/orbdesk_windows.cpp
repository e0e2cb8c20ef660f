/*
 * Attaches each group of orbdesk windows to the main window's items, one register call per group,
 * then fails startup if any item, other than the main window's own commands, is left without a
 * handler.
 */
#include "orbdesk/orbdesk_windows.h"

#include "orbdesk/config/register_config.h"
#include "orbdesk/config/register_calibration.h"
#include "orbdesk/shell/connect/connect.h"
#include "orbdesk/shell/dialogs/register_dialogs.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/views/register_views.h"

namespace orbdesk {

void registerOrbdeskWindows(Main& main)
{
    registerConnectWindow(main);
    registerViewWindows(main);
    registerDialogs(main);
    registerCalibrationWindows(main);
    registerConfigWindows(main);
    orbisk::requireEveryItemHandled(&main, main.registry(), Main::ownCommands());
}

} // namespace orbdesk
