/*
 * Builds the quaternions window from the text-box view alone, with no methods of its own. Each
 * mode's group lists header, four quaternion components, elapsed ticks and checksum, with no grid
 * (a count of 0 and no grid boxes). With seven boxes, the default boxValues yields header,
 * values[0..3], the ticks difference and the checksum, one number for each box.
 */
#include "orbnet/views/network_quaternions.h"

#include "protocol/orbisk_protocol.h"
#include "orbnet/datafile/network_general.h"

#include <QLineEdit>


namespace orbnet {

NetworkViewParams networkQuaternionsParams()
{
    // Two watchdog entries, so two modes of 5000 ms each.
    return NetworkViewParams::ofKind<orbisk::replies::Kind::Quaternions>(
        QStringLiteral("NetworkQuaternions"), QStringLiteral("Quaternions"), {5000, 5000});
}

// The boxes are listed in the exact order the default boxValues fills them.
NetworkQuaternions::NetworkQuaternions(QWidget* parent)
    : NetworkTextBoxView(networkQuaternionsParams(),
                          {"fraGyro",
                           "Gyro-Stabilized Quaternion",
                           {{"txtGyroHeader", "Header"},
                            {"txtGyroQuat0", "Stabilized Quaternion 0"},
                            {"txtGyroQuat1", "Stabilized Quaternion 1"},
                            {"txtGyroQuat2", "Stabilized Quaternion 2"},
                            {"txtGyroQuat3", "Stabilized Quaternion 3"},
                            {"txtGyroTimerTicks", "Elapsed Ticks"},
                            {"txtGyroCS", "Check Sum"}},
                           0,
                           {}},
                          {"fraInstant",
                           "Instantaneous Quaternion",
                           {{"txtInstantHeader", "Header"},
                            {"txtInstantQuat0", "Quaternion 0"},
                            {"txtInstantQuat1", "Quaternion 1"},
                            {"txtInstantQuat2", "Quaternion 2"},
                            {"txtInstantQuat3", "Quaternion 3"},
                            {"txtInstantTimerTicks", "Elapsed Ticks"},
                            {"txtInstantCS", "Check Sum"}},
                           0,
                           {}},
                          parent)
{
}

NetworkQuaternions::~NetworkQuaternions() = default;

} // namespace orbnet
