#pragma once

#include "orbdesk/views/text_box_view.h"

class QLineEdit;

namespace orbdesk {

// The QuatVec view ("Quaternions and Vectors"): the gyro-stabilized
// quaternion with the magnetic field, acceleration and angular rate, 31 bytes
// a reply, in two modes: 0x0C (compensated rate, gyro frame) on MSComm1 and
// 0x12 (instantaneous rate, instantaneous frame) on MSComm2. Quaternion
// elements are signed words / 8192, the vectors as the Vectors view's, all to
// 4 decimals. Rows are of type "QuatVecs".
//
// Departures from the skeleton, all in the receive steps: a read of more
// than 31 bytes nudges the frame window 50 twips to the right and, after a
// 100 ms busy wait, back; a failure inside the step nudges the
// same way first, then reports, and sends nothing. The nudge does nothing
// while the frame window is maximised or minimised, or when there is none.
// A stop empties both groups, the 0x12 group first.
class QuatVec : public orbdesk::TextBoxView {
    Q_OBJECT
public:
    explicit QuatVec(QWidget* parent = nullptr);

    // fraGyro: "Quaternion and Comp AngRate"
    ORBISK_TEXT_BOX(txtHeader);
    ORBISK_TEXT_BOX(txtStabQuat0);
    ORBISK_TEXT_BOX(txtStabQuat1);
    ORBISK_TEXT_BOX(txtStabQuat2);
    ORBISK_TEXT_BOX(txtStabQuat3);
    ORBISK_TEXT_BOX(txtMagX);
    ORBISK_TEXT_BOX(txtMagY);
    ORBISK_TEXT_BOX(txtMagZ);
    ORBISK_TEXT_BOX(txtAccX);
    ORBISK_TEXT_BOX(txtAccY);
    ORBISK_TEXT_BOX(txtAccZ);
    ORBISK_TEXT_BOX(txtARX);
    ORBISK_TEXT_BOX(txtARY);
    ORBISK_TEXT_BOX(txtARZ);
    ORBISK_TEXT_BOX(txtTimerTicks);
    ORBISK_TEXT_BOX(txtCS);

    // fraInstant: "Quaternion and Instant AngRate"
    ORBISK_TEXT_BOX(txtHeaderI);
    ORBISK_TEXT_BOX(txtQuat0);
    ORBISK_TEXT_BOX(txtQuat1);
    ORBISK_TEXT_BOX(txtQuat2);
    ORBISK_TEXT_BOX(txtQuat3);
    ORBISK_TEXT_BOX(txtIMagX);
    ORBISK_TEXT_BOX(txtIMagY);
    ORBISK_TEXT_BOX(txtIMagZ);
    ORBISK_TEXT_BOX(txtIAccX);
    ORBISK_TEXT_BOX(txtIAccY);
    ORBISK_TEXT_BOX(txtIAccZ);
    ORBISK_TEXT_BOX(txtIARX);
    ORBISK_TEXT_BOX(txtIARY);
    ORBISK_TEXT_BOX(txtIARZ);
    ORBISK_TEXT_BOX(txtTimerTicksI);
    ORBISK_TEXT_BOX(txtCSI);

protected:
    void replyRead(int mode, const QByteArray& read) override;
    void receiveFails(int mode) override;
};

} // namespace orbdesk
