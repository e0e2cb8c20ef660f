#pragma once

#include "orbnet/views/network_text_box_view.h"

class CWKnob;
class QGroupBox;
class QLineEdit;

namespace orbnet {

// The parameters of the Euler angles view: gyro-stabilized (0xE0 + address,
// reply 0x0E) and instantaneous (0xD0 + address, reply 0x0D), 11-byte
// replies decoded by the shared Euler-angles decoder, bias capture, rows of
// "Euler Angles" (pitch, yaw, roll, ticks per node).
NetworkViewParams networkAnglesParams();

// NetworkAngles ("Euler Angles"): the selected node's roll, pitch and yaw in
// each mode's boxes and on three knob dials. Each value box drives its dial;
// emptying the boxes turns the dials to 0.
class NetworkAngles : public NetworkTextBoxView {
    Q_OBJECT
public:
    explicit NetworkAngles(QWidget* parent = nullptr);
    ~NetworkAngles() override;

    QGroupBox* fraPitch;   // "Pitch"
    CWKnob* dialPitch;     // -90 .. 90
    QGroupBox* fraYaw;     // "Yaw"
    CWKnob* dialYaw;       // -179.99 .. 179.99
    QGroupBox* fraRoll;    // "Roll"
    CWKnob* dialRoll;      // -179.99 .. 179.99
    // fraGyro "Gyro-Stabilized Angles"
    ORBISK_TEXT_BOX(txtGyroPitch);
    ORBISK_TEXT_BOX(txtGyroYaw);
    ORBISK_TEXT_BOX(txtGyroRoll);
    ORBISK_TEXT_BOX(txtGyroTicks);
    // fraInstant "Instantaneous Angles"
    ORBISK_TEXT_BOX(txtInstantPitch);
    ORBISK_TEXT_BOX(txtInstantYaw);
    ORBISK_TEXT_BOX(txtInstantRoll);
    ORBISK_TEXT_BOX(txtInstantTicks);

protected:
    // Pitch, yaw, roll, ticks.
    QVector<double> boxValues(const orbisk::replies::Reply& reply, double ticksDifference) const override;
    void showValues(int mode, const orbisk::replies::Reply& reply, double ticksDifference) override;
};

} // namespace orbnet
