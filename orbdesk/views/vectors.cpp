#include "orbdesk/views/vectors.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

Vectors::Vectors(QWidget* parent)
    : TextBoxView(SamplingViewParams::fromTable(DataType::Vectors),
                   {"fraGyro",
                    "Gyro-Stabilized Vectors",
                    {{"txtHeader", "Header", &txtHeader},
                     {"txtStabMagFieldX", "Stabilized Magnetic Field X", &txtStabMagFieldX},
                     {"txtStabMagFieldY", "Stabilized Magnetic Field Y", &txtStabMagFieldY},
                     {"txtStabMagFieldZ", "Stabilized Magnetic Field Z", &txtStabMagFieldZ},
                     {"txtStabAccelX", "Stabilized Acceleration X", &txtStabAccelX},
                     {"txtStabAccelY", "Stabilized Acceleration Y", &txtStabAccelY},
                     {"txtStabAccelZ", "Stabilized Acceleration Z", &txtStabAccelZ},
                     {"txtCompAngRateX", "Compensated Angular Rate X", &txtCompAngRateX},
                     {"txtCompAngRateY", "Compensated Angular Rate Y", &txtCompAngRateY},
                     {"txtCompAngRateZ", "Compensated Angular Rate Z", &txtCompAngRateZ},
                     {"txtTimerTicks", "Timer Ticks", &txtTimerTicks},
                     {"txtCS", "Check Sum", &txtCS}}},
                   {"fraInstant",
                    "Instantaneous Vectors",
                    {{"txtHeaderI", "Header", &txtHeaderI},
                     {"txtMagX", "Instantaneous Magnetic Field X", &txtMagX},
                     {"txtMagY", "Instantaneous Magnetic Field Y", &txtMagY},
                     {"txtMagZ", "Instantaneous Magnetic Field Z", &txtMagZ},
                     {"txtAccX", "Instantaneous Acceleration X", &txtAccX},
                     {"txtAccY", "Instantaneous Acceleration Y", &txtAccY},
                     {"txtAccZ", "Instantaneous Acceleration Z", &txtAccZ},
                     {"txtAngRateX", "Instantaneous Angular Rate X", &txtAngRateX},
                     {"txtAngRateY", "Instantaneous Angular Rate Y", &txtAngRateY},
                     {"txtAngRateZ", "Instantaneous Angular Rate Z", &txtAngRateZ},
                     {"txtTimerTicksI", "Timer Ticks", &txtTimerTicksI},
                     {"txtCSI", "Check Sum", &txtCSI}}},
                   parent)
{
}

} // namespace orbdesk
