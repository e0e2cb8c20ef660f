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
    QLineEdit *txtS11, *txtS12, *txtS13;
    QLineEdit *txtS21, *txtS22, *txtS23;
    QLineEdit *txtS31, *txtS32, *txtS33;
    QLineEdit* txtHeader;
    QLineEdit* txtTimerTicks;
    QLineEdit* txtCS;

    // fraInstant "Instantaneous Matrix"
    QLineEdit *txt11, *txt12, *txt13;
    QLineEdit *txt21, *txt22, *txt23;
    QLineEdit *txt31, *txt32, *txt33;
    QLineEdit* txtHeaderI;
    QLineEdit* txtTimerTicksI;
    QLineEdit* txtCSI;

    // The decoders known by these names, kept for them: the free functions of
    // named_decoders.h, over shared().ReplyBytes into their own sets (false
    // also for a determinant of 0).
    bool DecodeGyroMatrixReply();
    bool DecodeInstantMatrixReply();

protected:
    void captureDisplay(const Reply& reply) override;
};

} // namespace orbdesk
