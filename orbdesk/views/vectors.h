#pragma once

#include "orbdesk/views/text_box_view.h"

class QLineEdit;

namespace orbdesk {

// The Vectors view: magnetic field, acceleration and angular rate, each X, Y,
// Z, sampled gyro-stabilized (0x02: stabilized field and acceleration,
// compensated rate) or instantaneous (0x03). Values are the signed words
// times the gain scale (MagGainScale, AccelGainScale, GyroGainScale as they
// stand at each reply) / 32768000, rounded half to even to 4 decimals.
// Everything else is the sampling skeleton's; rows are of type "Vectors".
class Vectors : public orbdesk::TextBoxView {
    Q_OBJECT
public:
    explicit Vectors(QWidget* parent = nullptr);

    // fraGyro "Gyro-Stabilized Vectors"
    ORBISK_TEXT_BOX(txtHeader);
    ORBISK_TEXT_BOX(txtStabMagFieldX);
    ORBISK_TEXT_BOX(txtStabMagFieldY);
    ORBISK_TEXT_BOX(txtStabMagFieldZ);
    ORBISK_TEXT_BOX(txtStabAccelX);
    ORBISK_TEXT_BOX(txtStabAccelY);
    ORBISK_TEXT_BOX(txtStabAccelZ);
    ORBISK_TEXT_BOX(txtCompAngRateX);
    ORBISK_TEXT_BOX(txtCompAngRateY);
    ORBISK_TEXT_BOX(txtCompAngRateZ);
    ORBISK_TEXT_BOX(txtTimerTicks);
    ORBISK_TEXT_BOX(txtCS);

    // fraInstant "Instantaneous Vectors"
    ORBISK_TEXT_BOX(txtHeaderI);
    ORBISK_TEXT_BOX(txtMagX);
    ORBISK_TEXT_BOX(txtMagY);
    ORBISK_TEXT_BOX(txtMagZ);
    ORBISK_TEXT_BOX(txtAccX);
    ORBISK_TEXT_BOX(txtAccY);
    ORBISK_TEXT_BOX(txtAccZ);
    ORBISK_TEXT_BOX(txtAngRateX);
    ORBISK_TEXT_BOX(txtAngRateY);
    ORBISK_TEXT_BOX(txtAngRateZ);
    ORBISK_TEXT_BOX(txtTimerTicksI);
    ORBISK_TEXT_BOX(txtCSI);
};

} // namespace orbdesk
