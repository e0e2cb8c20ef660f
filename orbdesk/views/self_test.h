#pragma once

#include "common/panels/raw_bits_panel.h"
#include "orbdesk/views/sampling_view.h"

class QCheckBox;
class QGroupBox;
class QLabel;

namespace orbdesk {

// The SelfTest window: polls the raw sensor bits (0x01), shows each valid
// reply's header, nine counts, ticks and checksum in text boxes and adds
// one point per count to the nine plots of CWGraph1, and sends the self-test
// shift (0x27, shift byte; no reply) whenever one of the four shift boxes is
// clicked. The shift byte: bit 0 gyros negative, bit 1 gyros and
// accelerometers positive, bit 2 magnetometers, bit 3 the magnetometer shift
// reversed.
//
// A single-mode sampling view with the menu &File (&Sample, Return), no Save
// or Capture Bias; every valid reply is shown and charted (no save gate),
// no rows are written, a receive event after a stop is passed over silently. fraShift is enabled exactly while sampling.
// A start empties the boxes and the chart (x back to 0..200); a stop keeps
// them, and the shift boxes keep their state. Return leaves saving alone.
class SelfTest : public orbdesk::SamplingView, public orbisk::panels::RawBitsControls {
    Q_OBJECT
public:
    explicit SelfTest(QWidget* parent = nullptr);

    QGroupBox* fraShift;  // "Shift"
    QCheckBox* chk0;
    QCheckBox* chk1;
    QCheckBox* chk2;
    QCheckBox* chk3;
    QLabel* lblSelfTestByte;

    // Builds the shift byte from the four boxes, shows it and sends 0x27 and
    // the byte on MSComm1; the byte (0..15), or 0 when the send failed
    // (nothing is reported).
    int SendShiftByte();
    // Empties the twelve text boxes.
    void ClearSelfTestFields();

public slots:
    // Clicks on the shift boxes, after their value changed.
    void chk0_Click();
    void chk1_Click();
    void chk2_Click();
    void chk3_Click();

protected:
    void startBegins(int mode) override;
    void captureDisplay(const Reply& reply) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;

private:
    orbisk::panels::RawBitsPanel* panel_;
    bool unshown_ = false;   // a reply captured and not drawn yet
};

} // namespace orbdesk
