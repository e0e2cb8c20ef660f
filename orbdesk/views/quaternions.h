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
    QLineEdit* txtHeader;
    QLineEdit* txtStabQuat0;
    QLineEdit* txtStabQuat1;
    QLineEdit* txtStabQuat2;
    QLineEdit* txtStabQuat3;
    QLineEdit* txtTimerTicks;
    QLineEdit* txtCS;

    // fraInstant "Instantaneous Quaternion"
    QLineEdit* txtHeaderI;
    QLineEdit* txtQuat0;
    QLineEdit* txtQuat1;
    QLineEdit* txtQuat2;
    QLineEdit* txtQuat3;
    QLineEdit* txtTimerTicksI;
    QLineEdit* txtCSI;

    // The decoders known by these names, kept for them: the free functions of
    // named_decoders.h, over shared().ReplyBytes into their own sets.
    bool DecodeGyroQuaternionReply();
    bool DecodeInstantQuaternionReply();
};

} // namespace orbdesk
