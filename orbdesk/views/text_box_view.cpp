/*
 * Implements the two-mode text-box view. Each mode owns a TextBoxGroup built from its layout, with
 * its own indicator. Replies and redraws go to the group of their mode, and any stop empties both
 * groups, whichever mode stopped.
 */
#include "orbdesk/views/text_box_view.h"

#include <QGroupBox>


using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

TextBoxView::TextBoxView(const SamplingViewParams& params, const TextBoxGroup::Layout& gyro,
                           const TextBoxGroup::Layout& instant, QWidget* parent)
    : SamplingView(params, parent), gyro_(this, gyro, LED), instant_(this, instant, LEDI)
{
    fraGyro = gyro_.groupBox();
    fraInstant = instant_.groupBox();
    // Hands the groups to the skeleton with gyro first, the same order group() uses for modes 0
    // and 1.
    setModeGroups(fraGyro, fraInstant);

    layOutGroups({fraGyro, fraInstant});
}

void TextBoxView::ClearGyroFields()
{
    gyro_.clear();
}

void TextBoxView::ClearInstantFields()
{
    instant_.clear();
}

void TextBoxView::captureDisplay(const Reply& reply)
{
    group(reply.mode).capture(reply.decoded);
}

void TextBoxView::updateDisplay(int mode)
{
    group(mode).show();
}

void TextBoxView::resetDisplays(int)
{
    ClearInstantFields();
    ClearGyroFields();
}

} // namespace orbdesk
