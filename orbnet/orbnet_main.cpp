// orbnet: the RS-485 network application.
#include "common/shell/app_profile.h"
#include "common/shell/frame.h"
#include "orbnet/network_main.h"
#include "orbnet/orbnet_windows.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbnet"));
    orbisk::setProfile(orbisk::AppProfile::orbnet());
    // The network is always polled: no mode write precedes any window.
    return orbisk::runDesktop([] {
        auto* main = new orbnet::NetworkMain;
        orbnet::registerOrbnetWindows(*main);
        return main;
    });
}
