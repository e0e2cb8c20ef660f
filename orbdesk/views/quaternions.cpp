/*
 * The Quaternions view: table parameters for DataType::Quaternions and two text-box groups handed
 * to TextBoxView, the gyro-stabilized group first for mode 0 and the instantaneous group for mode
 * 1. Sampling, decoding, display and saving are all left to TextBoxView and the skeleton beneath
 * it.
 */
#include "orbdesk/views/quaternions.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

// Each pair is a box's object name and its caption, and the names match the header's members.
Quaternions::Quaternions(QWidget* parent)
    : TextBoxView(SamplingViewParams::fromTable(DataType::Quaternions),
                   {"fraGyro",
                    "Gyro-Stabilized Quaternion",
                    {{"txtHeader", "Header"},
                     {"txtStabQuat0", "Stabilized Quaternion 0"},
                     {"txtStabQuat1", "Stabilized Quaternion 1"},
                     {"txtStabQuat2", "Stabilized Quaternion 2"},
                     {"txtStabQuat3", "Stabilized Quaternion 3"},
                     {"txtTimerTicks", "Timer Ticks"},
                     {"txtCS", "Check Sum"}}},
                   {"fraInstant",
                    "Instantaneous Quaternion",
                    {{"txtHeaderI", "Header"},
                     {"txtQuat0", "Instantaneous Quaternion 0"},
                     {"txtQuat1", "Instantaneous Quaternion 1"},
                     {"txtQuat2", "Instantaneous Quaternion 2"},
                     {"txtQuat3", "Instantaneous Quaternion 3"},
                     {"txtTimerTicksI", "Timer Ticks"},
                     {"txtCSI", "Check Sum"}}},
                   parent)
{
}

} // namespace orbdesk
