// orbdesk: the RS-232 desktop application.
#include "app_profile.h"
#include "connect.h"
#include "frame.h"
#include "main_window.h"
#include "register_dialogs.h"
#include "register_views.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbdesk"));
    orbisk::setProfile(orbisk::AppProfile::orbdesk());
    return orbisk::runDesktop([] {
        auto* main = new Main;
        registerConnectWindow(*main);
        registerViewWindows(*main);
        registerDialogs(*main);
        return main;
    });
}
