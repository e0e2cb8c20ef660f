#pragma once

#include "desktop/views/text_box_frame.h"

class QGroupBox;
class QLineEdit;

namespace orbisk::views {

// The "Raw Sensor Bits" frame's boxes under their own names, as the Sensor
// bits and Self test views both show them.
struct RawBitsBoxes {
    QGroupBox* fraBits;   // "Raw Sensor Bits"
    QLineEdit* txtHeader;
    QLineEdit* txtRawMag1;
    QLineEdit* txtRawMag2;
    QLineEdit* txtRawMag3;
    QLineEdit* txtRawAcc1;
    QLineEdit* txtRawAcc2;
    QLineEdit* txtRawAcc3;
    QLineEdit* txtRawAngRate1;
    QLineEdit* txtRawAngRate2;
    QLineEdit* txtRawAngRate3;
    QLineEdit* txtTimerTicks;
    QLineEdit* txtCS;

protected:
    // Names the frame's twelve boxes, in the order above.
    void nameBoxes(const TextBoxFrame& bits)
    {
        fraBits = bits.frame();
        QLineEdit** boxes[] = {&txtHeader,      &txtRawMag1,     &txtRawMag2,     &txtRawMag3,
                               &txtRawAcc1,     &txtRawAcc2,     &txtRawAcc3,     &txtRawAngRate1,
                               &txtRawAngRate2, &txtRawAngRate3, &txtTimerTicks,  &txtCS};
        for (int i = 0; i < 12; ++i) *boxes[i] = bits.boxes()[i];
    }
};

} // namespace orbisk::views
