#pragma once

#include "desktop/views/sampling_view.h"
#include "desktop/views/raw_bits_boxes.h"
#include "desktop/views/text_box_frame.h"

#include <array>

class CWSlide;
class QGroupBox;
class QLineEdit;

// The SensorBits view: the nine raw converter counts (magnetometers,
// accelerometers, angular-rate sensors) of command 0x01, unsigned, in text
// boxes and on nine slides of 0..65535. One mode, no Capture Bias; rows of
// type "Sensor Bits". A receive event still pending after a stop finds the
// port closed and is passed over without a report.
class SensorBits : public orbisk::views::SamplingView, public orbisk::views::RawBitsBoxes {
    Q_OBJECT
public:
    explicit SensorBits(QWidget* parent = nullptr);

    QGroupBox* fraSlider;   // "Sliders"
    CWSlide* SlideMag1;
    CWSlide* SlideMag2;
    CWSlide* SlideMag3;
    CWSlide* SlideAcc1;
    CWSlide* SlideAcc2;
    CWSlide* SlideAcc3;
    CWSlide* SlideAR1;
    CWSlide* SlideAR2;
    CWSlide* SlideAR3;

    // The decoder (reply in shared().ReplyBytes): true when the checksum
    // matches. The same as orbisk::views::DecodeSensorBitsReply.
    bool DecodeSensorBitsReply();
    // Empties the twelve text boxes.
    void ClearSensorBitsFields();
    // Sets the nine slides to 0.
    void ResetSliders();

    // The slides from SlideMag1 to SlideAR3.
    std::array<CWSlide*, 9> slides() const;

protected:
    void captureDisplay(int mode) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;

private:
    orbisk::views::TextBoxFrame bits_;
    std::array<double, 9> counts_{};
};
