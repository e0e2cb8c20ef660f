/*
 * Builds the vectors view with two frames of twelve read-only boxes: gyro-stabilized vectors for
 * mode 0 and instantaneous vectors for any other mode. The constructor binds the named line-edit
 * members to the boxes each frame created, in list order. captureDisplay stores one reply's values
 * from shared state into the frame for the mode. updateDisplay shows only that frame, and
 * resetDisplays empties both frames.
 */
#include "desktop/views/vectors.h"

#include "desktop/shell/shared_state.h"
#include "desktop/views/decoders.h"

#include <QGroupBox>
#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::views;

Vectors::Vectors(QWidget* parent)
    : SamplingView(SamplingViewParams::fromTable(DataType::Vectors), parent),
      gyro_(this, "fraGyro", "Gyro-Stabilized Vectors",
            {{"txtHeader", "Header"},
             {"txtStabMagFieldX", "Stabilized Magnetic Field X"},
             {"txtStabMagFieldY", "Stabilized Magnetic Field Y"},
             {"txtStabMagFieldZ", "Stabilized Magnetic Field Z"},
             {"txtStabAccelX", "Stabilized Acceleration X"},
             {"txtStabAccelY", "Stabilized Acceleration Y"},
             {"txtStabAccelZ", "Stabilized Acceleration Z"},
             {"txtCompAngRateX", "Compensated Angular Rate X"},
             {"txtCompAngRateY", "Compensated Angular Rate Y"},
             {"txtCompAngRateZ", "Compensated Angular Rate Z"},
             {"txtTimerTicks", "Timer Ticks"},
             {"txtCS", "Check Sum"}},
            LED),
      instant_(this, "fraInstant", "Instantaneous Vectors",
               {{"txtHeaderI", "Header"},
                {"txtMagX", "Instantaneous Magnetic Field X"},
                {"txtMagY", "Instantaneous Magnetic Field Y"},
                {"txtMagZ", "Instantaneous Magnetic Field Z"},
                {"txtAccX", "Instantaneous Acceleration X"},
                {"txtAccY", "Instantaneous Acceleration Y"},
                {"txtAccZ", "Instantaneous Acceleration Z"},
                {"txtAngRateX", "Instantaneous Angular Rate X"},
                {"txtAngRateY", "Instantaneous Angular Rate Y"},
                {"txtAngRateZ", "Instantaneous Angular Rate Z"},
                {"txtTimerTicksI", "Timer Ticks"},
                {"txtCSI", "Check Sum"}},
               LEDI)
{
    fraGyro = gyro_.frame();
    // Same order as the frame's box list: g[i] receives the i-th box, so txtCS gets box 11, the
    // checksum.
    QLineEdit** g[] = {&txtHeader,       &txtStabMagFieldX, &txtStabMagFieldY, &txtStabMagFieldZ,
                       &txtStabAccelX,   &txtStabAccelY,    &txtStabAccelZ,    &txtCompAngRateX,
                       &txtCompAngRateY, &txtCompAngRateZ,  &txtTimerTicks,    &txtCS};
    // Twelve pointers, one per box listed for the frame; the two counts must agree.
    for (int i = 0; i < 12; ++i) *g[i] = gyro_.boxes()[i];
    fraInstant = instant_.frame();
    QLineEdit** in[] = {&txtHeaderI, &txtMagX,     &txtMagY,     &txtMagZ,     &txtAccX,        &txtAccY,
                        &txtAccZ,    &txtAngRateX, &txtAngRateY, &txtAngRateZ, &txtTimerTicksI, &txtCSI};
    // Binds the instantaneous members the same way, to the twelve boxes of instant_.
    for (int i = 0; i < 12; ++i) *in[i] = instant_.boxes()[i];
    setModeFrames(fraGyro, fraInstant);

    layOutFrames({fraGyro, fraInstant});
}

bool Vectors::DecodeGyroVectorsReply()
{
    return orbisk::views::DecodeGyroVectorsReply();
}

bool Vectors::DecodeInstantVectorsReply()
{
    return orbisk::views::DecodeInstantVectorsReply();
}

void Vectors::ClearGyroFields()
{
    gyro_.clear();
}

void Vectors::ClearInstantFields()
{
    instant_.clear();
}

void Vectors::captureDisplay(int mode)
{
    const SharedState& s = shared();
    // Mode 0 reads the stabilized field and acceleration, the compensated rate, and the main
    // reply's header, ticks and checksum. Any other mode reads the Instant fields with their own
    // header, ticks and checksum.
    if (mode == 0) {
        const Vector3Set &a = s.StabMagField, &b = s.StabAccel, &c = s.CompAngRate;
        gyro_.capture({s.ReplyHeader, a.X, a.Y, a.Z, b.X, b.Y, b.Z, c.X, c.Y, c.Z, s.ReplyTicks, s.ReplyChecksum});
    } else {
        const Vector3Set &a = s.InstantMagField, &b = s.InstantAccel, &c = s.InstantAngRate;
        instant_.capture({s.InstantReplyHeader, a.X, a.Y, a.Z, b.X, b.Y, b.Z, c.X, c.Y, c.Z, s.InstantReplyTicks,
                          s.InstantReplyChecksum});
    }
}

// Shows only the frame that matches the mode; the other frame keeps its text.
void Vectors::updateDisplay(int mode)
{
    (mode == 0 ? gyro_ : instant_).show();
}

// Empties both frames whatever mode stopped; the values each frame stored are kept.
void Vectors::resetDisplays(int)
{
    ClearInstantFields();
    ClearGyroFields();
}
