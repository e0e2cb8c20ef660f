/*
 * Opens and closes the shell's serial ports and holds small timing and word conversions. Opening
 * applies the shared state's port number and settings before setting PortOpen; the throwing form
 * leaves failure to the caller, while the other forms report an AppError through
 * General::SimpleErrorHandler with the window's object name. WindowHoldingPort searches every
 * top-level window's MSComm children for an open one on a port, naming the window for
 * HeldPortText's message. WaitMilliseconds waits on the clock's counter in short sleeps.
 */
#include "common/shell/communication.h"

#include "platform/qt/app_error.h"
#include "platform/qt/clock.h"
#include "common/shell/app_profile.h"
#include "common/shell/general.h"
#include "platform/qt/mscomm.h"
#include "common/shell/shared_state.h"
#include "platform/qt/settings_store.h"

#include <QApplication>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <thread>

using namespace orbisk;

namespace Communication {

void OpenCommPortOrThrow(MSComm& control)
{
    // An open port is left as it is, keeping its port number and settings even when the shared
    // state has changed since.
    if (control.PortOpen()) return;
    const SharedState& s = shared();
    control.setCommPort(s.CurrentCommPort);
    control.setSettings(s.CurrentCommSettings);
    control.setInputLen(0);
    // Port number and settings are set first so the port opens with them.
    control.setPortOpen(true);
}

void OpenCommPort(MSComm& control, const QString& windowName)
{
    try {
        OpenCommPortOrThrow(control);
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("OpenCommPort"), windowName);
    }
}

void OpenCommPort(MSComm& control, const QObject* window)
{
    // A null window reports an empty window name.
    OpenCommPort(control, window ? window->objectName() : QString());
}

void CloseCommPort(MSComm& control, const QString& windowName)
{
    // A port that is already closed is left alone and nothing is reported.
    if (!control.PortOpen()) return;
    try {
        control.setPortOpen(false);
    } catch (const AppError& e) {
        General::SimpleErrorHandler(e, QStringLiteral("CloseCommPort"), windowName);
    }
}

void CloseCommPort(MSComm& control, const QObject* window)
{
    CloseCommPort(control, window ? window->objectName() : QString());
}

// Each close has its error swallowed, so one failing control does not stop the rest; every pointer
// given must be non-null.
void CloseQuietly(std::initializer_list<MSComm*> controls)
{
    for (MSComm* control : controls) {
        try {
            control->setPortOpen(false);
        } catch (const AppError&) {
        }
    }
}

QString WindowHoldingPort(int port)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (MSComm* control : top->findChildren<MSComm*>()) {
            // The first open control on the port decides the answer.
            if (!control->PortOpen() || control->CommPort() != port) continue;
            QObject* o = control->parent();
            while (o && !o->isWidgetType()) o = o->parent();
            const auto* window = static_cast<QWidget*>(o);
            if (!window) return top->windowTitle();
            // A window with an empty title is named by its object name.
            return window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle();
        }
    }
    return QString();
}

QString HeldPortText(int port, const QString& window, const QString& again)
{
    // Port 3, window "Vectors" and "search again" give "Comm 3 is in use by this program's Vectors
    // window and was not searched: stop its sampling first, then search again."
    return QStringLiteral("Comm ") + QString::number(port) + QStringLiteral(" is in use by this program's ") +
           window + QStringLiteral(" window and was not searched: stop its sampling first, then ") + again +
           QLatin1Char('.');
}

void WaitMilliseconds(qint32 ms)
{
    // Zero or negative waits return at once, without reading the clock.
    if (ms <= 0) return;
    const Clock& c = orbisk::clock();
    const qint64 start = c.counterNow();
    const qint64 frequency = c.counterFrequency();
    for (;;) {
        const qint64 passed = c.counterNow() - start;
        // passed / frequency >= ms / 1000, without overflow or rounding down
        if (passed / frequency * 1000 + passed % frequency * 1000 / frequency >= ms) return;
        // Sleep in short steps rather than spin; the wait ends at the first
        // reading that reaches the time.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

double UnsignedToSigned(double x)
{
    // 40000 becomes -25536; 32767 and below stay as they are.
    return x > 32767 ? x - 65536 : x;
}

double SignedToUnsigned(double x)
{
    // -1 becomes 65535; the inverse of UnsignedToSigned over -32768..32767.
    return x < 0 ? x + 65536 : x;
}

void SavePortSettings()
{
    const orbisk::SharedState& s = orbisk::shared();
    const QString app = orbisk::profile().settingsName;
    const QString section = QLatin1String(orbisk::StartupSection);
    // The port number is stored as decimal text and the settings text as it is, both under the
    // Startup section of the program's settings name.
    orbisk::SaveSetting(app, section, QLatin1String(orbisk::CurrentCommPortKey),
                        QString::number(s.CurrentCommPort));
    orbisk::SaveSetting(app, section, QLatin1String(orbisk::CurrentCommSettingsKey),
                        s.CurrentCommSettings);
}

} // namespace Communication
