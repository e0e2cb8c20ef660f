#pragma once

// The decoders the program calls by name, as adapters of the pure decoders
// (desktop/replies) over the shared state: each reads shared().ReplyBytes
// (its caller has checked the length and the echo), fills its reply frame
// and value sets (the raw words when the checksum fails) and gives true when
// the checksum matched and the conversion completed. Callable without a
// window; orbnet links them without orbdesk's windows.
#include "desktop/replies/decoders.h"

namespace orbisk::views {

// Which reply frame a decoder fills: the gyro-stabilized (and single-mode)
// decoders fill ReplyHeader, ReplyTicks, ReplyChecksum, ReplySum; the
// instantaneous ones the Instant... fields. The save gate of a mode takes
// the ticks of the mode's frame.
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
replies::GainScales gainScales();

// Each named decoder is its pure decoder over ReplyBytes and then its store:
// the reply value into the mode's frame and value sets, true when it was ok.
using Store = bool (*)(const replies::Reply& r);
bool StoreSensorBitsReply(const replies::Reply& r);
bool StoreGyroVectorsReply(const replies::Reply& r);
bool StoreInstantVectorsReply(const replies::Reply& r);
bool StoreGyroQuaternionReply(const replies::Reply& r);
bool StoreInstantQuaternionReply(const replies::Reply& r);
bool StoreGyroMatrixReply(const replies::Reply& r);
bool StoreInstantMatrixReply(const replies::Reply& r);
bool StoreGyroAnglesReply(const replies::Reply& r);
bool StoreInstantAnglesReply(const replies::Reply& r);
bool StoreAnglesAccRateReply(const replies::Reply& r);
bool StoreGyroQuatVecReply(const replies::Reply& r);
bool StoreInstantQuatVecReply(const replies::Reply& r);

// Raw sensor bits (0x01) into RawSensorBits; also the self-test view's.
bool DecodeSensorBitsReply();
// Vectors (0x02, 0x03) with MagGainScale, AccelGainScale, GyroGainScale.
bool DecodeGyroVectorsReply();
bool DecodeInstantVectorsReply();
// Quaternions (0x05, 0x04).
bool DecodeGyroQuaternionReply();
bool DecodeInstantQuaternionReply();
// Orientation matrix (0x0B, 0x0A), divided by its determinant
// (MatrixDeterminant); a determinant of 0 gives false.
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

} // namespace orbisk::views
