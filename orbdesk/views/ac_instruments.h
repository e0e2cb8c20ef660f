#pragma once

#include "orbdesk/views/sampling_view.h"
#include "common/panels/text_box_group.h"

class Air;
class QGroupBox;
class QLineEdit;

namespace orbdesk {

// The ACInstruments view: the gyro-stabilized Euler angles (0x0E) on an
// attitude instrument (Air1: pitch, roll and heading), a heading instrument
// (Air2) and three text boxes. The angles go to the instruments exactly as
// decoded (degrees; roll and yaw -180..180, pitch -90..90, the sensor's signs:
// right wing down, nose up and a turn from north to east are positive), with
// no change of sign, offset or wrap.
//
// A reduced sampling view: one mode (&Sample), no Save, Capture Bias,
// indicator, elapsed time or save gate; it writes no data-file rows and its
// Return leaves every saving as it was. A stop keeps the last values shown.
class ACInstruments : public orbdesk::SamplingView {
    Q_OBJECT
    // Made before the members of its boxes, which find them in it.
    orbisk::panels::TextBoxGroup angles_;

public:
    explicit ACInstruments(QWidget* parent = nullptr);

    QGroupBox* fraAttitude;   // "Attitude (Pitch and Roll)"
    Air* Air1;
    QGroupBox* fraHeading;    // "Heading (Yaw)"
    Air* Air2;
    QGroupBox* fraAngles;     // "Angles"
    ORBISK_TEXT_BOX(txtPitch);
    ORBISK_TEXT_BOX(txtRoll);
    ORBISK_TEXT_BOX(txtYaw);

protected:
    void captureDisplay(const Reply& reply) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;

private:
    double pitch_ = 0, roll_ = 0, yaw_ = 0;
    bool unshown_ = false;   // a reply captured and not drawn yet
};

} // namespace orbdesk
