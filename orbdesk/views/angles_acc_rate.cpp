#include "orbdesk/views/angles_acc_rate.h"

#include <QGroupBox>
#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

AnglesAccRate::AnglesAccRate(QWidget* parent)
    : SamplingView(SamplingViewParams::fromTable(DataType::AnglesAccRate), parent),
      boxes_(this, "fraAnglesVectors", "Angles and Vectors",
             {{"txtHeader", "Header", &txtHeader},
              {"txtRoll", "Stabilized Roll", &txtRoll},
              {"txtPitch", "Stabilized Pitch", &txtPitch},
              {"txtYaw", "Stabilized Yaw", &txtYaw},
              {"txtAccX", "Instantaneous Acceleration X", &txtAccX},
              {"txtAccY", "Instantaneous Acceleration Y", &txtAccY},
              {"txtAccZ", "Instantaneous Acceleration Z", &txtAccZ},
              {"txtAngRateX", "Compensated Angular Rate X", &txtAngRateX},
              {"txtAngRateY", "Compensated Angular Rate Y", &txtAngRateY},
              {"txtAngRateZ", "Compensated Angular Rate Z", &txtAngRateZ},
              {"txtTimerTicks", "Timer Ticks", &txtTimerTicks},
              {"txtCS", "Check Sum", &txtCS}},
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

void AnglesAccRate::resetDisplays(int)
{
    ClearAnglesAccRateFields();
}

} // namespace orbdesk
