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
    QLineEdit* txtGyroHeader;
    QLineEdit* txtGyroQuat0;
    QLineEdit* txtGyroQuat1;
    QLineEdit* txtGyroQuat2;
    QLineEdit* txtGyroQuat3;
    QLineEdit* txtGyroTimerTicks;
    QLineEdit* txtGyroCS;
    // fraInstant "Instantaneous Quaternion"
    QLineEdit* txtInstantHeader;
    QLineEdit* txtInstantQuat0;
    QLineEdit* txtInstantQuat1;
    QLineEdit* txtInstantQuat2;
    QLineEdit* txtInstantQuat3;
    QLineEdit* txtInstantTimerTicks;
    QLineEdit* txtInstantCS;
};

} // namespace orbnet
