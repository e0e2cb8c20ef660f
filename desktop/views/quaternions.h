#pragma once

#include "desktop/views/sampling_view.h"
#include "desktop/views/text_box_frame.h"

class QGroupBox;
class QLineEdit;

// The Quaternions view: q0..q3, sampled gyro-stabilized (0x05) or
// instantaneous (0x04), each the signed word / 8192 rounded half to even to
// 4 decimals. Stopping either mode empties both frames. Everything else is
// the sampling skeleton's; rows are of type "Quaternions".
class Quaternions : public orbisk::views::SamplingView {
    Q_OBJECT
public:
    explicit Quaternions(QWidget* parent = nullptr);

    QGroupBox* fraGyro;     // "Gyro-Stabilized Quaternion"
    QLineEdit* txtHeader;
    QLineEdit* txtStabQuat0;
    QLineEdit* txtStabQuat1;
    QLineEdit* txtStabQuat2;
    QLineEdit* txtStabQuat3;
    QLineEdit* txtTimerTicks;
    QLineEdit* txtCS;

    QGroupBox* fraInstant;  // "Instantaneous Quaternion"
    QLineEdit* txtHeaderI;
    QLineEdit* txtQuat0;
    QLineEdit* txtQuat1;
    QLineEdit* txtQuat2;
    QLineEdit* txtQuat3;
    QLineEdit* txtTimerTicksI;
    QLineEdit* txtCSI;

    // The decoders (reply in shared().ReplyBytes): true when the checksum
    // matches. The same as orbisk::views::DecodeGyroQuaternionReply and
    // DecodeInstantQuaternionReply.
    bool DecodeGyroQuaternionReply();
    bool DecodeInstantQuaternionReply();
    // Empty the seven text boxes of one frame.
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    void captureDisplay(int mode) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;

private:
    orbisk::views::TextBoxFrame gyro_;
    orbisk::views::TextBoxFrame instant_;
};
