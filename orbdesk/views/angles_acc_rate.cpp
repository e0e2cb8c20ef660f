/*
 * Shows the combined angles, acceleration and rate reply in one group of twelve text boxes.
 * captureDisplay hands the decoded reply to the group, updateDisplay shows it, and resetDisplays
 * empties every box.
 */
#include "orbdesk/views/angles_acc_rate.h"

#include <QGroupBox>
#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

// Lists the twelve boxes, header first and checksum last; LED is passed to the group as well.
AnglesAccRate::AnglesAccRate(QWidget* parent)
    : SamplingView(SamplingViewParams::fromTable(DataType::AnglesAccRate), parent),
      boxes_(this, "fraAnglesVectors", "Angles and Vectors",
             {{"txtHeader", "Header"},
              {"txtRoll", "Stabilized Roll"},
              {"txtPitch", "Stabilized Pitch"},
              {"txtYaw", "Stabilized Yaw"},
              {"txtAccX", "Instantaneous Acceleration X"},
              {"txtAccY", "Instantaneous Acceleration Y"},
              {"txtAccZ", "Instantaneous Acceleration Z"},
              {"txtAngRateX", "Compensated Angular Rate X"},
              {"txtAngRateY", "Compensated Angular Rate Y"},
              {"txtAngRateZ", "Compensated Angular Rate Z"},
              {"txtTimerTicks", "Timer Ticks"},
              {"txtCS", "Check Sum"}},
             LED)
{
    fraAnglesVectors = boxes_.groupBox();
    layOutGroups({fraAnglesVectors});
}

void AnglesAccRate::ClearAnglesAccRateFields()
{
    boxes_.clear();
}

void AnglesAccRate::captureDisplay(const Reply& reply)
{
    boxes_.capture(reply.decoded);
}

void AnglesAccRate::updateDisplay(int)
{
    boxes_.show();
}

// A stop clears the boxes rather than keeping the last reply.
void AnglesAccRate::resetDisplays(int)
{
    ClearAnglesAccRateFields();
}

} // namespace orbdesk
