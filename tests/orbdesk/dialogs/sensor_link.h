#pragma once

#include "tests/common/support/desktop_env.h"
#include "tests/common/support/pty_port.h"
#include "tests/common/support/scripted_seam.h"
#include "tests/common/support/sim_sensor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class MSComm;

namespace orbtest {

// A desktop test with the emulator on COM4: fresh folders, a scripted seam,
// the program's port settings pointing at the emulator, and the emulator's
// request log and EEPROM file to read back.
class SensorLink {
public:
    static constexpr int kPort = 4;

    SensorLink();

    // Starts orbsim with --no-pacing, its log and EEPROM file, and extra.
    bool start(const std::vector<std::string>& extra = {}, bool pacing = false);

    // The requests the emulator received, in order.
    QList<QByteArray> requests() const { return sim.requests(); }
    // The value of an EEPROM word as the emulator saved it, once every change
    // it answered is in its file; -1 when unknown.
    int eepromWord(int byteAddress) const;
    // Waits until the emulator has stored the value (a write whose reply
    // nobody waits for may come later).
    bool waitForEepromWord(int byteAddress, int value) const;
    QString errorLog() const { return QString::fromLatin1(env.errorLog()); }

    DesktopEnv env;
    ScriptedSeam seam;
    SimSensor sim;
    std::string eepromPath;
};

// A desktop test that plays the sensor itself on COMn: fresh folders, a
// scripted seam, the program's port settings pointing at the test's end.
class PtyLink {
public:
    explicit PtyLink(int com);

    // What the program sent: at least count bytes unless timeoutMs passes
    // first (the line may hand them over in pieces).
    QByteArray receiveBytes(int count, int timeoutMs = 5000) const;

    DesktopEnv env;
    ScriptedSeam seam;
    PtyPort pty;
};

// The write of the operating-mode word 132.
QByteArray modeWrite(unsigned char code);
// The request of the polled-mode switch: word 132 := 0.
QByteArray polledModeWrite();
// What the main window's polled-mode switch does: on the control given (the
// main window's own), else on one of its own; failures are logged with the
// source "SetToPolledMode".
void runPolledModeSwitch(MSComm* control = nullptr);

// What arrives on the port, read on a control of the test that holds it for
// ms milliseconds.
QByteArray listen(int ms);
// The same, held until what arrived satisfies enough or timeoutMs passed.
QByteArray listenUntil(const std::function<bool(const QByteArray&)>& enough, int timeoutMs = 5000);

} // namespace orbtest
