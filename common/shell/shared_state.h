#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace orbisk {

// Decoded value sets: fixed groups of doubles, in the order given. The
// decoders known by their names write them (raw words first, converted values
// after a good checksum); the views show and save the reply value instead.
// operator[] gives the members in that order.
struct RawSensorBitsSet {
    double Mag1 = 0, Mag2 = 0, Mag3 = 0, Acc1 = 0, Acc2 = 0, Acc3 = 0, AngRate1 = 0, AngRate2 = 0,
           AngRate3 = 0;
    static constexpr int size = 9;
    double& operator[](int i);
    double operator[](int i) const { return const_cast<RawSensorBitsSet&>(*this)[i]; }
};

struct Vector3Set {
    double X = 0, Y = 0, Z = 0;
    static constexpr int size = 3;
    double& operator[](int i);
    double operator[](int i) const { return const_cast<Vector3Set&>(*this)[i]; }
};

struct QuaternionSet {
    double q0 = 0, q1 = 0, q2 = 0, q3 = 0;
    static constexpr int size = 4;
    double& operator[](int i);
    double operator[](int i) const { return const_cast<QuaternionSet&>(*this)[i]; }
};

// Orientation matrix in wire order: column by column.
struct MatrixSet {
    double M11 = 0, M21 = 0, M31 = 0, M12 = 0, M22 = 0, M32 = 0, M13 = 0, M23 = 0, M33 = 0;
    static constexpr int size = 9;
    double& operator[](int i);
    double operator[](int i) const { return const_cast<MatrixSet&>(*this)[i]; }
};

// Degrees; one set for both sampling modes. The sensor sends roll, pitch,
// yaw; the set keeps them in the order Pitch, Yaw, Roll.
struct EulerAnglesSet {
    double Pitch = 0, Yaw = 0, Roll = 0;
};

// The application's shared state: one record, alive for the whole run,
// through which every window exchanges the connection settings, the facts
// read from the sensor, the last reply and its decoded values and the
// write interval of data files. All code runs on the one user-interface
// thread, so windows read and write the members directly; nothing guards
// them. What belongs to one window (its data file, its elapsed time, its
// last reply time) is the window's own.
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

    // --- The sensor exchange ---
    // The command just sent or the reply just read; replaced whole by each.
    QByteArray ReplyBytes;
    // Frame of the last reply decoded (gyro-stabilized and single-mode decoders).
    double ReplyHeader = 0, ReplyTicks = 0, ReplyChecksum = 0, ReplySum = 0;
    // The same for the instantaneous-mode decoders.
    double InstantReplyHeader = 0, InstantReplyTicks = 0, InstantReplyChecksum = 0,
           InstantReplySum = 0;

    // --- Decoded value sets ---
    RawSensorBitsSet RawSensorBits;
    Vector3Set StabMagField, StabAccel, CompAngRate;
    Vector3Set InstantMagField, InstantAccel, InstantAngRate;
    QuaternionSet StabQuaternion, InstantQuaternion;
    MatrixSet StabMatrix, InstantMatrix;
    EulerAnglesSet EulerAngles;

    // --- Saving and timing ---
    double WriteIntervalTicks = 0;    // least tick difference between rows; 0 = every reply
    qint64 CounterFrequency = 0;      // counts per second of the counter (orbisk::clock())

    // --- Held for the configuration windows ---
    double EEPROMValue = 0;           // value of the last EEPROM read reply
    std::array<QString, 128> EEPROMFieldNames;  // index = byte address / 2
};

// The one shared state of the running program.
SharedState& shared();
// Back to the start values (tests; the program never resets it).
void resetShared();

} // namespace orbisk
