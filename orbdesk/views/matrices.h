#pragma once

#include "orbdesk/views/text_box_view.h"

class QLineEdit;

namespace orbdesk {

// The Matrices view ("Orientation Matrix"): the 3 x 3 orientation matrix,
// sampled gyro-stabilized (0x0B) or instantaneous (0x0A). Each element is
// the signed word / 8192 divided by the determinant of the whole received
// matrix, then rounded half to even to 4 decimals; a determinant of 0 makes
// the reply count as bad, silently. The window places the elements by row
// and column; the reply and the data file ("Matrix") keep them column by
// column. Stopping either mode empties both groups.
class Matrices : public orbdesk::TextBoxView {
    Q_OBJECT
public:
    explicit Matrices(QWidget* parent = nullptr);

    // fraGyro "Gyro-Stabilized Matrix"
    ORBISK_TEXT_BOX(txtS11); ORBISK_TEXT_BOX(txtS12); ORBISK_TEXT_BOX(txtS13);
    ORBISK_TEXT_BOX(txtS21); ORBISK_TEXT_BOX(txtS22); ORBISK_TEXT_BOX(txtS23);
    ORBISK_TEXT_BOX(txtS31); ORBISK_TEXT_BOX(txtS32); ORBISK_TEXT_BOX(txtS33);
    ORBISK_TEXT_BOX(txtHeader);
    ORBISK_TEXT_BOX(txtTimerTicks);
    ORBISK_TEXT_BOX(txtCS);

    // fraInstant "Instantaneous Matrix"
    ORBISK_TEXT_BOX(txt11); ORBISK_TEXT_BOX(txt12); ORBISK_TEXT_BOX(txt13);
    ORBISK_TEXT_BOX(txt21); ORBISK_TEXT_BOX(txt22); ORBISK_TEXT_BOX(txt23);
    ORBISK_TEXT_BOX(txt31); ORBISK_TEXT_BOX(txt32); ORBISK_TEXT_BOX(txt33);
    ORBISK_TEXT_BOX(txtHeaderI);
    ORBISK_TEXT_BOX(txtTimerTicksI);
    ORBISK_TEXT_BOX(txtCSI);

protected:
    void captureDisplay(const Reply& reply) override;
};

} // namespace orbdesk
