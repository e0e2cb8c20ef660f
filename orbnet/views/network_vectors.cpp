/*
 * Builds the vectors window on the text-box view. Each mode's group is header, nine vector boxes,
 * elapsed ticks and checksum, assembled by joinedBoxes from three parts. With twelve boxes, the
 * default boxValues places nine reply values between the header and the ticks difference. The
 * nodeVectors flag makes the base decode replies with each node's gain scales.
 */
#include "orbnet/views/network_vectors.h"

using orbisk::panels::TextBoxGroup;

namespace orbnet {

using Box = TextBoxGroup::Box;

// Appends the parts in argument order; no parts, or only empty parts, give no boxes.
std::vector<Box> joinedBoxes(std::initializer_list<std::vector<Box>> parts)
{
    std::vector<Box> all;
    for (const std::vector<Box>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<Box> vectorBoxes(int mode)
{
    // Mode 0 gets the gyro-stabilized names; any other value gets the instantaneous ones.
    if (mode == 0)
        return {{"txtGyroMagX", "Stabilized Mag X"},
                {"txtGyroMagY", "Stabilized Mag Y"},
                {"txtGyroMagZ", "Stabilized Mag Z"},
                {"txtGyroAccX", "Stabilized Acc X"},
                {"txtGyroAccY", "Stabilized Acc Y"},
                {"txtGyroAccZ", "Stabilized Acc Z"},
                {"txtGyroAngRateX", "Compensated Angular Rate X"},
                {"txtGyroAngRateY", "Compensated Angular Rate Y"},
                {"txtGyroAngRateZ", "Compensated Angular Rate Z"}};
    return {{"txtInstantMagX", "Mag X"},
            {"txtInstantMagY", "Mag Y"},
            {"txtInstantMagZ", "Mag Z"},
            {"txtInstantAccX", "Acc X"},
            {"txtInstantAccY", "Acc Y"},
            {"txtInstantAccZ", "Acc Z"},
            {"txtInstantAngRateX", "Angular Rate X"},
            {"txtInstantAngRateY", "Angular Rate Y"},
            {"txtInstantAngRateZ", "Angular Rate Z"}};
}

// The two modes have different watchdogs, 5000 and 3000 ms. The true flag makes ofKind set
// nodeVectorsAfter from the kind's quaternionWords, so decodeNode uses decodeNodeVectors with the
// node's gains.
NetworkViewParams networkVectorsParams()
{
    // A node's vectors: its gain scale of 0 is told.
    return NetworkViewParams::ofKind<orbisk::replies::Kind::Vectors>(
        QStringLiteral("NetworkVectors"), QStringLiteral("Vectors"), {5000, 3000}, true);
}

// Each group is the header box, then the nine vector boxes, then ticks and checksum: the order the
// default boxValues expects.
NetworkVectors::NetworkVectors(QWidget* parent)
    : NetworkTextBoxView(networkVectorsParams(),
                          {"fraGyro", "Gyro-Stabilized Vectors",
                           joinedBoxes({{{"txtGyroHeader", "Header"}},
                                   vectorBoxes(0),
                                   {{"txtGyroTicks", "Elapsed Ticks"}, {"txtGyroCS", "Check Sum"}}})},
                          {"fraInstant", "Instantaneous Vectors",
                           joinedBoxes({{{"txtInstantHeader", "Header"}},
                                   vectorBoxes(1),
                                   {{"txtInstantTicks", "Elapsed Ticks"}, {"txtInstantCS", "Check Sum"}}})},
                          parent)
{
}

NetworkVectors::~NetworkVectors() = default;

} // namespace orbnet
