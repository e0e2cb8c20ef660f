#pragma once

#include "common/panels/raw_bits_panel.h"
#include "orbdesk/views/sampling_view.h"

namespace orbdesk {

// The SensorBits view: the nine raw converter counts (magnetometers,
// accelerometers, angular-rate sensors) of command 0x01, unsigned, in text
// boxes and on nine slides of 0..65535. One mode, no Capture Bias; rows of
// type "Sensor Bits". A receive event still pending after a stop finds the
// port closed and is passed over without a report.
class SensorBits : public orbdesk::SamplingView, public orbisk::panels::RawBitsControls {
    Q_OBJECT
public:
    explicit SensorBits(QWidget* parent = nullptr);

    // Empties the twelve text boxes.
    void ClearSensorBitsFields();
    // Sets the nine slides to 0.
    void ResetSliders();

protected:
    void captureDisplay(const Reply& reply) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;

private:
    orbisk::panels::RawBitsPanel* panel_;
};

} // namespace orbdesk
