#pragma once

// The decoders known by their names, kept for them: each is its pure decoder
// (common/replies) over shared().ReplyBytes (its caller has checked the
// length and the echo) and fills its reply frame and value sets (the raw
// words when the checksum fails); true when the checksum matched and the
// conversion completed. Nothing on the sampling path calls them: the views
// decode the bytes the loop hands them into the reply value (SamplingView).
// Callable without a window.
#include "common/replies/decoders.h"

namespace orbdesk {

// Decoded value sets: fixed groups of doubles, in the order given.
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

// What these decoders fill besides the shared reply frame, and nothing else
// reads: the instantaneous frame and the value sets. One record for the run;
// everything starts as zero.
struct DecodedSets {
    double InstantReplyHeader = 0, InstantReplyTicks = 0, InstantReplyChecksum = 0, InstantReplySum = 0;
    RawSensorBitsSet RawSensorBits;
    Vector3Set StabMagField, StabAccel, CompAngRate;
    Vector3Set InstantMagField, InstantAccel, InstantAngRate;
    QuaternionSet StabQuaternion, InstantQuaternion;
    MatrixSet StabMatrix, InstantMatrix;
    EulerAnglesSet EulerAngles;
};

DecodedSets& decodedSets();

// Which reply envelope a decoder fills: the gyro-stabilized (and single-mode)
// decoders fill the shared ReplyHeader, ReplyTicks, ReplyChecksum,
// ReplySum; the instantaneous ones the Instant... fields of decodedSets().
enum class EnvelopeOf { Gyro, Instant };

struct EnvelopeFields {
    double& header;
    double& ticks;
    double& checksum;
    double& sum;
};

EnvelopeFields envelopeFields(EnvelopeOf envelope);

// The sensor's gain scales (MagGainScale, AccelGainScale, GyroGainScale).
orbisk::replies::GainScales gainScales();

// Raw sensor bits (0x01) into RawSensorBits; also the self-test view's.
bool DecodeSensorBitsReply();
// Vectors (0x02, 0x03) with MagGainScale, AccelGainScale, GyroGainScale.
bool DecodeGyroVectorsReply();
bool DecodeInstantVectorsReply();
// Quaternions (0x05, 0x04).
bool DecodeGyroQuaternionReply();
bool DecodeInstantQuaternionReply();
// Orientation matrix (0x0B, 0x0A), divided by its determinant; a
// determinant of 0 gives false.
bool DecodeGyroMatrixReply();
bool DecodeInstantMatrixReply();
// Euler angles (0x0E, 0x0D) into the one EulerAngles set.
bool DecodeGyroAnglesReply();
bool DecodeInstantAnglesReply();
// Euler angles, acceleration and rate (0x31).
bool DecodeAnglesAccRateReply();
// Quaternion and vectors (0x0C, 0x12).
bool DecodeGyroQuatVecReply();
bool DecodeInstantQuatVecReply();

} // namespace orbdesk
