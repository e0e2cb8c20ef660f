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
    QLineEdit* txtHeader;
    QLineEdit* txtStabMagFieldX;
    QLineEdit* txtStabMagFieldY;
    QLineEdit* txtStabMagFieldZ;
    QLineEdit* txtStabAccelX;
    QLineEdit* txtStabAccelY;
    QLineEdit* txtStabAccelZ;
    QLineEdit* txtCompAngRateX;
    QLineEdit* txtCompAngRateY;
    QLineEdit* txtCompAngRateZ;
    QLineEdit* txtTimerTicks;
    QLineEdit* txtCS;

    // fraInstant "Instantaneous Vectors"
    QLineEdit* txtHeaderI;
    QLineEdit* txtMagX;
    QLineEdit* txtMagY;
    QLineEdit* txtMagZ;
    QLineEdit* txtAccX;
    QLineEdit* txtAccY;
    QLineEdit* txtAccZ;
    QLineEdit* txtAngRateX;
    QLineEdit* txtAngRateY;
    QLineEdit* txtAngRateZ;
    QLineEdit* txtTimerTicksI;
    QLineEdit* txtCSI;
};

} // namespace orbdesk
