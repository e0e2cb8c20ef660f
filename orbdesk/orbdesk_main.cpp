// orbdesk: the RS-232 desktop application.
#include "common/shell/app_profile.h"
#include "common/shell/frame.h"
#include "orbdesk/shell/main/main_window.h"
#include "orbdesk/orbdesk_windows.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbdesk"));
    orbisk::setProfile(orbisk::AppProfile::orbdesk());
    // runDesktop is given a factory that builds the main window and registers every window behind
    // its items; the profile is set before that.
    return orbisk::runDesktop([] {
        auto* main = new orbdesk::Main;
        orbdesk::registerOrbdeskWindows(*main);
        return main;
    });
}
