#pragma once

#include "platform/qt/clock.h"
#include "tests/support/tempdir.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QAction;
class QProcess;
class QDialog;

namespace orbtest {

// The world of one desktop test: fresh temporary folders for the program
// folder (ORBISK_HOME), the settings store (XDG_CONFIG_HOME) and the serial
// ports (ORBISK_PORTS), a fresh shared state, orbdesk's profile and no
// earlier EndProgram. Everything is put back when it goes.
class DesktopEnv {
public:
    DesktopEnv();
    ~DesktopEnv();
    DesktopEnv(const DesktopEnv&) = delete;
    DesktopEnv& operator=(const DesktopEnv&) = delete;

    // The program folder, the settings folder, the port folder.
    QString home() const { return QString::fromStdString(home_.path()); }
    QString config() const { return QString::fromStdString(config_.path()); }
    QString ports() const { return QString::fromStdString(ports_.path()); }
    std::string portsDir() const { return ports_.path(); }
    QString homePath(const QString& relative) const { return home() + "/" + relative; }

    // The error log's bytes; empty when there is none.
    QByteArray errorLog() const;
    // Creates the "Data Files" and "Logs" folders, as a start-up does.
    void makeFolders() const;

    // The running profile's settings store, section "Startup".
    void setSetting(const QString& key, const QString& value) const;
    QString setting(const QString& key, const QString& def = QString()) const;

    // Starts a desktop program (offscreen) in this world and waits until its
    // load step has run: it holds its single-instance lock (settingsName, this
    // program folder) and both folders exist. False when it did not start or
    // that did not come.
    bool startProgram(QProcess& process, const QString& path, const QString& settingsName) const;

private:
    TempDir home_{"orbhome"};
    TempDir config_{"orbcfg"};
    TempDir ports_{"orbports"};
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    Saved saved_[3];
};

// Runs the event loop for about ms milliseconds.
void runEventLoop(int ms);
// Chooses a menu item and, when it opens a modal dialog, hands the dialog to
// handle() and closes it if it is still open. The names of the dialogs seen.
QStringList chooseWithModal(QAction* item, const std::function<void(QDialog*)>& handle = {});
// Runs the event loop until pred() is true or timeoutMs passed; pred's last value.
// The default is generous: on two busy cores an exchange under the sanitizers
// can take seconds, and a condition that holds returns at once.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);
// The same, running no event: a condition that must come true while nothing
// is called (a reply waiting, a display falling due).
bool waitWithoutEvents(const std::function<bool()>& pred, int timeoutMs = 10000);

// A clock whose wall time is fixed by the test and whose counter runs with
// the real one, shifted by an offset (or stands still). Installs itself for
// its lifetime.
class FakeClock : public orbisk::Clock {
public:
    FakeClock();
    ~FakeClock() override;
    QDateTime wallTime;            // what now() returns; invalid = the real time
    qint64 counterOffset = 0;      // added to counterNow()
    qint64 frequency = 1000000000; // counterFrequency()
    bool freezeCounter = false;    // counterNow() returns counterOffset alone

    QDateTime now() const override;
    qint64 counterNow() const override;
    qint64 counterFrequency() const override { return frequency; }

private:
    orbisk::Clock* previous_;
};

} // namespace orbtest
