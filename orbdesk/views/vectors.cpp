#include "orbdesk/views/vectors.h"

#include "orbdesk/views/decoders.h"

#include <QLineEdit>

using namespace orbisk;
using namespace orbisk::panels;

namespace orbdesk {

Vectors::Vectors(QWidget* parent)
    : TwoFrameView(SamplingViewParams::fromTable(DataType::Vectors),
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
    QLineEdit** g[] = {&txtHeader,       &txtStabMagFieldX, &txtStabMagFieldY, &txtStabMagFieldZ,
                       &txtStabAccelX,   &txtStabAccelY,    &txtStabAccelZ,    &txtCompAngRateX,
                       &txtCompAngRateY, &txtCompAngRateZ,  &txtTimerTicks,    &txtCS};
    for (int i = 0; i < 12; ++i) *g[i] = frame(0).boxes()[i];
    QLineEdit** in[] = {&txtHeaderI, &txtMagX,     &txtMagY,     &txtMagZ,     &txtAccX,        &txtAccY,
                        &txtAccZ,    &txtAngRateX, &txtAngRateY, &txtAngRateZ, &txtTimerTicksI, &txtCSI};
    for (int i = 0; i < 12; ++i) *in[i] = frame(1).boxes()[i];
}

bool Vectors::DecodeGyroVectorsReply()
{
    return orbdesk::DecodeGyroVectorsReply();
}

bool Vectors::DecodeInstantVectorsReply()
{
    return orbdesk::DecodeInstantVectorsReply();
}

} // namespace orbdesk
