/*
 * Builds the two programs' profiles and holds the one in force. orbnet starts as a copy of
 * orbdesk's profile and changes its texts and load-step rules, so both carry the same version
 * numbers. The current profile is a function-local static made on first use from orbdesk's, which
 * also sets the default box title; setProfile replaces it and sets the title again.
 */
#include "common/shell/app_profile.h"

#include "platform/qt/seam.h"

#ifndef ORBISK_VERSION_MAJOR
// Used only when the build does not define ORBISK_VERSION_MAJOR; then all three numbers come from
// here.
#define ORBISK_VERSION_MAJOR 2
#define ORBISK_VERSION_MINOR 0
#define ORBISK_VERSION_REVISION 5
#endif

namespace orbisk {

AppProfile AppProfile::orbdesk()
{
    AppProfile p;
    p.productTitle = QStringLiteral("Orbisk");
    p.settingsName = QStringLiteral("Orbisk-RS232");
    p.helpFileName = QStringLiteral("Orbisk Version 205 Help.pdf");
    p.frameCaption = QStringLiteral("Orbisk Data Acquisition and Display Software");
    p.appTitle = QStringLiteral("orbdesk");
    p.versionMajor = ORBISK_VERSION_MAJOR;
    p.versionMinor = ORBISK_VERSION_MINOR;
    p.versionRevision = ORBISK_VERSION_REVISION;
    p.portText = PortText::Integer16;
    p.clearsWriteInterval = true;
    return p;
}

AppProfile AppProfile::orbnet()
{
    AppProfile p = orbdesk();
    p.productTitle = QStringLiteral("Orbisk RS-485 Network");
    p.settingsName = QStringLiteral("OrbiskNetwork");
    p.helpFileName = QStringLiteral("Orbisk Version 200 Help.pdf");
    p.frameCaption = QStringLiteral("Talvane Orbisk RS-485 Network ");
    p.appTitle = QStringLiteral("orbnet");
    p.portText = PortText::LeadingNumber;
    p.clearsWriteInterval = false;
    return p;
}

namespace {
AppProfile& current()
{
    // Calling profile() before any setProfile still gives orbdesk's profile and a matching box
    // title.
    static AppProfile p = [] {
        AppProfile q = AppProfile::orbdesk();
        setDefaultBoxTitle(q.productTitle);
        return q;
    }();
    return p;
}
} // namespace

const AppProfile& profile()
{
    return current();
}

void setProfile(const AppProfile& p)
{
    current() = p;
    setDefaultBoxTitle(p.productTitle);
}

QString versionText(const AppProfile& p)
{
    // Versions 2, 0 and 5 give "2.0.5".
    return QStringLiteral("%1.%2.%3").arg(p.versionMajor).arg(p.versionMinor).arg(p.versionRevision);
}

} // namespace orbisk
