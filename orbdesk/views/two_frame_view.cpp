/*
 * Implements the two-mode view built from TextBoxFrame layouts, with each mode's frame carrying
 * its own indicator. Captured replies and redraws go to their mode's frame through frame(), and a
 * stop of either mode clears both frames, instant first.
 */
#include "orbdesk/views/two_frame_view.h"

#include <QGroupBox>


using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

TwoFrameView::TwoFrameView(const SamplingViewParams& params, const TextBoxFrame::Layout& gyro,
                           const TextBoxFrame::Layout& instant, QWidget* parent)
    : SamplingView(params, parent), gyro_(this, gyro, LED), instant_(this, instant, LEDI)
{
    fraGyro = gyro_.frame();
    fraInstant = instant_.frame();
    // The frames go to the skeleton gyro first, then instant, matching the order of the
    // constructor's layouts.
    setModeFrames(fraGyro, fraInstant);

    layOutFrames({fraGyro, fraInstant});
}

void TwoFrameView::ClearGyroFields()
{
    gyro_.clear();
}

void TwoFrameView::ClearInstantFields()
{
    instant_.clear();
}

void TwoFrameView::captureDisplay(const Reply& reply)
{
    frame(reply.mode).capture(reply.decoded);
}

void TwoFrameView::updateDisplay(int mode)
{
    frame(mode).show();
}

void TwoFrameView::resetDisplays(int)
{
    ClearInstantFields();
    ClearGyroFields();
}

} // namespace orbdesk
