#pragma once

#include "orbdesk/views/sampling_view.h"

class CWKnob;
class QGroupBox;
class QLineEdit;

namespace orbdesk {

// The Angles view ("Euler Angles"): pitch, roll and yaw on three knob dials,
// sampled gyro-stabilized (0x0E) or instantaneous (0x0D); both modes show on
// the same dials. Each text box follows its dial: it is written only by
// the dial's value-change event. A start disables Save and the other mode's
// item but no group box; a stop turns the three dials back to 0. Everything else
// is the sampling skeleton's; rows are of type "Angles" (Pitch, Yaw, Roll).
class Angles : public orbdesk::SamplingView {
    Q_OBJECT
public:
    explicit Angles(QWidget* parent = nullptr);

    QGroupBox* fraPitch;   // "Pitch"
    CWKnob* dialPitch;     // -90 .. 90
    QLineEdit* txtPitch;
    QGroupBox* fraRoll;    // "Roll"
    CWKnob* dialRoll;      // -179.99 .. 179.99
    QLineEdit* txtRoll;
    QGroupBox* fraYaw;     // "Yaw"
    CWKnob* dialYaw;       // -179.99 .. 179.99
    QLineEdit* txtYaw;
    QGroupBox* fraCapturing;   // "Capturing": LED and LEDI

public slots:
    // The dials' value-change events: the value into the dial's text box.
    void dialPitch_ValueChange(int pointer, double value);
    void dialRoll_ValueChange(int pointer, double value);
    void dialYaw_ValueChange(int pointer, double value);

protected:
    void captureDisplay(const Reply& reply) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;

private:
    double pitch_ = 0, yaw_ = 0, roll_ = 0;   // captured for the next display update
};

} // namespace orbdesk
