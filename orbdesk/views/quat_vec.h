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
    QLineEdit* txtHeader;
    QLineEdit* txtStabQuat0;
    QLineEdit* txtStabQuat1;
    QLineEdit* txtStabQuat2;
    QLineEdit* txtStabQuat3;
    QLineEdit* txtMagX;
    QLineEdit* txtMagY;
    QLineEdit* txtMagZ;
    QLineEdit* txtAccX;
    QLineEdit* txtAccY;
    QLineEdit* txtAccZ;
    QLineEdit* txtARX;
    QLineEdit* txtARY;
    QLineEdit* txtARZ;
    QLineEdit* txtTimerTicks;
    QLineEdit* txtCS;

    // fraInstant: "Quaternion and Instant AngRate"
    QLineEdit* txtHeaderI;
    QLineEdit* txtQuat0;
    QLineEdit* txtQuat1;
    QLineEdit* txtQuat2;
    QLineEdit* txtQuat3;
    QLineEdit* txtIMagX;
    QLineEdit* txtIMagY;
    QLineEdit* txtIMagZ;
    QLineEdit* txtIAccX;
    QLineEdit* txtIAccY;
    QLineEdit* txtIAccZ;
    QLineEdit* txtIARX;
    QLineEdit* txtIARY;
    QLineEdit* txtIARZ;
    QLineEdit* txtTimerTicksI;
    QLineEdit* txtCSI;

protected:
    void replyRead(int mode, const QByteArray& read) override;
    void receiveFails(int mode) override;
};

} // namespace orbdesk
