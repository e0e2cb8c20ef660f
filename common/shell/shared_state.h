#pragma once

#include <QString>

namespace orbisk {

// The application's shared state: one record, alive for the whole run,
// through which windows pass what another window reads: the connection
// settings, the facts read from the sensor, the advanced mode and the write
// interval of data files. All code runs on the one user-interface thread,
// so windows read and write the members directly; nothing guards them. What
// belongs to one window (its requests and replies, its data file, its
// elapsed time, its last reply time) is the window's own.
// Everything starts as zero, False, empty; the frame's load step sets the
// start-up values.
struct SharedState {
    // --- Connection and sensor facts ---
    // The one serial port (COMn) and its line settings ("38400,n,8,1") that
    // Communication::OpenCommPort gives every port control.
    qint16 CurrentCommPort = 0;
    QString CurrentCommSettings;
    QString FirmwareVersion;          // as shown, such as "3.1.01"
    double FirmwareVersionNumber = 0; // the firmware version word
    double SerialNumber = 0;
    // Gain scales (EEPROM byte addresses 130, 230, 232); 65535 = not initialised.
    double GyroGainScale = 0;
    double AccelGainScale = 0;
    double MagGainScale = 0;
    bool AdvancedMode = false;        // never switched off again
    QString AppVersion;               // "2.0.5", set by General::GetAppVersion

    // --- Saving and timing ---
    double WriteIntervalTicks = 0;    // least tick difference between rows; 0 = every reply
    qint64 CounterFrequency = 0;      // counts per second of the counter (orbisk::clock())
};

// The one shared state of the running program.
SharedState& shared();
// Back to the start values (tests; the program never resets it).
void resetShared();

} // namespace orbisk
