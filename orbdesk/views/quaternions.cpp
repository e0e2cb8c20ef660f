#include "orbdesk/views/quaternions.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

Quaternions::Quaternions(QWidget* parent)
    : TextBoxView(SamplingViewParams::fromTable(DataType::Quaternions),
                   {"fraGyro",
                    "Gyro-Stabilized Quaternion",
                    {{"txtHeader", "Header", &txtHeader},
                     {"txtStabQuat0", "Stabilized Quaternion 0", &txtStabQuat0},
                     {"txtStabQuat1", "Stabilized Quaternion 1", &txtStabQuat1},
                     {"txtStabQuat2", "Stabilized Quaternion 2", &txtStabQuat2},
                     {"txtStabQuat3", "Stabilized Quaternion 3", &txtStabQuat3},
                     {"txtTimerTicks", "Timer Ticks", &txtTimerTicks},
                     {"txtCS", "Check Sum", &txtCS}}},
                   {"fraInstant",
                    "Instantaneous Quaternion",
                    {{"txtHeaderI", "Header", &txtHeaderI},
                     {"txtQuat0", "Instantaneous Quaternion 0", &txtQuat0},
                     {"txtQuat1", "Instantaneous Quaternion 1", &txtQuat1},
                     {"txtQuat2", "Instantaneous Quaternion 2", &txtQuat2},
                     {"txtQuat3", "Instantaneous Quaternion 3", &txtQuat3},
                     {"txtTimerTicksI", "Timer Ticks", &txtTimerTicksI},
                     {"txtCSI", "Check Sum", &txtCSI}}},
                   parent)
{
}

} // namespace orbdesk
