#pragma once

#include <QString>

namespace orbisk {

// What makes the shared shell code one program or the other: the texts and
// the few start-up differences of orbdesk and orbnet. Set once at start-up
// (setProfile) before the frame loads; everything in the shell reads it.
struct AppProfile {
    // Message-box title of every box: "Orbisk" / "Orbisk RS-485 Network".
    QString productTitle;
    // Settings-store application name: "Orbisk-RS232" / "OrbiskNetwork".
    QString settingsName;
    // Help file in the program folder.
    QString helpFileName;
    // Caption of the frame window.
    QString frameCaption;
    // The short program name on the error record's "Application: " line.
    QString appTitle;
    // Version numbers: AppVersion and the error record's "Version: " line.
    int versionMajor = 0;
    int versionMinor = 0;
    int versionRevision = 0;

    // How the load step reads the stored "CurrentCommPort" text.
    enum class PortText {
        Integer16,      // orbdesk: a 16-bit integer; any other text is an error (logged)
        LeadingNumber,  // orbnet: the number the text begins with, 0 when none
    };
    PortText portText = PortText::Integer16;
    // orbdesk's load step clears WriteIntervalTicks.
    bool clearsWriteInterval = true;

    static AppProfile orbdesk();
    static AppProfile orbnet();
};

// The profile of the running program (orbdesk's until set).
const AppProfile& profile();
// Sets the profile; also makes its product title the default box title.
void setProfile(const AppProfile& p);

// "major.minor.revision", each in plain digits ("2.0.5").
QString versionText(const AppProfile& p);

// Settings-store section and keys of the port settings.
inline const char* const StartupSection = "Startup";
inline const char* const CurrentCommPortKey = "CurrentCommPort";
inline const char* const CurrentCommSettingsKey = "CurrentCommSettings";
inline const char* const DefaultCommPortText = "1";
inline const char* const DefaultCommSettings = "38400,n,8,1";

} // namespace orbisk
