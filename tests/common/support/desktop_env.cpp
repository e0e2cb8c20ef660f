/*
 * Sets up and tears down the desktop test world. DesktopEnv saves three environment variables and
 * points them at its own temporary folders. It resets the shared state, profile and ended flag
 * both when it is built and when it goes. Its helpers read the error log, make folders, use the
 * Startup settings and start a program offscreen. The free functions drive the Qt event loop: a
 * fixed run, waits with or without events, and handling the modal dialog a menu item opens.
 * FakeClock stands in for the global clock while it lives.
 */
#include "tests/common/support/desktop_env.h"

#include "common/shell/app_profile.h"
#include "platform/qt/seam.h"
#include "platform/qt/settings_store.h"
#include "platform/qt/single_instance.h"
#include "common/shell/shared_state.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orbtest {

DesktopEnv::DesktopEnv()
{
    const char* names[3] = {"ORBISK_HOME", "XDG_CONFIG_HOME", "ORBISK_PORTS"};
    const std::string values[3] = {home_.path(), config_.path(), ports_.path()};
    for (int i = 0; i < 3; ++i) {
        const char* old = std::getenv(names[i]);
        // The old value is copied at once, because the pointer getenv returns may not survive the
        // setenv that follows.
        saved_[i] = {names[i], old != nullptr, old ? old : ""};
        setenv(names[i], values[i].c_str(), 1);
    }
    orbisk::resetShared();
    orbisk::setProfile(orbisk::AppProfile::orbdesk());
    orbisk::resetProgramEnded();
}

DesktopEnv::~DesktopEnv()
{
    for (const Saved& s : saved_) {
        if (s.had) setenv(s.name, s.value.c_str(), 1);
        else unsetenv(s.name);
    }
    // Reset again on the way out, so state this test left behind does not reach the next one.
    orbisk::resetShared();
    orbisk::setProfile(orbisk::AppProfile::orbdesk());
    orbisk::resetProgramEnded();
}

QByteArray DesktopEnv::errorLog() const
{
    QFile f(homePath("Logs/error.log"));
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

void DesktopEnv::makeFolders() const
{
    QDir(home()).mkpath("Data Files");
    QDir(home()).mkpath("Logs");
}

void DesktopEnv::setSetting(const QString& key, const QString& value) const
{
    orbisk::SaveSetting(orbisk::profile().settingsName, "Startup", key, value);
}

QString DesktopEnv::setting(const QString& key, const QString& def) const
{
    return orbisk::GetSetting(orbisk::profile().settingsName, "Startup", key, def);
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool DesktopEnv::startProgram(QProcess& process, const QString& path, const QString& settingsName) const
{
    // The lock path comes from the same settings name and program folder the started program uses,
    // so its file existing shows the program took the lock.
    const QString lock = orbisk::SingleInstance(settingsName, home()).lockPath();
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // The child runs offscreen whatever the test process itself uses.
    pe.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(pe);
    process.start(path, QStringList());
    if (!process.waitForStarted(5000)) return false;
    return waitUntil(
        [&] {
            return QFile::exists(lock) && QDir(homePath("Data Files")).exists() &&
                   QDir(homePath("Logs")).exists();
        },
        10000);
}

QStringList chooseWithModal(QAction* item, const std::function<void(QDialog*)>& handle)
{
    QStringList seen;
    QTimer poll;
    bool busy = false;
    // The timer fires inside the event loop of the modal dialog, because trigger() does not return
    // while that dialog runs. busy stops a re-entrant tick while handle() runs its own event loop.
    // Names in seen keep a dialog from being handled twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (busy || !d || seen.contains(d->objectName())) return;
        busy = true;
        seen << d->objectName();
        if (handle) handle(d);
        // Only a dialog the handler left open is rejected, which ends its exec() and lets
        // trigger() return.
        if (d->isVisible()) d->reject();
        busy = false;
    });
    poll.start(10);
    item->trigger();
    return seen;
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // One last check at the deadline, so a condition that came true just then still counts.
        if (t.elapsed() >= timeoutMs) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        // The short loop runs only while pred is still false, so a condition met by the posted
        // events returns without the 5 ms pause.
        if (!pred()) runEventLoop(5);
    }
    return true;
}

bool waitWithoutEvents(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer spent;
    spent.start();
    while (!pred()) {
        // Only sleeps, with no event processed, so pred must come true from another thread or from
        // time alone.
        if (spent.elapsed() > timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

FakeClock::FakeClock() : previous_(&orbisk::clock())
{
    orbisk::setClock(this);
}

FakeClock::~FakeClock()
{
    orbisk::setClock(previous_);
}

QDateTime FakeClock::now() const
{
    // With an invalid wallTime, now() falls back to the base clock's real time.
    return wallTime.isValid() ? wallTime : orbisk::Clock::now();
}

qint64 FakeClock::counterNow() const
{
    // For example, with counterOffset 500 and the counter frozen, every call returns 500.
    // Unfrozen, each call returns the real counter plus 500.
    return freezeCounter ? counterOffset : orbisk::Clock::counterNow() + counterOffset;
}

} // namespace orbtest
