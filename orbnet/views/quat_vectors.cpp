#include "orbnet/views/quat_vectors.h"

#include "orbnet/views/network_vectors.h"

namespace orbnet {

NetworkViewParams quatVectorsParams()
{
    // A node's vectors: its gain scale of 0 is told.
    return NetworkViewParams::ofKind<orbisk::replies::Kind::QuatVec>(
        QStringLiteral("QuatVectors"), QStringLiteral("Quaternion and Vectors"), {5000}, true);
}

namespace {

using orbisk::panels::TextBoxGroup;

// Header, quaternion, the instantaneous field and acceleration, the
// compensated rate, ticks and checksum.
std::vector<TextBoxGroup::Box> quatVectorsBoxes()
{
    const std::vector<TextBoxGroup::Box> instant = vectorBoxes(1), gyro = vectorBoxes(0);
    return joinedBoxes({{{"txtGyroHeader", "Header"},
                         {"txtGyroQuat0", "Stabilized Quaternion 0"},
                         {"txtGyroQuat1", "Stabilized Quaternion 1"},
                         {"txtGyroQuat2", "Stabilized Quaternion 2"},
                         {"txtGyroQuat3", "Stabilized Quaternion 3"}},
                        {instant.begin(), instant.begin() + 6},
                        {gyro.begin() + 6, gyro.end()},
                        {{"txtGyroTimerTicks", "Elapsed Ticks"}, {"txtGyroCS", "Check Sum"}}});
}

} // namespace

// Sixteen boxes in rows of four, each under its caption: stacked one a row
// they push the Capture Bias group out of the frame's client area.
QuatVectors::QuatVectors(QWidget* parent)
    : NetworkTextBoxView(quatVectorsParams(), {"fraGyro", "Gyro-Stabilized Quaternion", {}, 4, quatVectorsBoxes()},
                          parent)
{
}

QuatVectors::~QuatVectors() = default;

} // namespace orbnet
