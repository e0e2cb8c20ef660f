// orbdesk: the RS-232 desktop application.
#include "app_profile.h"
#include "frame.h"
#include "main_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbdesk"));
    orbisk::setProfile(orbisk::AppProfile::orbdesk());
    return orbisk::runDesktop([] { return new Main; });
}
