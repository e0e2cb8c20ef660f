#pragma once

#include "orbnet/views/network_text_box_view.h"

#include <initializer_list>
#include <vector>

namespace orbnet {

// The nine vector boxes of the vectors view's group of a mode (0
// gyro-stabilized, 1 instantaneous): magnetic field, acceleration and
// angular rate, X, Y, Z each.
std::vector<orbisk::panels::TextBoxGroup::Box> vectorBoxes(int mode);
// Boxes of a group, part after part.
std::vector<orbisk::panels::TextBoxGroup::Box> joinedBoxes(
    std::initializer_list<std::vector<orbisk::panels::TextBoxGroup::Box>> parts);

// The parameters of the vectors view: gyro-stabilized (0x20 + address, reply
// 0x02, 5000 ms) and instantaneous (0x30 + address, reply 0x03, 3000 ms),
// 23-byte replies, bias capture, rows of "Vectors".
NetworkViewParams networkVectorsParams();

// NetworkVectors ("Vectors"): the selected node's nine vectors per mode.
// fraGyro "Gyro-Stabilized Vectors" and fraInstant "Instantaneous Vectors",
// twelve boxes each: header, MagX..AngRateZ, ticks, checksum.
class NetworkVectors : public NetworkTextBoxView {
    Q_OBJECT
public:
    explicit NetworkVectors(QWidget* parent = nullptr);
    ~NetworkVectors() override;
};

} // namespace orbnet
