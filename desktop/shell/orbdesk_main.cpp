// orbdesk: the RS-232 desktop application.
#include "desktop/config/register_calibration.h"
#include "desktop/config/eeprommap/register_config.h"
#include "desktop/shell/app_profile.h"
#include "desktop/shell/connect/connect.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/main/main_window.h"
#include "desktop/shell/dialogs/register_dialogs.h"
#include "desktop/views/register_views.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbdesk"));
    // The profile is set before runDesktop so that the windows built inside the lambda see
    // orbdesk's profile.
    orbisk::setProfile(orbisk::AppProfile::orbdesk());
    return orbisk::runDesktop([] {
        // Builds the Main window, then registers each window group on it, in the same order as
        // registerOrbdeskWindows.
        auto* main = new Main;
        registerConnectWindow(*main);
        registerViewWindows(*main);
        registerDialogs(*main);
        registerCalibrationWindows(*main);
        registerConfigWindows(*main);
        return main;
    });
}
