#pragma once

#include <QString>
#include <QtGlobal>
#include <initializer_list>

class MSComm;
class QObject;

// The module Communication: the port helpers every window that talks to the
// sensor uses.
namespace Communication {

// Opens a window's port control on the program's one port: when it is not
// open, sets CommPort = CurrentCommPort, Settings = CurrentCommSettings,
// InputLen = 0, then opens it. A control already open is left alone (nothing
// changes). A failure (no such port, the port held by another control or
// program, invalid settings) is logged with source "OpenCommPort" and the
// window's name as screen, and not passed on: the caller goes on with the
// port closed, and its next send fails in the caller.
// windowName is the window's fixed name ("Vectors"), not its caption; the
// QObject form takes the window's objectName().
void OpenCommPort(MSComm& control, const QString& windowName);
void OpenCommPort(MSComm& control, const QObject* window);
// The same without the report: a failure is thrown (orbisk::AppError), for
// callers that report it their own way.
void OpenCommPortOrThrow(MSComm& control);

// Closes the control when it is open; else does nothing. A failure is logged
// with source "CloseCommPort" and not passed on.
void CloseCommPort(MSComm& control, const QString& windowName);
void CloseCommPort(MSComm& control, const QObject* window);
// Closes each control, open or not, and lets no failure out, not even to the
// error log: for a window on its way out, or a failure already being
// reported, a second report of the same port would say nothing new.
void CloseQuietly(std::initializer_list<MSComm*> controls);

// The caption of the window of this program whose port control holds port
// n open; the empty text when none does (the port is free, missing, or held
// by another program). A search that cannot open a port asks it, so the
// user learns that the program's own sampling is in the way.
QString WindowHoldingPort(int port);
// What a search says of a port it passed over because this program's own
// window holds it; `again` is how the user searches again ("Auto Detect
// again").
QString HeldPortText(int port, const QString& window, const QString& again);

// Stores CurrentCommPort (decimal text) and CurrentCommSettings in the
// running program's settings store, section "Startup".
void SavePortSettings();

// Blocks for at least ms milliseconds on the monotonic counter (any uptime);
// no window, timer or serial event runs meanwhile. 0 or less returns at once.
void WaitMilliseconds(qint32 ms);

// A 16-bit word as a signed value: x - 65536 when x > 32767, else x.
double UnsignedToSigned(double x);
// A signed value as the word to send: x + 65536 when x < 0, else x.
double SignedToUnsigned(double x);

} // namespace Communication
