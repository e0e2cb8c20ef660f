/*
 * Defines the Vectors window by data alone. The sampling parameters come from the Vectors table
 * entry, and two layouts name each text box and its caption, the gyro-stabilized group first and
 * the instantaneous group second. TextBoxView builds, fills and clears them.
 */
#include "orbdesk/views/vectors.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

// Each layout lists the header, nine values, ticks and checksum in the order the reply's fields
// are shown in the group. Reordering entries here therefore changes which value lands in which
// box. The names are those the header declares with ORBISK_TEXT_BOX.
Vectors::Vectors(QWidget* parent)
    : TextBoxView(SamplingViewParams::fromTable(DataType::Vectors),
                   {"fraGyro",
                    "Gyro-Stabilized Vectors",
                    {{"txtHeader", "Header"},
                     {"txtStabMagFieldX", "Stabilized Magnetic Field X"},
                     {"txtStabMagFieldY", "Stabilized Magnetic Field Y"},
                     {"txtStabMagFieldZ", "Stabilized Magnetic Field Z"},
                     {"txtStabAccelX", "Stabilized Acceleration X"},
                     {"txtStabAccelY", "Stabilized Acceleration Y"},
                     {"txtStabAccelZ", "Stabilized Acceleration Z"},
                     {"txtCompAngRateX", "Compensated Angular Rate X"},
                     {"txtCompAngRateY", "Compensated Angular Rate Y"},
                     {"txtCompAngRateZ", "Compensated Angular Rate Z"},
                     {"txtTimerTicks", "Timer Ticks"},
                     {"txtCS", "Check Sum"}}},
                   {"fraInstant",
                    "Instantaneous Vectors",
                    {{"txtHeaderI", "Header"},
                     {"txtMagX", "Instantaneous Magnetic Field X"},
                     {"txtMagY", "Instantaneous Magnetic Field Y"},
                     {"txtMagZ", "Instantaneous Magnetic Field Z"},
                     {"txtAccX", "Instantaneous Acceleration X"},
                     {"txtAccY", "Instantaneous Acceleration Y"},
                     {"txtAccZ", "Instantaneous Acceleration Z"},
                     {"txtAngRateX", "Instantaneous Angular Rate X"},
                     {"txtAngRateY", "Instantaneous Angular Rate Y"},
                     {"txtAngRateZ", "Instantaneous Angular Rate Z"},
                     {"txtTimerTicksI", "Timer Ticks"},
                     {"txtCSI", "Check Sum"}}},
                   parent)
{
}

} // namespace orbdesk
