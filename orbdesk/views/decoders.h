#pragma once

// The decoders known by their names, kept for them: each is its pure decoder
// (common/replies) over shared().ReplyBytes (its caller has checked the
// length and the echo) and fills its reply frame and value sets (the raw
// words when the checksum fails); true when the checksum matched and the
// conversion completed. The views decode into the reply value instead
// (SamplingView). Callable without a window.
#include "common/replies/decoders.h"

namespace orbdesk {

// Which reply frame a decoder fills: the gyro-stabilized (and single-mode)
// decoders fill ReplyHeader, ReplyTicks, ReplyChecksum, ReplySum; the
// instantaneous ones the Instant... fields.
enum class Frame { Gyro, Instant };

struct FrameFields {
    double& header;
    double& ticks;
    double& checksum;
    double& sum;
};

// The shared fields of a frame.
FrameFields frameFields(Frame frame);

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
