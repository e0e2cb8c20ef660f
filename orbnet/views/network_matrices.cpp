/*
 * Builds the orientation matrix window from the text-box view: each mode's group has header, ticks
 * and checksum boxes plus nine element boxes named by row and column. boxValues turns the reply's
 * column-by-column matrix into row-by-row order, then adds the header, the ticks difference and
 * the checksum. The base showValues pairs these twelve numbers with the group's boxes by position,
 * so the box order and this list must agree.
 */
#include "orbnet/views/network_matrices.h"

#include "protocol/orbisk_protocol.h"
#include "common/panels/text_box_group.h"
#include "orbnet/datafile/network_general.h"

#include <QLineEdit>

namespace orbnet {

NetworkViewParams networkMatricesParams()
{
    // Two watchdog entries make two modes, each with a 5000 ms watchdog.
    return NetworkViewParams::ofKind<orbisk::replies::Kind::Matrices>(
        QStringLiteral("NetworkMatrices"), QStringLiteral("Orientation Matrix"), {5000, 5000});
}

NetworkMatrices::NetworkMatrices(QWidget* parent)
    : NetworkTextBoxView(networkMatricesParams(),
                          {"fraGyro",
                           "Gyro-Stabilized Matrix",
                           {{"txtGyroHeader", "Header"},
                            {"txtGyroTimerTicks", "Elapsed Ticks"},
                            {"txtGyroCS", "Check Sum"}},
                           3,
                           {{"txtGyro11", "11"},
                            {"txtGyro12", "12"},
                            {"txtGyro13", "13"},
                            {"txtGyro21", "21"},
                            {"txtGyro22", "22"},
                            {"txtGyro23", "23"},
                            {"txtGyro31", "31"},
                            {"txtGyro32", "32"},
                            {"txtGyro33", "33"}}},
                          {"fraInstant",
                           "Instantaneous Matrix",
                           {{"txtInstantHeader", "Header"},
                            {"txtInstantTimerTicks", "Elapsed Ticks"},
                            {"txtInstantCS", "Check Sum"}},
                           3,
                           {{"txtInstant11", "11"},
                            {"txtInstant12", "12"},
                            {"txtInstant13", "13"},
                            {"txtInstant21", "21"},
                            {"txtInstant22", "22"},
                            {"txtInstant23", "23"},
                            {"txtInstant31", "31"},
                            {"txtInstant32", "32"},
                            {"txtInstant33", "33"}}},
                          parent)
{
}

NetworkMatrices::~NetworkMatrices() = default;

QVector<double> NetworkMatrices::boxValues(const orbisk::replies::Reply& r, double ticksDifference) const
{
    // The reply sends the matrix column by column; the boxes go row by row.
    const auto& m = r.values;
    // Example: the wire gives a11, a21, a31, a12, …, so m[0], m[3], m[6] are a11, a12, a13, the
    // first row; m[1], m[4], m[7] are the second.
    return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8], r.envelope.header, ticksDifference,
            r.envelope.checksum};
}

} // namespace orbnet
