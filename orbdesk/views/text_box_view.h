#pragma once

#include "orbdesk/views/sampling_view.h"
#include "common/panels/text_box_group.h"

class QGroupBox;

namespace orbdesk {

// A two-mode view whose displays are one group of text boxes per mode, side
// by side and of the same size (the gyro-stabilized group on the left, each
// with its mode's indicator), lblWarning and lblLostRows below. A view on it
// names its boxes; a reply is shown whole in its mode's group (header,
// values in reply order, ticks, checksum) unless the view captures it
// otherwise. A stop of either mode empties both groups.
class TextBoxView : public SamplingView {
    Q_OBJECT
public:
    // A kind shown whole needs no class of its own: a window built as it is.
    TextBoxView(const SamplingViewParams& params, const orbisk::panels::TextBoxGroup::Layout& gyro,
                 const orbisk::panels::TextBoxGroup::Layout& instant, QWidget* parent = nullptr);

    QGroupBox* fraGyro;
    QGroupBox* fraInstant;

    // Empty the text boxes of one group.
    void ClearGyroFields();
    void ClearInstantFields();

protected:
    orbisk::panels::TextBoxGroup& group(int mode) { return mode == 0 ? gyro_ : instant_; }
    void captureDisplay(const Reply& reply) override;
    void updateDisplay(int mode) override;
    void resetDisplays(int stoppedMode) override;

private:
    orbisk::panels::TextBoxGroup gyro_;
    orbisk::panels::TextBoxGroup instant_;
};

} // namespace orbdesk
