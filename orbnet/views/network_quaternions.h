#pragma once

#include "orbnet/views/network_text_box_view.h"

class QLineEdit;

namespace orbnet {

// The parameters of the quaternions view: gyro-stabilized (0x50 + address,
// reply 0x05) and instantaneous (0x40 + address, reply 0x04), 13-byte replies,
// bias capture, rows of "Quaternions"
// (q0..q3, ticks per node).
NetworkViewParams networkQuaternionsParams();

// NetworkQuaternions ("Quaternions"): the selected node's quaternion in each
// mode's seven boxes.
class NetworkQuaternions : public NetworkTextBoxView {
    Q_OBJECT
public:
    explicit NetworkQuaternions(QWidget* parent = nullptr);
    ~NetworkQuaternions() override;

    // fraGyro "Gyro-Stabilized Quaternion"
    ORBISK_TEXT_BOX(txtGyroHeader);
    ORBISK_TEXT_BOX(txtGyroQuat0);
    ORBISK_TEXT_BOX(txtGyroQuat1);
    ORBISK_TEXT_BOX(txtGyroQuat2);
    ORBISK_TEXT_BOX(txtGyroQuat3);
    ORBISK_TEXT_BOX(txtGyroTimerTicks);
    ORBISK_TEXT_BOX(txtGyroCS);
    // fraInstant "Instantaneous Quaternion"
    ORBISK_TEXT_BOX(txtInstantHeader);
    ORBISK_TEXT_BOX(txtInstantQuat0);
    ORBISK_TEXT_BOX(txtInstantQuat1);
    ORBISK_TEXT_BOX(txtInstantQuat2);
    ORBISK_TEXT_BOX(txtInstantQuat3);
    ORBISK_TEXT_BOX(txtInstantTimerTicks);
    ORBISK_TEXT_BOX(txtInstantCS);
};

} // namespace orbnet
