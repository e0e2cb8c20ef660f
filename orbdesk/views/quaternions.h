#pragma once

#include "orbdesk/views/text_box_view.h"

class QLineEdit;

namespace orbdesk {

// The Quaternions view: q0..q3, sampled gyro-stabilized (0x05) or
// instantaneous (0x04), each the signed word / 8192 rounded half to even to
// 4 decimals. Stopping either mode empties both groups. Everything else is
// the sampling skeleton's; rows are of type "Quaternions".
class Quaternions : public orbdesk::TextBoxView {
    Q_OBJECT
public:
    explicit Quaternions(QWidget* parent = nullptr);

    // fraGyro "Gyro-Stabilized Quaternion"
    ORBISK_TEXT_BOX(txtHeader);
    ORBISK_TEXT_BOX(txtStabQuat0);
    ORBISK_TEXT_BOX(txtStabQuat1);
    ORBISK_TEXT_BOX(txtStabQuat2);
    ORBISK_TEXT_BOX(txtStabQuat3);
    ORBISK_TEXT_BOX(txtTimerTicks);
    ORBISK_TEXT_BOX(txtCS);

    // fraInstant "Instantaneous Quaternion"
    ORBISK_TEXT_BOX(txtHeaderI);
    ORBISK_TEXT_BOX(txtQuat0);
    ORBISK_TEXT_BOX(txtQuat1);
    ORBISK_TEXT_BOX(txtQuat2);
    ORBISK_TEXT_BOX(txtQuat3);
    ORBISK_TEXT_BOX(txtTimerTicksI);
    ORBISK_TEXT_BOX(txtCSI);
};

} // namespace orbdesk
