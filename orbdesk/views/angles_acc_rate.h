#pragma once

#include "orbdesk/views/sampling_view.h"
#include "common/panels/text_box_group.h"

class QGroupBox;
class QLineEdit;

namespace orbdesk {

// The AnglesAccRate view ("Euler Angles, Accelerometer and Rate Vectors"):
// the combined record of 0x31, single mode. Roll and pitch are signed, yaw
// unsigned (0 to 360), all x 360/65536 degrees to 1 decimal; acceleration x
// AccelGainScale / 32768000 to 4 decimals, angular rate x GyroGainScale /
// 32768000 to 3. A stop empties all twelve boxes. Everything else is the
// sampling skeleton's; rows are of type "AnglesAccRateVector".
class AnglesAccRate : public orbdesk::SamplingView {
    Q_OBJECT
    // Made before the members of its boxes, which find them in it.
    orbisk::panels::TextBoxGroup boxes_;

public:
    explicit AnglesAccRate(QWidget* parent = nullptr);

    QGroupBox* fraAnglesVectors;   // "Angles and Vectors"
    ORBISK_TEXT_BOX(txtHeader);
    ORBISK_TEXT_BOX(txtRoll);
    ORBISK_TEXT_BOX(txtPitch);
    ORBISK_TEXT_BOX(txtYaw);
    ORBISK_TEXT_BOX(txtAccX);
    ORBISK_TEXT_BOX(txtAccY);
    ORBISK_TEXT_BOX(txtAccZ);
    ORBISK_TEXT_BOX(txtAngRateX);
    ORBISK_TEXT_BOX(txtAngRateY);
    ORBISK_TEXT_BOX(txtAngRateZ);
    ORBISK_TEXT_BOX(txtTimerTicks);
    ORBISK_TEXT_BOX(txtCS);

    // Empties the twelve text boxes.
    void ClearAnglesAccRateFields();

protected:
    void captureDisplay(const Reply& reply) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;
};

} // namespace orbdesk
