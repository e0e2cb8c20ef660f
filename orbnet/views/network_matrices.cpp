#include "orbnet/views/network_matrices.h"

#include "protocol/orbisk_protocol.h"
#include "common/panels/text_box_frame.h"
#include "orbnet/datafile/network_general.h"

#include <QLineEdit>


using orbisk::panels::TextBoxFrame;

namespace orbnet {

namespace {

// A mode's frame: header, ticks and checksum under the 3 x 3 grid, the
// grid's boxes first (by row), as `names` gives them.
TextBoxFrame::Layout matrixFrame(const char* name, const char* caption, const char* const (&names)[12])
{
    TextBoxFrame::Layout layout{name, caption, {{names[9], "Header"}, {names[10], "Elapsed Ticks"}, {names[11], "Check Sum"}},
                                3,
                                {}};
    static const char* const labels[] = {"11", "12", "13", "21", "22", "23", "31", "32", "33"};
    for (int i = 0; i < 9; ++i) layout.grid.push_back({names[i], labels[i]});
    return layout;
}

const char* const gyroNames[12] = {"txtGyro11", "txtGyro12",     "txtGyro13",         "txtGyro21",
                                   "txtGyro22", "txtGyro23",     "txtGyro31",         "txtGyro32",
                                   "txtGyro33", "txtGyroHeader", "txtGyroTimerTicks", "txtGyroCS"};
const char* const instantNames[12] = {"txtInstant11", "txtInstant12",     "txtInstant13",         "txtInstant21",
                                      "txtInstant22", "txtInstant23",     "txtInstant31",         "txtInstant32",
                                      "txtInstant33", "txtInstantHeader", "txtInstantTimerTicks", "txtInstantCS"};

} // namespace

NetworkViewParams networkMatricesParams()
{
    return NetworkViewParams::ofKind(orbisk::replies::Kind::Matrices,
                                     QStringLiteral("NetworkMatrices"),
                                     QStringLiteral("Orientation Matrix"), {5000, 5000});
}

NetworkMatrices::NetworkMatrices(QWidget* parent)
    : NetworkTwoFrameView(networkMatricesParams(), matrixFrame("fraGyro", "Gyro-Stabilized Matrix", gyroNames),
                          matrixFrame("fraInstant", "Instantaneous Matrix", instantNames), parent)
{
    QLineEdit** g[] = {&txtGyro11, &txtGyro12, &txtGyro13, &txtGyro21,     &txtGyro22,         &txtGyro23,
                       &txtGyro31, &txtGyro32, &txtGyro33, &txtGyroHeader, &txtGyroTimerTicks, &txtGyroCS};
    QLineEdit** in[] = {&txtInstant11, &txtInstant12,     &txtInstant13,         &txtInstant21,
                        &txtInstant22, &txtInstant23,     &txtInstant31,         &txtInstant32,
                        &txtInstant33, &txtInstantHeader, &txtInstantTimerTicks, &txtInstantCS};
    for (int i = 0; i < 12; ++i) {
        *g[i] = modeBoxes(0)[i];
        *in[i] = modeBoxes(1)[i];
    }
}

NetworkMatrices::~NetworkMatrices() = default;

QVector<double> NetworkMatrices::boxValues(const orbisk::replies::Reply& r, double ticksDifference) const
{
    // The reply sends the matrix column by column; the boxes go row by row.
    const auto& m = r.values;
    return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8], r.frame.header, ticksDifference,
            r.frame.checksum};
}

} // namespace orbnet
